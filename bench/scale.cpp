// Times tunepeek against the sequential floor (floor.cpp) on 1 to 100,000
// files of the corpus, with their data cold (evicted from the page cache)
// and warm (touched right before the run), on all cores and pinned to two
// (and one); prints a Markdown table of files per second, CPU time, device
// bytes per file and peak memory, and the ratios docs/performance.md states.
//   run_scale [--corpus <folder>] [--rounds <count>] [--only <files>] [--others] [--huge]
// --only keeps the rows of that many files (1000, 10000 or 100000).
// --others adds the general media tools found on the PATH (on 1,000 files,
// paired with the floor); --huge adds 10 million names through one
// response file to the memory rows (about 670 MB of list, a minute or two).

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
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

namespace {

using namespace bench;

struct settings {
    std::string corpus = bench::default_corpus_folder();
    int rounds = 5;
    bool others = false;
    bool huge = false;
    int only = 0;  // the rows of this many files only; 0 for all
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "run_scale: %s\n", message.c_str());
    std::exit(1);
}

// The cores a run may use: all of this process's, or the first `count` of them.
cpu_set_t cores(int count) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ::sched_getaffinity(0, sizeof all, &all);
    if (count <= 0) return all;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &some);
            ++taken;
        }
    return some;
}

// Drops each file's pages from the page cache and checks with mincore that
// none stayed. The folders and inodes stay cached: this is cold data.
void evict(const std::string& folder, const names& files) {
    const long page = ::sysconf(_SC_PAGESIZE);
    ::sync();
    long resident = 0;
    std::vector<unsigned char> in_core;
    for (const auto& name : files) {
        const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) fail("cannot open " + name);
        struct stat status {};
        ::fstat(fd, &status);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        const auto size = static_cast<std::size_t>(status.st_size);
        if (size > 0) {
            void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
            if (map == MAP_FAILED) fail("cannot map " + name);
            in_core.resize((size + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page));
            ::mincore(map, size, in_core.data());
            resident += std::count_if(in_core.begin(), in_core.end(), [](unsigned char c) { return c & 1; });
            ::munmap(map, size);
        }
        ::close(fd);
    }
    if (resident != 0) fail(std::to_string(resident) + " pages stayed in the page cache");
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

struct pair_result {
    double floor_files_per_second, files_per_second;  // medians
    double speedup;      // median of the rounds' floor time / tunepeek time
    double cpu_ratio;    // median of the rounds' tunepeek CPU time / floor CPU time
    double floor_kib, kib;  // device KiB per file, medians
};

// Runs `a` and `b` `rounds` times each, in turns whose first alternates,
// each run prepared (evicted or touched) right before it.
pair_result paired(const settings& s, const names& files, const names& a, const names& b,
                   cache state, const cpu_set_t& on, int rounds) {
    std::vector<double> a_rate, b_rate, speedup, cpu, a_kib, b_kib;
    const auto count = static_cast<double>(files.size());
    auto one = [&](const names& command) {
        if (state == cache::cold)
            evict(s.corpus, files);
        else
            touch(s.corpus, files);
        const run_result r = run(command, s.corpus, "/dev/null", &on);
        // The peers may end with a status of their own for a file they find odd.
        if (!r.ok && (command.front() == FLOOR_BINARY || command.front() == TUNEPEEK_BINARY))
            fail("a timed run failed: " + command.front());
        return r;
    };
    for (int round = 0; round < rounds; ++round) {
        run_result ra, rb;
        if (round % 2 == 0) {
            ra = one(a);
            rb = one(b);
        } else {
            rb = one(b);
            ra = one(a);
        }
        a_rate.push_back(count / ra.seconds);
        b_rate.push_back(count / rb.seconds);
        speedup.push_back(ra.seconds / rb.seconds);
        cpu.push_back(rb.cpu_seconds / ra.cpu_seconds);
        a_kib.push_back(static_cast<double>(ra.device_bytes) / 1024 / count);
        b_kib.push_back(static_cast<double>(rb.device_bytes) / 1024 / count);
    }
    return {median(a_rate), median(b_rate), median(speedup), median(cpu), median(a_kib), median(b_kib)};
}

std::string thousands(double value) {
    const std::string digits = std::to_string(static_cast<long long>(value + 0.5));
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

const char* verdict(bool met) { return met ? "ok" : "MISSED"; }

// Peak resident memory in KiB of one run, through the peak_memory helper
// (a child started straight from this process would count its memory).
double peak_kib(const settings& s, const names& command) {
    const std::string report = s.corpus + "/peak-memory.txt";
    std::vector<double> peaks;
    for (int i = 0; i < 3; ++i) {
        if (!run(with({PEAK_MEMORY_BINARY, report}, command), s.corpus).ok)
            fail("a memory run failed");
        peaks.push_back(std::atof(read_text(report).c_str()));
    }
    return median(peaks);
}

// The response file of the first `count` names and the same names one a line.
std::pair<std::string, std::string> lists(const settings& s, const names& library, long count) {
    const std::string quoted = bench::response_file(s.corpus, library, count);
    const std::string plain = s.corpus + "/names-" + std::to_string(count) + ".txt";
    std::ofstream file(plain, std::ios::binary);
    for (long i = 0; i < count; ++i) file << library[static_cast<std::size_t>(i) % library.size()] << '\n';
    file.close();
    if (quoted.empty() || !file) fail("cannot write the lists of names");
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
        else
            fail("usage: run_scale [--corpus <folder>] [--rounds <count>] [--only <files>] [--others] [--huge]");
    }
    if (s.rounds < 1) fail("--rounds needs at least 1");
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const settings s = parse(argc, argv);
    if (read_text(s.corpus + "/stamp") != bench::corpus_stamp(bench::default_file_count)) {
        std::fprintf(stderr, "making the corpus in %s ...\n", s.corpus.c_str());
        if (!run({MAKE_CORPUS_BINARY, s.corpus}, "/").ok) fail("could not make the corpus");
    }
    std::istringstream list(read_text(s.corpus + "/names.txt"));
    names library;
    for (std::string line; std::getline(list, line);) library.push_back(line);
    if (library.size() < 100000) fail("the corpus holds fewer than 100,000 files");

    const cpu_set_t all = cores(0), two = cores(2), one = cores(1);
    std::printf("corpus %s, %d rounds, %d cores\n\n", s.corpus.c_str(), s.rounds, CPU_COUNT(&all));
    std::printf("| files | data | cores | floor files/s | tunepeek files/s | speed-up | CPU time / floor | device KiB per file (floor) | target |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");

    struct row_spec {
        int files;
        cache state;
        int core_count;  // 0: all
        double target;   // the speed-up to reach, 0 for none
    };
    const std::vector<row_spec> rows{
        {1000, cache::warm, 0, 0},     {10000, cache::warm, 0, 4},   {10000, cache::warm, 2, 1.3},
        {10000, cache::warm, 1, 0.93}, {100000, cache::warm, 0, 0},  {100000, cache::warm, 2, 0},
        {1000, cache::cold, 0, 0},     {10000, cache::cold, 0, 2.5}, {10000, cache::cold, 2, 2.5},
        {100000, cache::cold, 0, 2.5}, {100000, cache::cold, 2, 2.5},
    };
    double worst_cold_kib = 0;
    for (const auto& row : rows) {
        if (s.only != 0 && row.files != s.only) continue;
        const names files(library.begin(), library.begin() + row.files);
        const cpu_set_t& on = row.core_count == 0 ? all : row.core_count == 2 ? two : one;
        // Fewer rounds where one takes long.
        const int rounds = row.files >= 100000 ? std::max(1, (s.rounds + 1) / 2) : s.rounds;
        // Lists, since a command line holds at most 6 MB: a response file for
        // tunepeek, and the same names one a line for the floor.
        const auto [quoted, plain] = lists(s, library, row.files);
        const auto r = paired(s, files, {FLOOR_BINARY, "@" + plain}, {TUNEPEEK_BINARY, "@" + quoted},
                              row.state, on, rounds);
        if (row.state == cache::cold) worst_cold_kib = std::max(worst_cold_kib, r.kib);
        std::string target;
        if (row.target > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "at least %.2f: %s", row.target, verdict(r.speedup >= row.target));
            target = text;
        }
        std::printf("| %s | %s | %s | %s | %s | %.2f | %.2f | %.1f (%.1f) | %s |\n",
                    thousands(row.files).c_str(), row.state == cache::cold ? "cold" : "warm",
                    row.core_count == 0 ? "all" : std::to_string(row.core_count).c_str(),
                    thousands(r.floor_files_per_second).c_str(), thousands(r.files_per_second).c_str(),
                    r.speedup, r.cpu_ratio, r.kib, r.floor_kib, target.c_str());
        std::fflush(stdout);
    }
    if (s.only != 0) return 0;
    std::printf("\ndevice bytes per cold file, at most: %.1f KiB (target at most 20: %s)\n", worst_cold_kib,
                verdict(worst_cold_kib <= 20));

    // Start-up: one warm file, many rounds, wall time against the floor's.
    const names single{library.front()};
    const auto start = paired(s, single, with({FLOOR_BINARY}, single), with({TUNEPEEK_BINARY}, single),
                              cache::warm, all, 10 * s.rounds + 1);
    std::printf("one file: %.2f ms against the floor's %.2f ms, %.2f times (target at most 1.2: %s)\n",
                1e3 / start.files_per_second, 1e3 / start.floor_files_per_second, 1 / start.speedup,
                verdict(1 / start.speedup <= 1.2));

    // Peak memory, names through a response file.
    const double one_file = peak_kib(s, {TUNEPEEK_BINARY, library.front()});
    std::vector<long> counts{1000, 100000};
    if (s.huge) counts.push_back(10000000);
    std::printf("peak memory: %.0f KiB on 1 file", one_file);
    double thousand = 0, most = 0;
    for (const long count : counts) {
        const double peak = peak_kib(s, {TUNEPEEK_BINARY, std::string("@").append(lists(s, library, count).first)});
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
            const auto r = paired(s, sample, with({FLOOR_BINARY}, sample), with(command, sample),
                                  cache::warm, all, 3);
            std::printf("| %s | %s | %.0f | %.0f |\n", tool.program, thousands(r.files_per_second).c_str(),
                        1 / r.speedup, r.cpu_ratio);
            std::fflush(stdout);
        }
    }
    return 0;
}
