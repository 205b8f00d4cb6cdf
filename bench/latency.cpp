// Times tunepeek and the 64-thread reader (reader.cpp) against the
// sequential floor (floor.cpp) on slow storage: the corpus's first files
// through the latency file system (latency_fs.cpp), which answers each
// request after a delay, at 200 µs, 1 ms and 5 ms. Each program runs on all
// the processors the file system's server does not use, pinned to two and
// pinned to one; the server keeps half of them (a request costs it tens of
// microseconds of processor time, and it must not be what bounds a row),
// so the rows need at least 4 processors. Prints a Markdown table of files per
// second, the ratios to the floor, the requests in flight and how busy
// the server was; and tunepeek given the bare list (one name a line, with
// blanks: each line taken whole after a look-up while the words are read)
// beside the same names quoted. With --cold each run has a mount of its
// own, without the warm-up, so that no name or attribute is known yet (a
// share's first listing).
//   run_latency [--corpus <folder>] [--files <count>] [--rounds <count>] [--delays <µs>,...] [--cold]

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus.hpp"
#include "bench/runs.hpp"

namespace {

using namespace bench;

struct settings {
    std::string corpus = bench::default_corpus_folder();
    int files = 1000;
    int rounds = 3;
    std::vector<long> delays{200, 1000, 5000};  // microseconds
    bool cold = false;
};

// The latency file system's server while one runs, so that a run that
// fails stops it too and leaves no mount behind.
pid_t running_server = -1;
std::string running_mount;

// Makes only calls a signal handler may make (kill, waitpid, rmdir; clear frees nothing).
void stop_server() {
    if (running_server > 0) {
        ::kill(running_server, SIGTERM);  // the server unmounts and ends
        ::waitpid(running_server, nullptr, 0);
        running_server = -1;
    }
    if (!running_mount.empty()) ::rmdir(running_mount.c_str());
    running_mount.clear();
}

// Interrupted or ended by a signal: the server first, so that no mount is left behind.
extern "C" void stop_on_signal(int signal_number) {
    stop_server();
    ::_exit(128 + signal_number);
}

void stop_server_on_signals() {
    struct sigaction action {};
    action.sa_handler = stop_on_signal;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

[[noreturn]] void fail(const std::string& message) {
    stop_server();
    std::fprintf(stderr, "run_latency: %s\n", message.c_str());
    std::exit(1);
}

struct core_choice {
    const char* label;
    int count;  // 0: all the program's
};
constexpr core_choice choices[] = {{"all", 0}, {"2", 2}, {"1", 1}};

// At least this many times the floor's files/s: 35 at 1 ms and more on
// every choice of cores, 12 at 200 µs on all of them.
double target(long delay, int core_count) {
    if (delay >= 1000) return 35;
    return delay >= 200 && core_count == 0 ? 12 : 0;
}

std::string delay_text(long microseconds) {
    return microseconds % 1000 == 0 ? std::to_string(microseconds / 1000) + " ms"
                                    : std::to_string(microseconds) + " µs";
}

// What the file system counted over one run.
struct flight {
    double peak = 0, mean = 0, requests = 0, server_cpu_seconds = 0;
};

// One mount of the corpus folder, its server on the cores `server`.
class latency_file_system {
public:
    latency_file_system(const std::string& folder, long delay, const cpu_set_t& server) {
        char mount[] = "/tmp/tunepeek-latency-XXXXXX";
        if (!::mkdtemp(mount)) fail("cannot make a mount point");
        running_mount = mount;
        log_ = running_mount + ".log";
        stop_server_on_signals();
        running_server =
            start({LATENCY_FS_BINARY, folder, running_mount, std::to_string(delay)}, "/", "/dev/null", &server, log_);
        if (running_server < 0) fail("cannot start " LATENCY_FS_BINARY);
        struct stat status {};
        for (int i = 0; i < 200 && ::stat(stats_file().c_str(), &status) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (::stat(stats_file().c_str(), &status) != 0)
            fail("the latency file system did not mount (its messages: " + log_ + ")");
    }
    latency_file_system(const latency_file_system&) = delete;
    latency_file_system& operator=(const latency_file_system&) = delete;
    ~latency_file_system() {
        stop_server();
        ::unlink(log_.c_str());
    }

    const std::string& mount_point() const { return running_mount; }

    // The counts since the last call.
    flight take() const {
        flight counted;
        std::istringstream(read_text(stats_file())) >> counted.peak >> counted.mean >> counted.requests >>
            counted.server_cpu_seconds;
        return counted;
    }

private:
    static std::string stats_file() { return running_mount + "/.in-flight"; }

    std::string log_;
};

settings parse(int argc, char** argv) {
    settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool has_value = i + 1 < argc;
        if (option == "--corpus" && has_value) {
            s.corpus = argv[++i];
        } else if (option == "--files" && has_value) {
            s.files = std::atoi(argv[++i]);
        } else if (option == "--rounds" && has_value) {
            s.rounds = std::atoi(argv[++i]);
        } else if (option == "--cold") {
            s.cold = true;
        } else if (option == "--delays" && has_value) {
            s.delays.clear();
            std::istringstream list(argv[++i]);
            for (std::string delay; std::getline(list, delay, ',');) s.delays.push_back(std::atol(delay.c_str()));
        } else {
            fail("usage: run_latency [--corpus <folder>] [--files <count>] [--rounds <count>] [--delays <µs>,...] "
                 "[--cold]");
        }
    }
    if (s.files < 1 || s.files > bench::default_file_count || s.rounds < 1 || s.delays.empty() ||
        *std::min_element(s.delays.begin(), s.delays.end()) < 0)
        fail("--files needs 1 to " + std::to_string(bench::default_file_count) +
             ", --rounds at least 1, --delays microseconds");
    return s;
}

void print_header() {
    std::printf("| delay | cores | floor files/s | tunepeek files/s | times the floor | in flight: peak, mean"
                " | 64-thread reader files/s | times the floor | in flight: peak, mean | requests a file"
                " | server busy in the reader's runs | limit, 64 in flight | target"
                " | tunepeek, bare list, files/s | times the floor |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

}  // namespace

int main(int argc, char** argv) {
    const settings s = parse(argc, argv);
    if (std::string(LATENCY_FS_BINARY).empty()) {
        std::puts("latency rows skipped: the benchmark was built without libfuse3 (install libfuse3-dev, configure again)");
        return 0;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        std::puts("latency rows skipped: /dev/fuse is missing or cannot be opened here");
        return 0;
    }
    const cpu_set_t all = my_cores();
    const int processors = CPU_COUNT(&all);
    if (processors < 4) {
        std::printf("%d processors: the latency rows need at least 4 (2 for the program, the rest for the server)\n\n",
                    processors);
        print_header();
        for (const long delay : s.delays)
            for (const auto& choice : choices)
                std::printf("| %s | %s | not measured ||||||||||||||\n", delay_text(delay).c_str(), choice.label);
        return 0;
    }
    const int server_count = processors / 2;
    const cpu_set_t server = some_cores(all, processors - server_count, 0);
    const cpu_set_t program = some_cores(all, 0, processors - server_count);

    const names library = corpus_names(s.corpus, static_cast<std::size_t>(s.files));
    if (library.size() != static_cast<std::size_t>(s.files)) fail("the corpus in " + s.corpus + " is short");
    // The lists stay on the local disk (absolute paths); the names are
    // relative, so each program finds the files through the mount.
    const std::string quoted = bench::response_file(s.corpus, library, s.files);
    const std::string plain = bench::name_list(s.corpus, library, s.files);
    if (quoted.empty() || plain.empty()) fail("cannot write the lists of names");
    const std::vector<names> commands{{FLOOR_BINARY, "@" + plain},
                                      {tunepeek_binary(), "@" + quoted},
                                      {READER_BINARY, "@" + plain},
                                      {tunepeek_binary(), "@" + plain}};

    std::printf("corpus %s, %d files, %d rounds; the server on %d of %d processors, the program on %d%s\n\n",
                s.corpus.c_str(), s.files, s.rounds, server_count, processors, processors - server_count,
                s.cold ? "; each run on a mount of its own, no name known (--cold)" : "");
    print_header();
    for (const long delay : s.delays) {
        std::optional<latency_file_system> share;
        share.emplace(s.corpus, delay, server);
        // The kernel keeps names and attributes from this run on, as a
        // network client does; the data it reads anew at every open.
        if (!s.cold && !run(commands[0], share->mount_point(), "/dev/null", &program).ok) fail("the warm-up run failed");
        share->take();
        for (const auto& choice : choices) {
            const cpu_set_t on = choice.count == 0 ? program : some_cores(program, 0, choice.count);
            // By the command's list as well: tunepeek runs with two.
            std::map<names, std::vector<flight>> flights;
            const auto one = [&](const names& command) {
                if (s.cold) {
                    share.reset();
                    share.emplace(s.corpus, delay, server);
                }
                const run_result r = run(command, share->mount_point(), "/dev/null", &on);
                if (!r.ok) fail("a timed run failed: " + command.front());
                flights[command].push_back(share->take());
                return r;
            };
            const auto runs = rotating_rounds(commands, s.rounds, one);
            const auto files_per_second = [&](std::size_t command) {
                return median_of(runs[command], [&](const run_result& r) { return s.files / r.seconds; });
            };
            const auto in_flight = [&](const names& command) {
                std::vector<double> peaks, means;
                for (const auto& f : flights[command]) {
                    peaks.push_back(f.peak);
                    means.push_back(f.mean);
                }
                char text[48];
                std::snprintf(text, sizeof text, "%.0f, %.1f", median(peaks), median(means));
                return std::string(text);
            };
            std::vector<double> floor_requests, server_busy;
            for (const auto& f : flights[commands[0]]) floor_requests.push_back(f.requests / s.files);
            for (std::size_t i = 0; i < runs[2].size(); ++i)
                server_busy.push_back(flights[commands[2]][i].server_cpu_seconds / runs[2][i].seconds /
                                      server_count * 100);
            const double speedup = median_time_ratio(runs[0], runs[1]);
            const double goal = target(delay, choice.count);
            std::string verdict_text;
            if (goal > 0) verdict_text = "at least " + thousands(goal) + ": " + verdict(speedup >= goal);
            std::printf("| %s | %s | %s | %s | %.1f | %s | %s | %.1f | %s | %.1f | %.0f %% | %s | %s | %s | %.1f |\n",
                        delay_text(delay).c_str(), choice.count == 0 ? std::to_string(processors - server_count).c_str()
                                                                     : choice.label,
                        thousands(files_per_second(0)).c_str(), thousands(files_per_second(1)).c_str(), speedup,
                        in_flight(commands[1]).c_str(), thousands(files_per_second(2)).c_str(),
                        median_time_ratio(runs[0], runs[2]), in_flight(commands[2]).c_str(),
                        median(floor_requests), median(server_busy), thousands(64 * files_per_second(0)).c_str(),
                        verdict_text.c_str(), thousands(files_per_second(3)).c_str(), median_time_ratio(runs[0], runs[3]));
            std::fflush(stdout);
        }
    }
    return 0;
}
