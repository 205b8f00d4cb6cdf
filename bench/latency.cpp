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
// beside the same names quoted. With --cold each run of those rows has a
// mount of its own, without the warm-up, so that no name or attribute is
// known yet (a share's first listing). Then the short lists, an album on a
// share (10, 50 and 100 files at 5 and 20 ms, against the 64-thread
// reader), and the shortage row: 400 files at 2 ms, four of whose reads
// answer EAGAIN, against the same run with four other files, its output
// held against the build that lists one file after another.
//   run_latency [--corpus <folder>] [--files <count>] [--rounds <count>] [--delays <µs>,...]
//               [--cold] [--tables long,short,shortage]

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    bool long_rows = true, short_rows = true, shortage_row = true;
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
    // `refused`: a list of the files whose reads answer EAGAIN (latency_fs --eagain).
    latency_file_system(const std::string& folder, long delay, const cpu_set_t& server,
                        const std::string& refused = "") {
        char mount[] = "/tmp/tunepeek-latency-XXXXXX";
        if (!::mkdtemp(mount)) fail("cannot make a mount point");
        running_mount = mount;
        log_ = running_mount + ".log";
        stop_server_on_signals();
        names command{LATENCY_FS_BINARY, folder, running_mount, std::to_string(delay)};
        if (!refused.empty()) command.push_back("--eagain=" + refused);
        running_server = start(command, "/", "/dev/null", &server, log_);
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
        } else if (option == "--tables" && has_value) {
            const std::string tables = std::string(",") + argv[++i] + ",";
            s.long_rows = tables.find(",long,") != std::string::npos;
            s.short_rows = tables.find(",short,") != std::string::npos;
            s.shortage_row = tables.find(",shortage,") != std::string::npos;
        } else if (option == "--delays" && has_value) {
            s.delays.clear();
            std::istringstream list(argv[++i]);
            for (std::string delay; std::getline(list, delay, ',');) s.delays.push_back(std::atol(delay.c_str()));
        } else {
            fail("usage: run_latency [--corpus <folder>] [--files <count>] [--rounds <count>] [--delays <µs>,...]"
                 " [--cold] [--tables long,short,shortage]");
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

// Writes `list` to `path`, one name a line, each between `quote`s; false
// when it cannot.
bool write_names(const std::string& path, const names& list, const char* quote) {
    std::ofstream file(path, std::ios::binary);
    for (const auto& name : list) file << quote << name << quote << '\n';
    file.close();
    return static_cast<bool>(file);
}

// An album on a share: at least this much of the 64-thread reader's speed.
struct short_case {
    int files;
    double target;
};
constexpr short_case short_cases[] = {{10, 0.7}, {50, 0.75}, {100, 0.85}};
constexpr long short_delays[] = {5000, 20000};

void short_rows(const settings& s, const names& library, const cpu_set_t& server, const cpu_set_t& program) {
    const int rounds = 3 * s.rounds;
    std::printf("\nShort lists on a share, %d rounds, the program on all its processors: milliseconds from"
                " start to exit, medians\n\n", rounds);
    std::printf("| delay | files | tunepeek ms | 64-thread reader ms | tunepeek's speed over the reader's"
                " | in flight, tunepeek: peak | in flight, reader: peak | target |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const long delay : short_delays) {
        const latency_file_system share(s.corpus, delay, server);
        const std::string widest = bench::name_list(s.corpus, library, short_cases[2].files);
        // The kernel keeps names and attributes from here on, as a network client does.
        if (widest.empty() || !run({reader_binary(), "@" + widest}, share.mount_point(), "/dev/null", &program).ok)
            fail("the warm-up run failed");
        share.take();
        for (const auto& c : short_cases) {
            const std::string quoted = bench::response_file(s.corpus, library, c.files);
            const std::string plain = bench::name_list(s.corpus, library, c.files);
            if (quoted.empty() || plain.empty()) fail("cannot write the lists of names");
            const std::vector<names> commands{{tunepeek_binary(), "@" + quoted}, {reader_binary(), "@" + plain}};
            std::map<std::string, std::vector<double>> peaks;
            const auto one = [&](const names& command) {
                const run_result r = run(command, share.mount_point(), "/dev/null", &program);
                if (!r.ok) fail("a timed run failed: " + command.front());
                peaks[command.front()].push_back(share.take().peak);
                return r;
            };
            const auto runs = rotating_rounds(commands, rounds, one);
            const auto milliseconds = [&](std::size_t command) {
                return median_of(runs[command], [](const run_result& r) { return r.seconds * 1000; });
            };
            const double speed = median_time_ratio(runs[1], runs[0]);
            std::printf("| %s | %d | %.0f | %.0f | %.2f | %.0f | %.0f | at least %.2f: %s |\n", delay_text(delay).c_str(),
                        c.files, milliseconds(0), milliseconds(1), speed, median(peaks[tunepeek_binary()]),
                        median(peaks[reader_binary()]), c.target, verdict(speed >= c.target));
            std::fflush(stdout);
        }
    }
}

// Runs `command` with its output in `out` and `err`; its time, and whether
// it ended at all (a run that lists an unreadable file ends with status 1).
run_result run_keeping_output(const names& command, const std::string& folder, const std::string& out,
                              const std::string& err, const cpu_set_t& on) {
    ::unlink(err.c_str());
    run_result result;
    const auto start_time = std::chrono::steady_clock::now();
    const pid_t child = start(command, folder, out, &on, err);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    result.ok = WIFEXITED(status);
    return result;
}

// Four files in 400 whose reads answer EAGAIN, at 2 ms a request: at most
// twice the time of the same run with four other files in their places.
void shortage_row(const settings& s, const names& library, const cpu_set_t& server, const cpu_set_t& program) {
    constexpr long delay = 2000;
    constexpr std::size_t count = 400;
    constexpr std::size_t refusing_at[] = {99, 199, 299, 399};
    if (library.size() < count + std::size(refusing_at)) fail("the corpus is short for the shortage row");
    const names with(library.begin(), library.begin() + count);
    names without = with, refusing;
    for (std::size_t i = 0; i < std::size(refusing_at); ++i) {
        refusing.push_back(with[refusing_at[i]]);
        without[refusing_at[i]] = library[count + i];
    }
    const std::string lists = s.corpus + "/shortage";
    ::mkdir(lists.c_str(), 0755);
    if (!write_names(lists + "/refusing.txt", refusing, "") || !write_names(lists + "/with.rsp", with, "\"") ||
        !write_names(lists + "/without.rsp", without, "\"") || !write_names(lists + "/with.txt", with, "") ||
        !write_names(lists + "/without.txt", without, ""))
        fail("cannot write the shortage row's lists");
    const latency_file_system share(s.corpus, delay, server, lists + "/refusing.txt");
    // The warm-up: names and attributes kept from here on. The reader's
    // status is that of a run with unreadable files.
    run({reader_binary(), "@" + lists + "/with.txt"}, share.mount_point(), "/dev/null", &program);
    run({reader_binary(), "@" + lists + "/without.txt"}, share.mount_point(), "/dev/null", &program);
    const int rounds = 3 * s.rounds;
    const names command_with{tunepeek_binary(), "@" + lists + "/with.rsp"};
    const names command_without{tunepeek_binary(), "@" + lists + "/without.rsp"};
    const names one_by_one{one_by_one_binary(), "@" + lists + "/with.rsp"};
    const std::string expected_out = lists + "/one-by-one.out", expected_err = lists + "/one-by-one.err";
    const std::string got_out = lists + "/got.out", got_err = lists + "/got.err";
    const run_result listed_one_by_one = run_keeping_output(one_by_one, share.mount_point(), expected_out, expected_err, program);
    if (!listed_one_by_one.ok) fail("the one-by-one build's run failed");
    const std::string expected = read_text(expected_out) + '\0' + read_text(expected_err);
    std::vector<double> with_seconds, without_seconds, ratios;
    int equal = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto timed_with = [&] {
            const run_result r = run_keeping_output(command_with, share.mount_point(), got_out, got_err, program);
            if (!r.ok) fail("a timed run failed: " + tunepeek_binary());
            if (read_text(got_out) + '\0' + read_text(got_err) == expected) ++equal;
            return r.seconds;
        };
        const auto timed_without = [&] {
            const run_result r = run(command_without, share.mount_point(), "/dev/null", &program);
            if (!r.ok) fail("a timed run failed: " + tunepeek_binary());
            return r.seconds;
        };
        double a = 0, b = 0;
        if (round % 2 == 0) {
            a = timed_with();
            b = timed_without();
        } else {
            b = timed_without();
            a = timed_with();
        }
        with_seconds.push_back(a);
        without_seconds.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("\nA shortage that passes: %zu files at %s a request, four of whose reads answer EAGAIN, %d rounds,"
                " medians\n\n", count, delay_text(delay).c_str(), rounds);
    std::printf("| tunepeek with them s | tunepeek with four others s | ratio | one-by-one build with them s"
                " | runs whose output is the one-by-one build's | target |\n");
    std::printf("|---|---|---|---|---|---|\n");
    const double ratio = median(ratios);
    std::printf("| %.3f | %.3f | %.2f | %.2f | %d of %d | at most 2, the output equal: %s |\n", median(with_seconds),
                median(without_seconds), ratio, listed_one_by_one.seconds, equal, rounds,
                verdict(ratio <= 2 && equal == rounds));
}

// The long list on a share: files per second at each delay, on all the
// program's processors, on two and on one.
void long_rows(const settings& s, const std::vector<names>& commands, const cpu_set_t& server,
               const cpu_set_t& program, int server_count) {
    const int processors = CPU_COUNT(&program) + server_count;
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

    // The shortage row takes 404 names.
    const std::size_t wanted = std::max<std::size_t>(static_cast<std::size_t>(s.files), 404);
    const names library = corpus_names(s.corpus, wanted);
    if (library.size() != wanted) fail("the corpus in " + s.corpus + " is short");
    // The lists stay on the local disk (absolute paths); the names are
    // relative, so each program finds the files through the mount.
    const std::string quoted = bench::response_file(s.corpus, library, s.files);
    const std::string plain = bench::name_list(s.corpus, library, s.files);
    if (quoted.empty() || plain.empty()) fail("cannot write the lists of names");
    const std::vector<names> commands{{floor_binary(), "@" + plain},
                                      {tunepeek_binary(), "@" + quoted},
                                      {reader_binary(), "@" + plain},
                                      {tunepeek_binary(), "@" + plain}};

    std::printf("corpus %s, %d files, %d rounds; the server on %d of %d processors, the program on %d%s\n\n",
                s.corpus.c_str(), s.files, s.rounds, server_count, processors, processors - server_count,
                s.cold ? "; each run on a mount of its own, no name known (--cold)" : "");
    if (s.long_rows) long_rows(s, commands, server, program, server_count);
    if (s.short_rows) short_rows(s, library, server, program);
    if (s.shortage_row) shortage_row(s, library, server, program);
    return 0;
}
