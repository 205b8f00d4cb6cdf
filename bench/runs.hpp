#pragma once

// Running a program and measuring the run, for the benchmark's runners.

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/corpus.hpp"

extern char** environ;

namespace bench {

using names = std::vector<std::string>;

inline names with(names command, const names& more) {
    command.insert(command.end(), more.begin(), more.end());
    return command;
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string read_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bytes this process and the children it has reaped made the device
// read: a reaped child's I/O counts to its parent.
inline long long device_bytes_read() {
    std::istringstream text(read_text("/proc/self/io"));
    for (std::string field; text >> field;) {
        long long value = 0;
        text >> value;
        if (field == "read_bytes:") return value;
    }
    return -1;
}

struct run_result {
    double seconds = 0;      // from spawn to exit
    double cpu_seconds = 0;  // user and system time of all its threads: the run's cost, whatever else runs
    long long device_bytes = 0;
    bool ok = false;
};

// Starts `command` in `folder` with standard output to `out_path` and
// standard error to `error_path`, on the cores `on` (all of this process's
// when null); its process id, or -1.
inline pid_t start(const names& command, const std::string& folder, const std::string& out_path,
                   const cpu_set_t* on, const std::string& error_path = "/dev/null") {
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error_path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // A fresh file each run: truncating the last run's report would cost this run.
    if (out_path != "/dev/null") ::unlink(out_path.c_str());
    // The child inherits the affinity; this process takes its own back after the spawn.
    cpu_set_t mine;
    ::sched_getaffinity(0, sizeof mine, &mine);
    if (on) ::sched_setaffinity(0, sizeof *on, on);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    if (on) ::sched_setaffinity(0, sizeof mine, &mine);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

// Runs `command` as `start` does and times it from spawn to exit.
inline run_result run(const names& command, const std::string& folder, const std::string& out_path = "/dev/null",
                      const cpu_set_t* on = nullptr) {
    run_result result;
    const long long bytes_before = device_bytes_read();
    const auto start_time = std::chrono::steady_clock::now();
    const pid_t child = start(command, folder, out_path, on);
    if (child < 0) return result;
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    result.device_bytes = device_bytes_read() - bytes_before;
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    result.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// A program as it is timed: a copy written whole, as an install writes it,
// in a folder "installed" beside it; the program itself where it cannot be
// copied. A file just written by the linker sits in the page cache in small
// pieces, which cost each start about 20 µs more to map than those of a
// file written whole or read back from the disk (measured on 2027-01-02:
// one warm file, 1.11 times the floor's time from the linker's output,
// 1.08 from a copy and from the same file evicted and read again).
inline std::string installed(const std::string& program) {
    namespace fs = std::filesystem;
    const fs::path from(program);
    const fs::path to = from.parent_path() / "installed" / from.filename();
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    std::ifstream in(from, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in || bytes.empty()) return program;
    const std::string partial = to.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return program;
    }
    fs::permissions(partial, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, error);
    fs::rename(partial, to, error);
    return error ? program : to.string();
}

// The program timed: the one built beside the runner (TUNEPEEK_BINARY),
// or another build to compare, named in $TUNEPEEK_BENCH_PROGRAM.
inline const std::string& tunepeek_binary() {
    static const std::string path = [] {
        const char* other = std::getenv("TUNEPEEK_BENCH_PROGRAM");
        return installed(other && *other ? other : TUNEPEEK_BINARY);
    }();
    return path;
}
// The programs it is held against, each timed as it is.
inline const std::string& floor_binary() {
    static const std::string path = installed(FLOOR_BINARY);
    return path;
}
inline const std::string& reader_binary() {
    static const std::string path = installed(READER_BINARY);
    return path;
}
inline const std::string& one_by_one_binary() {
    static const std::string path = installed(ONE_BY_ONE_BINARY);
    return path;
}

// The first `limit` names of the corpus in `folder`, which is made first
// where it is missing or incomplete; fewer where it cannot be made.
inline names corpus_names(const std::string& folder, std::size_t limit) {
    if (read_text(folder + "/stamp") != corpus_stamp(default_file_count)) {
        std::fprintf(stderr, "making the corpus in %s ...\n", folder.c_str());
        if (!run({MAKE_CORPUS_BINARY, folder}, "/").ok) return {};
    }
    names lines;
    std::istringstream text(read_text(folder + "/names.txt"));
    for (std::string line; lines.size() < limit && std::getline(text, line);) lines.push_back(line);
    return lines;
}

inline const char* verdict(bool met) { return met ? "ok" : "MISSED"; }

inline bool on_path(const std::string& program) {
    return run({"sh", "-c", "command -v " + program}, "/").ok;
}

// Runs each of `commands` once a round through `one_run` (which prepares
// and times the run), `rounds` times, the first of a round rotating so that
// none always follows the same; results[command][round].
template <typename run_one>
std::vector<std::vector<run_result>> rotating_rounds(const std::vector<names>& commands, int rounds,
                                                     const run_one& one_run) {
    std::vector<std::vector<run_result>> results(commands.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const std::size_t which = (i + static_cast<std::size_t>(round)) % commands.size();
            results[which].push_back(one_run(commands[which]));
        }
    return results;
}

// The median over the rounds of a value of each round's run.
template <typename value_of>
double median_of(const std::vector<run_result>& runs, const value_of& value) {
    std::vector<double> values;
    for (const auto& r : runs) values.push_back(value(r));
    return median(values);
}

// The median over the rounds of a's time over b's, run in the same round.
inline double median_time_ratio(const std::vector<run_result>& a, const std::vector<run_result>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i].seconds / b[i].seconds);
    return median(ratios);
}

// 12345.6 as "12,346".
inline std::string thousands(double value) {
    const std::string digits = std::to_string(static_cast<long long>(value + 0.5));
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// The cores a run may use: `count` of `from` after skipping the first
// `skip` of them (all that remain when `count` is 0).
inline cpu_set_t some_cores(const cpu_set_t& from, int skip, int count) {
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &from)) continue;
        if (seen++ < skip) continue;
        if (count > 0 && CPU_COUNT(&some) == count) break;
        CPU_SET(cpu, &some);
    }
    return some;
}

// The cores this process may run on.
inline cpu_set_t my_cores() {
    cpu_set_t all;
    CPU_ZERO(&all);
    ::sched_getaffinity(0, sizeof all, &all);
    return all;
}

}  // namespace bench
