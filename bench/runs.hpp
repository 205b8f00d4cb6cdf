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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Runs `command` in `folder` with standard output to `out_path` and
// standard error to /dev/null, on the cores `on` (all of this process's
// when null); times it from spawn to exit.
inline run_result run(const names& command, const std::string& folder, const std::string& out_path = "/dev/null",
                      const cpu_set_t* on = nullptr) {
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A fresh file each run: truncating the last run's report would cost this run.
    if (out_path != "/dev/null") ::unlink(out_path.c_str());
    // The child inherits the affinity; this process takes its own back after the spawn.
    cpu_set_t mine;
    ::sched_getaffinity(0, sizeof mine, &mine);
    if (on) ::sched_setaffinity(0, sizeof *on, on);
    run_result result;
    const long long bytes_before = device_bytes_read();
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    if (on) ::sched_setaffinity(0, sizeof mine, &mine);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return result;
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.device_bytes = device_bytes_read() - bytes_before;
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    result.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

inline bool on_path(const std::string& program) {
    return run({"sh", "-c", "command -v " + program}, "/").ok;
}

}  // namespace bench
