// Times tunepeek and the 64-thread reader (reader.cpp) against the
// sequential floor (floor.cpp) on 1 to 100,000 files of the corpus, with
// their data cold (evicted from the page cache) and warm (touched right
// before the run), on all cores and pinned to two (and one); prints
// Markdown tables of files per second, CPU time, device bytes per file,
// the threads' coordination calls (by perf, where it may count them), the
// short runs' wall time and peak memory, and the ratios
// docs/performance.md states.
//   run_scale [--corpus <folder>] [--rounds <count>] [--only <files> | --short] [--others] [--huge]
// --only keeps the rows of that many files (1000, 10000 or 100000);
// --short runs only the short runs (1 to 1,000 files).
// --others adds the general media tools found on the PATH (on 1,000 files,
// paired with the floor); --huge adds 10 million names through one
// response file to the memory rows (about 670 MB of list, a minute or two).

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/corpus.hpp"
#include "bench/runs.hpp"
#include "page_cache.hpp"

namespace {

using namespace bench;

struct settings {
    std::string corpus = bench::default_corpus_folder();
    int rounds = 5;
    bool others = false;
    bool huge = false;
    int only = 0;  // the rows of this many files only; 0 for all
    bool short_only = false;
};

// The short runs take so little that they need many rounds.
constexpr int short_rounds = 201;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "run_scale: %s\n", message.c_str());
    std::exit(1);
}

// Drops the file's pages from the page cache; the pages that stayed.
long drop_pages(const std::string& path) {
    const long stayed = page_cache::drop(path);
    if (stayed < 0) fail("cannot drop the pages of " + path);
    return stayed;
}

// Drops each file's pages from the page cache and checks that none stayed.
// The folders and inodes stay cached: this is cold data. Now and then a
// page or two of 100,000 files stays (held for a moment elsewhere in the
// kernel): those files are dropped again, up to three times.
void evict(const std::string& folder, const names& files) {
    ::sync();
    names stayed;
    for (const auto& name : files)
        if (drop_pages(folder + "/" + name) != 0) stayed.push_back(name);
    for (int retry = 0; retry < 3 && !stayed.empty(); ++retry) {
        names still;
        for (const auto& name : stayed)
            if (drop_pages(folder + "/" + name) != 0) still.push_back(name);
        stayed.swap(still);
    }
    if (!stayed.empty()) fail("pages of " + std::to_string(stayed.size()) + " files stayed in the page cache");
}

// Reads what any of the programs reads of each file, so that the run finds it cached.
void touch(const std::string& folder, const names& files) {
    static char block[64 * 1024];
    for (const auto& name : files) {
        const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("cannot open " + name);
        struct stat status {};
        ::fstat(fd, &status);
        if (::pread(fd, block, sizeof block, 0) < 0 ||
            (status.st_size > 4096 && ::pread(fd, block, 4096, status.st_size - 4096) < 0))
            fail("cannot read " + name);
        ::close(fd);
    }
}

enum class cache { cold, warm };

// The runs of a row; the first command is the floor, to which the others are held.
struct measured {
    std::vector<std::vector<run_result>> runs;  // runs[command][round]
    double count;

    double files_per_second(std::size_t command) const {
        return median_of(runs[command], [&](const run_result& r) { return count / r.seconds; });
    }
    // The median of the rounds' floor time over this command's.
    double speedup(std::size_t command) const { return median_time_ratio(runs[0], runs[command]); }
    // The median of the rounds' CPU time of this command over the floor's.
    double cpu_ratio(std::size_t command) const {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < runs[0].size(); ++i)
            ratios.push_back(runs[command][i].cpu_seconds / runs[0][i].cpu_seconds);
        return median(ratios);
    }
    double device_kib_per_file(std::size_t command) const {
        return median_of(runs[command],
                         [&](const run_result& r) { return static_cast<double>(r.device_bytes) / 1024 / count; });
    }
};

// Runs each command `rounds` times in rotating rounds, on the cores `on`,
// each run prepared (evicted or touched) right before it.
measured measure(const settings& s, const names& files, const std::vector<names>& commands, cache state,
                 const cpu_set_t& on, int rounds) {
    auto one = [&](const names& command) {
        if (state == cache::cold)
            evict(s.corpus, files);
        else
            touch(s.corpus, files);
        const run_result r = run(command, s.corpus, "/dev/null", &on);
        // The peers may end with a status of their own for a file they find odd.
        if (!r.ok && (command.front() == floor_binary() || command.front() == tunepeek_binary() ||
                      command.front() == reader_binary()))
            fail("a timed run failed: " + command.front());
        return r;
    };
    return {rotating_rounds(commands, rounds, one), static_cast<double>(files.size())};
}

// Peak resident memory in KiB of a run, through the peak_memory helper (a
// child started straight from this process would count its memory): the
// median of 7 runs, as it moves with the workers that start, by a tenth
// and more from run to run.
double peak_kib(const settings& s, const names& command) {
    const std::string report = s.corpus + "/peak-memory.txt";
    std::vector<double> peaks;
    for (int i = 0; i < 7; ++i) {
        if (!run(with({PEAK_MEMORY_BINARY, report}, command), s.corpus).ok)
            fail("a memory run failed");
        peaks.push_back(std::atof(read_text(report).c_str()));
    }
    return median(peaks);
}

// The system calls by which threads wait for and wake one another (futex,
// getrusage, the processor-time clocks, sleeps, yields), counted by perf on
// tunepeek's runs of `files` warm on all cores, the names as arguments:
// per file, the median and the most of `rounds` runs. Empty where perf or
// its system call tracepoints are not to be had (not installed, not
// permitted).
std::optional<std::pair<double, double>> coordination_per_file(const settings& s, const names& files, int rounds) {
    static constexpr const char* calls[] = {"futex", "getrusage", "clock_gettime", "clock_nanosleep",
                                            "nanosleep", "sched_yield"};
    std::string events;
    for (const char* call : calls) events += std::string(events.empty() ? "" : ",") + "syscalls:sys_enter_" + call;
    const std::string report = s.corpus + "/coordination.txt";
    std::vector<double> per_file;
    for (int i = 0; i < rounds; ++i) {
        touch(s.corpus, files);
        if (!run(with({"perf", "stat", "-x,", "-o", report, "-e", events, "--", tunepeek_binary()}, files), s.corpus)
                 .ok)
            return std::nullopt;
        // One line an event: "<count>,<unit>,<event>,...", or "<not counted>" and the like.
        std::istringstream lines(read_text(report));
        double count = 0;
        int events_read = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find("syscalls:sys_enter_") == std::string::npos) continue;
            if (line[0] < '0' || line[0] > '9') return std::nullopt;
            count += std::atof(line.c_str());
            ++events_read;
        }
        if (events_read != static_cast<int>(std::size(calls))) return std::nullopt;
        per_file.push_back(count / static_cast<double>(files.size()));
    }
    return std::pair{median(per_file), *std::max_element(per_file.begin(), per_file.end())};
}

// The response file of the first `count` names and the same names one a line.
std::pair<std::string, std::string> lists(const settings& s, const names& library, long count) {
    const std::string quoted = bench::response_file(s.corpus, library, count);
    const std::string plain = bench::name_list(s.corpus, library, count);
    if (quoted.empty() || plain.empty()) fail("cannot write the lists of names");
    return {quoted, plain};
}

settings parse(int argc, char** argv) {
    settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--corpus" && i + 1 < argc)
            s.corpus = argv[++i];
        else if (option == "--rounds" && i + 1 < argc)
            s.rounds = std::atoi(argv[++i]);
        else if (option == "--others")
            s.others = true;
        else if (option == "--huge")
            s.huge = true;
        else if (option == "--only" && i + 1 < argc)
            s.only = std::atoi(argv[++i]);
        else if (option == "--short")
            s.short_only = true;
        else
            fail("usage: run_scale [--corpus <folder>] [--rounds <count>] [--only <files> | --short] [--others] [--huge]");
    }
    if (s.rounds < 1) fail("--rounds needs at least 1");
    return s;
}

// 10,000 warm files on one processor that a busy process shares, against
// the build that lists one file after another: another task now and then
// holds up a cached open as long as a share's, and a switch to reading
// ahead that finds no request waiting must cost little.
void busy_processor_row(const settings& s, const names& library, const cpu_set_t& one) {
    constexpr int count = 10000;
    const names files(library.begin(), library.begin() + count);
    const auto [quoted, plain] = lists(s, library, count);
    touch(s.corpus, files);
    const pid_t busy = start({"sh", "-c", "while :; do :; done"}, "/", "/dev/null", &one);
    if (busy < 0) fail("cannot start the busy process");
    const std::vector<names> commands{{tunepeek_binary(), "@" + quoted}, {one_by_one_binary(), "@" + quoted}};
    const int rounds = 2 * s.rounds + 1;
    const auto runs = rotating_rounds(commands, rounds, [&](const names& command) {
        const run_result r = run(command, s.corpus, "/dev/null", &one);
        if (!r.ok) {
            ::kill(busy, SIGKILL);
            fail("a timed run failed: " + command.front());
        }
        return r;
    });
    ::kill(busy, SIGKILL);
    ::waitpid(busy, nullptr, 0);
    const double speed = median_time_ratio(runs[1], runs[0]);
    const auto files_per_second = [&](std::size_t command) {
        return median_of(runs[command], [&](const run_result& r) { return count / r.seconds; });
    };
    std::printf("\n10,000 warm files on one processor shared with a busy process, %d rounds: tunepeek %s files/s,"
                " the one-by-one build %s; %.2f of its speed (target at least 0.95: %s)\n",
                rounds, thousands(files_per_second(0)).c_str(), thousands(files_per_second(1)).c_str(), speed,
                verdict(speed >= 0.95));
}

}  // namespace

int main(int argc, char** argv) {
    const settings s = parse(argc, argv);
    const names library = corpus_names(s.corpus, 100000);
    if (library.size() < 100000) fail("the corpus in " + s.corpus + " holds fewer than 100,000 files");

    const cpu_set_t all = my_cores(), two = some_cores(all, 0, 2), one = some_cores(all, 0, 1);
    std::printf("corpus %s, %d rounds, %d cores\n\n", s.corpus.c_str(), s.rounds, CPU_COUNT(&all));
    if (!s.short_only) {
        std::printf("| files | data | cores | names | floor files/s | tunepeek files/s | speed-up | 64-thread reader files/s"
                    " | its speed-up | tunepeek / reader | CPU time / floor | device KiB per file (floor) | target |\n");
        std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    }

    struct row_spec {
        int files;
        cache state;
        int core_count;         // 0: all
        bool listed;            // the names in a list, else as arguments
        double target;          // the speed-up to reach, 0 for none
        double reader_target;   // tunepeek's files/s over the reader's to reach, 0 for none
    };
    const std::vector<row_spec> rows{
        {1000, cache::warm, 0, true, 0, 0},      {10000, cache::warm, 0, true, 4, 0},
        {10000, cache::warm, 0, false, 0, 0.95}, {10000, cache::warm, 2, true, 1.3, 0},
        {10000, cache::warm, 1, true, 0.93, 0},  {100000, cache::warm, 0, true, 0, 0},
        {100000, cache::warm, 2, true, 0, 0},    {1000, cache::cold, 0, true, 0, 0},
        {10000, cache::cold, 0, true, 2.5, 0},   {10000, cache::cold, 2, true, 2.5, 0},
        {100000, cache::cold, 0, true, 2.5, 0},  {100000, cache::cold, 2, true, 2.5, 0},
    };
    double worst_cold_kib = 0;
    for (const auto& row : rows) {
        if (s.short_only || (s.only != 0 && row.files != s.only)) continue;
        const names files(library.begin(), library.begin() + row.files);
        const cpu_set_t& on = row.core_count == 0 ? all : row.core_count == 2 ? two : one;
        // Fewer rounds where one takes long.
        const int rounds = row.files >= 100000 ? std::max(1, (s.rounds + 1) / 2) : s.rounds;
        // Lists, since a command line holds at most 6 MB: a response file for
        // tunepeek, and the same names one a line for the floor and the reader.
        const auto [quoted, plain] = lists(s, library, row.files);
        const std::vector<names> commands =
            row.listed ? std::vector<names>{{floor_binary(), "@" + plain}, {tunepeek_binary(), "@" + quoted},
                                            {reader_binary(), "@" + plain}}
                       : std::vector<names>{with({floor_binary()}, files), with({tunepeek_binary()}, files),
                                            with({reader_binary()}, files)};
        const auto r = measure(s, files, commands, row.state, on, rounds);
        if (row.state == cache::cold) worst_cold_kib = std::max(worst_cold_kib, r.device_kib_per_file(1));
        const double to_reader = median_time_ratio(r.runs[2], r.runs[1]);
        std::string target;
        char text[64];
        if (row.target > 0) {
            std::snprintf(text, sizeof text, "speed-up at least %.2f: %s", row.target,
                          verdict(r.speedup(1) >= row.target));
            target = text;
        }
        if (row.reader_target > 0) {
            std::snprintf(text, sizeof text, "at least %.2f of the reader: %s", row.reader_target,
                          verdict(to_reader >= row.reader_target));
            target = text;
        }
        std::printf("| %s | %s | %s | %s | %s | %s | %.2f | %s | %.2f | %.2f | %.2f | %.1f (%.1f) | %s |\n",
                    thousands(row.files).c_str(), row.state == cache::cold ? "cold" : "warm",
                    row.core_count == 0 ? "all" : std::to_string(row.core_count).c_str(),
                    row.listed ? "list" : "arguments", thousands(r.files_per_second(0)).c_str(),
                    thousands(r.files_per_second(1)).c_str(), r.speedup(1),
                    thousands(r.files_per_second(2)).c_str(), r.speedup(2), to_reader, r.cpu_ratio(1),
                    r.device_kib_per_file(1), r.device_kib_per_file(0), target.c_str());
        std::fflush(stdout);
    }
    if (!s.short_only && (s.only == 0 || s.only == 10000)) {
        const names files(library.begin(), library.begin() + 10000);
        if (const auto calls = coordination_per_file(s, files, 2 * s.rounds + 1))
            std::printf("\ncoordination system calls per file, 10,000 warm files on all cores, %d runs: median %.3f, "
                        "most %.3f (target at most 0.1: %s)\n",
                        2 * s.rounds + 1, calls->first, calls->second, verdict(calls->second <= 0.1));
        else
            std::printf("\ncoordination system calls per file: not measured (perf and its system call tracepoints "
                        "are needed)\n");
    }
    if (!s.short_only && (s.only == 0 || s.only == 10000)) busy_processor_row(s, library, one);
    if (s.only != 0) return 0;
    if (!s.short_only)
        std::printf("\ndevice bytes per cold file, at most: %.1f KiB (target at most 20: %s)\n", worst_cold_kib,
                    verdict(worst_cold_kib <= 20));

    // Short runs, as of an album: warm, names as arguments, all cores, wall
    // time from start to exit against the floor's, many rounds.
    std::printf("\n| warm files, all cores, %d rounds | floor ms | tunepeek ms | tunepeek / floor | 64-thread reader ms"
                " | reader / floor | target |\n|---|---|---|---|---|---|---|\n",
                short_rounds);
    struct short_spec {
        int files;
        double most;  // tunepeek's wall time over the floor's at most
    };
    for (const short_spec run : {short_spec{1, 1.2}, {10, 1.15}, {100, 1.15}, {1000, 0.8}}) {
        const names files(library.begin(), library.begin() + run.files);
        const auto r = measure(s, files,
                               {with({floor_binary()}, files), with({tunepeek_binary()}, files), with({reader_binary()}, files)},
                               cache::warm, all, short_rounds);
        const auto ms = [&](std::size_t command) {
            return median_of(r.runs[command], [](const run_result& one) { return one.seconds * 1e3; });
        };
        const double ratio = 1 / r.speedup(1);
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f | at most %.2f: %s |\n", thousands(run.files).c_str(), ms(0),
                    ms(1), ratio, ms(2), 1 / r.speedup(2), run.most, verdict(ratio <= run.most));
        std::fflush(stdout);
    }
    if (s.short_only) return 0;

    // Peak memory, names through a response file.
    const double one_file = peak_kib(s, {tunepeek_binary(), library.front()});
    std::vector<long> counts{1000, 100000};
    if (s.huge) counts.push_back(10000000);
    std::printf("peak memory: %.0f KiB on 1 file", one_file);
    double thousand = 0, most = 0;
    for (const long count : counts) {
        const double peak = peak_kib(s, {tunepeek_binary(), std::string("@").append(lists(s, library, count).first)});
        if (count == 1000) thousand = peak;
        most = std::max(most, peak);
        std::printf(", %.0f KiB on %s names in a response file", peak, thousands(static_cast<double>(count)).c_str());
    }
    std::printf(" (target: flat, at most 1.2 times the 1,000 names': %s)\n", verdict(most <= 1.2 * thousand));

    if (s.others) {
        const names sample(library.begin(), library.begin() + 1000);
        struct other_tool {
            const char* program;
            names options;
            bool one_file_a_run;
        };
        const std::vector<other_tool> tools{
            {"ffprobe", {"-v", "quiet", "-show_format", "-show_streams"}, true},
            {"mediainfo", {}, false},
            {"exiftool", {}, false},
            {"mutagen-inspect", {}, false},
        };
        std::printf("\n| 1,000 warm files, all cores | files/s | wall time / floor | CPU time / floor |\n|---|---|---|---|\n");
        for (const auto& tool : tools) {
            if (!on_path(tool.program)) continue;
            // ffprobe takes one file a run: a shell loop runs it on each.
            names command = with({tool.program}, tool.options);
            if (tool.one_file_a_run) {
                std::string options;
                for (const auto& option : tool.options) options += " " + option;
                command = {"sh", "-c", std::string("for f in \"$@\"; do ") + tool.program + options + " \"$f\"; done", "sh"};
            }
            const auto r = measure(s, sample, {with({floor_binary()}, sample), with(command, sample)}, cache::warm,
                                   all, 3);
            std::printf("| %s | %s | %.0f | %.0f |\n", tool.program, thousands(r.files_per_second(1)).c_str(),
                        1 / r.speedup(1), r.cpu_ratio(1));
            std::fflush(stdout);
        }
    }
    return 0;
}
