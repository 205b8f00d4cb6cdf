// Times tunepeek against the floor program and against itself on large
// files, measures its peak memory, system calls and report writes, and runs
// the header search's micro-benchmark; prints a table of ratios.
//   run_bench [--corpus <folder>] [--files <count>] [--pairs <count>]
// (run_scale times many files cold and warm, and the general media tools.)

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
    int files = 10000;
    int pairs = 21;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "run_bench: %s\n", message.c_str());
    std::exit(1);
}

struct ratio {
    double cpu;   // the median of the pairs' ratios of user and system time
    double wall;  // the same of the time from spawn to exit
};

// Runs `a` and `b` in turn, `pairs` times, the first of each pair
// alternating; the median of the ratios a/b. Prints their spread.
ratio paired_ratio(const char* label, const std::function<run_result()>& a,
                   const std::function<run_result()>& b, int pairs) {
    a();  // warm-up: caches, page tables, the loader
    b();
    std::vector<double> cpu, wall;
    for (int i = 0; i < pairs; ++i) {
        run_result first, second;
        if (i % 2 == 0) {
            first = a();
            second = b();
        } else {
            second = b();
            first = a();
        }
        if (!first.ok || !second.ok) fail("a timed run failed");
        cpu.push_back(first.cpu_seconds / second.cpu_seconds);
        wall.push_back(first.seconds / second.seconds);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    std::printf(
        "  %s: middle half of the pair ratios %.3f to %.3f in CPU time,"
        " %.3f to %.3f in wall time\n",
        label, cpu[cpu.size() / 4], cpu[cpu.size() * 3 / 4], wall[wall.size() / 4],
        wall[wall.size() * 3 / 4]);
    return {median(cpu), median(wall)};
}

// The bytes the kernel copies for the argument list: the strings and the pointers to them.
double argument_block_kib(const names& command) {
    std::size_t bytes = sizeof(char*) * (command.size() + 1);
    for (const auto& word : command) bytes += word.size() + 1;
    return static_cast<double>(bytes) / 1024;
}

struct memory_ratios {
    double names_given;    // the names on the command line, less the argument block
    double response_file;  // the names in a response file, less its size
};

memory_ratios peak_memory_ratios(const settings& s, const names& library) {
    const std::string report = s.corpus + "/peak-memory.txt";
    auto peak_less_arguments = [&](const names& command) {
        std::vector<double> peaks;
        for (int i = 0; i < 5; ++i) {
            if (!run(with({PEAK_MEMORY_BINARY, report}, command), s.corpus, "/dev/null").ok)
                fail("a memory run failed");
            peaks.push_back(std::atof(read_text(report).c_str()) - argument_block_kib(command));
        }
        return median(peaks);
    };
    const double one = peak_less_arguments({tunepeek_binary(), library.front()});
    const double all = peak_less_arguments(with({tunepeek_binary()}, library));
    const std::string list = bench::response_file(s.corpus, library, static_cast<long>(library.size()));
    if (list.empty()) fail("cannot write the response file");
    const auto response_file_kib = static_cast<double>(read_text(list).size()) / 1024;
    const double listed = peak_less_arguments({tunepeek_binary(), "@" + list}) - response_file_kib;
    std::printf(
        "  peak memory less the names: %.0f KiB on 1 file, %.0f KiB on %zu files, %.0f KiB"
        " on them through a response file\n",
        one, all, library.size(), listed);
    return {all / one, listed / one};
}

// The calls of an `strace -c -f` summary, all and those of write.
struct call_count {
    long all = 0;
    long writes = 0;
};

std::optional<call_count> count_calls(const settings& s, const names& command) {
    const std::string summary = s.corpus + "/strace-summary.txt";
    const names traced = with({"strace", "-c", "-f", "-o", summary}, command);
    if (!run(traced, s.corpus, s.corpus + "/out.txt").ok) return std::nullopt;
    call_count count;
    std::istringstream text(read_text(summary));
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        double percent, seconds;
        long per_call, calls;
        if (!(fields >> percent >> seconds >> per_call >> calls)) continue;
        // The errors column is empty for calls that never failed.
        std::string name;
        fields >> name;
        if (std::isdigit(static_cast<unsigned char>(name[0]))) fields >> name;
        if (name == "total") continue;
        count.all += calls;
        if (name == "write") count.writes += calls;
    }
    return count;
}

// System calls per file besides writes: the difference between a run over
// every file and one over a single file, so that start-up does not count.
std::optional<double> calls_per_file(const settings& s, const std::string& program, const names& library) {
    const auto all = count_calls(s, with({program}, library));
    const auto one = count_calls(s, {program, library.front()});
    if (!all || !one) return std::nullopt;
    return static_cast<double>((all->all - all->writes) - (one->all - one->writes)) /
           static_cast<double>(library.size() - 1);
}

// The smallest write to standard output but the last, when it goes to a file.
std::optional<long> smallest_report_write(const settings& s, const names& library) {
    const std::string trace = s.corpus + "/strace-writes.txt";
    const names traced =
        with({"strace", "-e", "trace=write", "-s", "0", "-o", trace, tunepeek_binary()}, library);
    if (!run(traced, s.corpus, s.corpus + "/out.txt").ok) return std::nullopt;
    std::vector<long> sizes;
    std::istringstream text(read_text(trace));
    for (std::string line; std::getline(text, line);) {
        const auto result = line.rfind("= ");
        if (line.rfind("write(1,", 0) == 0 && result != std::string::npos)
            sizes.push_back(std::atol(line.c_str() + result + 2));
    }
    if (sizes.size() < 2) return std::nullopt;
    sizes.pop_back();
    return *std::min_element(sizes.begin(), sizes.end());
}

// The median throughput of the all-0xFF search, quiet, in GB/s.
std::optional<double> all_0xFF_throughput() {
    const std::string command = std::string(MICRO_BENCH_BINARY) +
                                " --benchmark_filter='^all_0xFF_16k$' --benchmark_repetitions=5"
                                " --benchmark_report_aggregates_only=true --benchmark_format=csv"
                                " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::optional<double> throughput;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        // name,iterations,real_time,cpu_time,time_unit,bytes_per_second,...
        if (std::strncmp(line, "\"all_0xFF_16k_median\"", 21) != 0) continue;
        std::istringstream fields(line);
        std::string field;
        for (int column = 0; column < 6; ++column) std::getline(fields, field, ',');
        throughput = std::atof(field.c_str()) / 1e9;
    }
    ::pclose(pipe);
    return throughput;
}

void row(const char* measure, double value, const char* target, bool met) {
    const char* verdict = *target == '\0' ? "" : met ? "ok" : "MISSED";
    std::printf("%-46s %9.2f   %-8s %s\n", measure, value, target, verdict);
}

names repeated(const std::string& folder, int copies) {
    names list;
    for (int copy = 0; copy < copies; ++copy)
        for (int i = 0; i < 20; ++i) list.push_back(folder + "/" + std::to_string(10 + i) + ".mp3");
    return list;
}

// Every run on the core the runner started on: tunepeek and the floor then
// meet the same caches, and no run is moved from core to core.
void stay_on_one_core() {
    const int core = ::sched_getcpu();
    if (core < 0) return;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    ::sched_setaffinity(0, sizeof cores, &cores);
}

settings parse(int argc, char** argv) {
    settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool has_value = i + 1 < argc;
        if (option == "--corpus" && has_value)
            s.corpus = argv[++i];
        else if (option == "--files" && has_value)
            s.files = std::atoi(argv[++i]);
        else if (option == "--pairs" && has_value)
            s.pairs = std::atoi(argv[++i]);
        else
            fail(
                "usage: run_bench [--corpus <folder>] [--files <count>] [--pairs <count>]");
    }
    if (s.files < 2 || s.files > bench::default_file_count || s.pairs < 1)
        fail("--files needs 2 to " + std::to_string(bench::default_file_count) + ", --pairs at least 1");
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const settings s = parse(argc, argv);
    stay_on_one_core();
    const names library = corpus_names(s.corpus, static_cast<std::size_t>(s.files));
    if (library.size() != static_cast<std::size_t>(s.files)) fail("the corpus in " + s.corpus + " is short");
    const std::string out_file = s.corpus + "/out.txt";

    const names tunepeek_all = with({tunepeek_binary()}, library);
    const names floor_all = with({floor_binary()}, library);
    auto timed = [&](const names& command, const std::string& out) {
        return [&s, command, out] { return run(command, s.corpus, out); };
    };

    std::printf("corpus %s, %zu files, %d pairs, %ld cores\n", s.corpus.c_str(), library.size(),
                s.pairs, ::sysconf(_SC_NPROCESSORS_ONLN));
    std::vector<double> floor_seconds;
    for (int i = 0; i < 3; ++i)
        floor_seconds.push_back(run(floor_all, s.corpus, "/dev/null").seconds);
    const double floor_per_file = median(floor_seconds) / static_cast<double>(library.size());
    std::printf("  floor: %.2f us per file\n", floor_per_file * 1e6);

    const ratio to_null = paired_ratio("to /dev/null", timed(tunepeek_all, "/dev/null"),
                                       timed(floor_all, "/dev/null"), s.pairs);
    const ratio to_file = paired_ratio("to a file", timed(tunepeek_all, out_file),
                                       timed(floor_all, out_file), s.pairs);
    const std::string list = bench::response_file(s.corpus, library, static_cast<long>(library.size()));
    if (list.empty()) fail("cannot write the response file");
    const ratio listed =
        paired_ratio("response file", timed({tunepeek_binary(), "@" + list}, "/dev/null"),
                     timed(floor_all, "/dev/null"), s.pairs);
    const ratio large = paired_ratio(
        "5 GiB / 100 KiB", timed(with({tunepeek_binary()}, repeated("large", 50)), "/dev/null"),
        timed(with({tunepeek_binary()}, repeated("small", 50)), "/dev/null"), s.pairs);
    const memory_ratios memory = peak_memory_ratios(s, library);
    const bool have_strace = on_path("strace");
    std::optional<double> calls, floor_calls;
    std::optional<long> smallest_write;
    if (have_strace) {
        calls = calls_per_file(s, tunepeek_binary(), library);
        floor_calls = calls_per_file(s, floor_binary(), library);
        smallest_write = smallest_report_write(s, library);
    }
    const auto throughput = all_0xFF_throughput();

    std::printf("\n%-46s %9s   %-8s\n", "measure (times: median of pair ratios, CPU time)", "value",
                "target");
    row("per file, to /dev/null: tunepeek / floor", to_null.cpu, "<= 1.10", to_null.cpu <= 1.10);
    row("  the same in wall time", to_null.wall, "", true);
    row("per file, to a file: tunepeek / floor", to_file.cpu, "<= 1.10", to_file.cpu <= 1.10);
    row("  the same in wall time", to_file.wall, "", true);
    row("per file, names in a response file / floor", listed.cpu, "", true);
    row("5 GiB file / 100 KiB file", large.cpu, "<= 1.20", large.cpu <= 1.20);
    row("  the same in wall time", large.wall, "", true);
    row("peak memory, all files / 1 file", memory.names_given, "<= 1.20",
        memory.names_given <= 1.20);
    row("  the same, names in a response file", memory.response_file, "<= 1.20",
        memory.response_file <= 1.20);
    // Two more than the floor's: the advice that nothing be read ahead of the
    // bytes asked for, and on Linux the open through the descriptor that only
    // named the file (so that no FIFO swapped in is opened) and its close, in
    // place of the floor's fstat (the runner keeps to one core, where files
    // are listed one by one while their reads come from the cache).
    if (calls) row("system calls per file besides writes", *calls, "<= 8.1", *calls <= 8.1);
    if (floor_calls) std::printf("%-46s %9.2f\n", "  (floor: system calls per file)", *floor_calls);
    if (smallest_write)
        row("smallest report write to a file, KiB", static_cast<double>(*smallest_write) / 1024,
            ">= 16", *smallest_write >= 16 * 1024);
    if (!have_strace) std::printf("(strace not found: no system-call rows)\n");
    if (throughput)
        row("all-0xFF 16 KiB search, quiet, GB/s", *throughput, ">= 1", *throughput >= 1);
    return 0;
}
