#pragma once

// Runs the program under test for the black-box suites: in a folder, with
// arguments, standard output to a pipe (left non-blocking if asked, with a
// slow reader), a pseudo-terminal or a descriptor of the test's, SIGPIPE at
// its default or ignored; the result holds both streams, the exit status
// and the peak memory.
//
// The program is the one built here (TUNEPEEK_BINARY), or the command that
// the environment variable TUNEPEEK_UNDER_TEST gives (words separated by
// blanks, looked up on the PATH). With TUNEPEEK_WINDOWS set as well, that
// command runs the Windows program (under Wine: the run_with_command_line
// helper): it is handed one command line, quoted so that it yields the same
// words, and the CR LF its text streams write for each newline is checked
// and turned back, so that every expected text serves both. On
// pseudo-terminals the Windows program writes to a console, which Wine shows
// on standard output's terminal (standard error's where standard output is
// a descriptor of the test's): both streams arrive there in the order
// written (so `err` stays empty), each write wrapped in the sequences that
// hide and show the cursor, which are taken out.
//
// With TUNEPEEK_QEMU set instead, that command runs a build for another
// processor under qemu-user (its last word the program, qemu's options
// before it): a library to preload is then handed to qemu with -E, for the
// program's own loader, since LD_PRELOAD in qemu's environment would load
// it into qemu itself.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "windows_command_line.hpp"

namespace launcher {

struct result {
    std::string out, err;
    int status = -1;  // the exit status, or 128 + the signal that ended the run
    long peak_memory_kib = 0;
    // What a run printed and how it ended; memory is compared by the tests that measure it.
    bool operator==(const result& other) const {
        return out == other.out && err == other.err && status == other.status;
    }
};

inline std::ostream& operator<<(std::ostream& os, const result& r) {
    return os << "status " << r.status << "\n--- stdout\n" << r.out << "--- stderr\n" << r.err << "---";
}

struct options {
    // Standard output and standard error are pseudo-terminals, not pipes.
    bool terminals = false;
    // Both are one pseudo-terminal, as in a console window: `out` then
    // holds what both carried, in the order it reached the terminal.
    bool one_terminal = false;
    // Standard output goes to this descriptor of the test's; the result then has no `out`.
    std::optional<int> out_fd;
    bool ignore_sigpipe = false;
    // The arguments are one command line, which the Windows program takes
    // apart itself, and the shell does for the POSIX one.
    bool shell_line = false;
    // Set in the program's environment, beside LC_ALL=C (C.UTF-8 for Wine).
    std::vector<std::pair<std::string, std::string>> environment;
    // A shared library preloaded into the program (built for its processor).
    std::string preload;
    // Standard output is a pipe left non-blocking, as some parents leave it,
    // and its reader waits this long before each read.
    bool nonblocking_out = false;
    std::chrono::milliseconds out_reader_pause{0};
    // The most descriptors the program may have open (ulimit -n), POSIX only.
    std::optional<rlim_t> open_files;
    // The Windows program run through this launcher beside the one under
    // test (a test build's), by its file name.
    std::string windows_launcher;
};

inline options on_terminals() {
    options how;
    how.terminals = true;
    return how;
}

inline options on_one_terminal() {
    options how;
    how.one_terminal = true;
    return how;
}

inline options as_command_line() {
    options how;
    how.shell_line = true;
    return how;
}

inline options out_to(int fd, bool ignore_sigpipe = false) {
    options how;
    how.out_fd = fd;
    how.ignore_sigpipe = ignore_sigpipe;
    return how;
}

struct under_test {
    std::vector<std::string> command;
    bool windows = false;
    bool qemu = false;
};

inline bool setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

inline const under_test& program_under_test() {
    static const under_test program = [] {
        under_test p;
        const char* command = std::getenv("TUNEPEEK_UNDER_TEST");
        std::istringstream words(command != nullptr && *command != '\0' ? command : TUNEPEEK_BINARY);
        for (std::string word; words >> word;) p.command.push_back(word);
        p.windows = setting("TUNEPEEK_WINDOWS");
        p.qemu = setting("TUNEPEEK_QEMU");
        return p;
    }();
    return program;
}

// A command's words for a POSIX shell, each quoted (none holds a quote).
inline std::string shell_words(const std::vector<std::string>& command) {
    std::string line;
    for (const auto& word : command) line += " '" + word + "'";
    return line;
}

inline bool on_windows() { return program_under_test().windows; }
inline bool under_qemu() { return program_under_test().qemu; }

// The tests' build that reads every run ahead (tests/posix.cmake), not the program itself.
inline bool reads_every_run_ahead() {
    const auto& command = program_under_test().command;
    return !command.empty() && command.back().ends_with("tunepeek_always_ahead");
}

// A text stream's bytes as the program wrote them: each newline arrived as
// CR LF. A newline without its CR shows as a marker, so the comparison fails.
inline std::string from_text_stream(const std::string& written) {
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n') continue;
        if (written[i] == '\n' && (i == 0 || written[i - 1] != '\r')) text += "<LF without CR>";
        text += written[i];
    }
    return text;
}

// A stream of the child's that the launcher reads, after a pause before each read.
struct reader {
    int fd;
    std::string* text;
    std::chrono::milliseconds pause{0};
};

// What Wine's console wrote to a terminal, less the cursor's hide and show
// sequences around each write.
inline std::string from_console(std::string shown) {
    for (const std::string sequence : {"\x1b[?25l", "\x1b[?25h"})
        for (auto at = shown.find(sequence); at != std::string::npos; at = shown.find(sequence, at))
            shown.erase(at, sequence.size());
    return shown;
}

// Reads the descriptors until the child has closed them all.
inline void drain(std::vector<reader> streams) {
    std::vector<pollfd> fds;
    for (const auto& stream : streams) fds.push_back({stream.fd, POLLIN, 0});
    std::size_t open_fds = fds.size();
    while (open_fds > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char block[65536];
            std::this_thread::sleep_for(streams[i].pause);
            const ssize_t n = ::read(fds[i].fd, block, sizeof block);
            if (n > 0) {
                streams[i].text->append(block, std::size_t(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
    }
}

// A pipe, or a pseudo-terminal without newline translation, so that the
// bytes arrive as written: {read end, write end}.
inline std::pair<int, int> channel(bool terminal) {
    int ends[2] = {-1, -1};
    if (terminal) {
        termios raw{};
        ::cfmakeraw(&raw);
        if (::openpty(&ends[0], &ends[1], nullptr, &raw, nullptr) != 0) std::abort();
    } else if (::pipe(ends) != 0) {
        std::abort();
    }
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    return {ends[0], ends[1]};
}

inline result run_once(const std::filesystem::path& folder, const std::vector<std::string>& args,
                       const options& how) {
    const auto& program = program_under_test();
    std::vector<std::string> command = program.command;
    auto environment = how.environment;
    if (!how.preload.empty() && program.qemu)
        command.insert(command.end() - 1, {"-E", "LD_PRELOAD=" + how.preload});
    else if (!how.preload.empty())
        environment.emplace_back("LD_PRELOAD", how.preload);
    if (program.windows && !how.windows_launcher.empty()) {
        auto& launcher = command.back();
        launcher.replace(launcher.find_last_of("/\\") + 1, std::string::npos, how.windows_launcher);
    }
    std::vector<std::string> words = command;
    if (program.windows) {
        words.push_back(how.shell_line ? args.at(0) : windows_command_line(args));
    } else if (how.shell_line) {
        words = {"/bin/sh", "-c", "exec" + shell_words(command) + " " + args.at(0)};
    } else {
        words.insert(words.end(), args.begin(), args.end());
    }
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const auto out = how.out_fd ? std::pair{-1, *how.out_fd} : channel(how.terminals || how.one_terminal);
    const auto err = how.one_terminal ? std::pair{-1, out.second} : channel(how.terminals);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || ::dup2(out.second, STDOUT_FILENO) < 0 || ::dup2(err.second, STDERR_FILENO) < 0 ||
            ::dup2(null, STDIN_FILENO) < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        // Counted from the standard streams: what the test's own parent left open is closed.
        const rlimit open_files{how.open_files.value_or(0), how.open_files.value_or(0)};
        if (how.open_files && (::close_range(3, ~0U, 0) != 0 || ::setrlimit(RLIMIT_NOFILE, &open_files) != 0))
            ::_exit(127);
        if (how.nonblocking_out) ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
        ::signal(SIGPIPE, how.ignore_sigpipe ? SIG_IGN : SIG_DFL);
        // The shell sorts the names of a pattern byte by byte; Wine takes
        // arguments and the names on disk as UTF-8, as current systems write them.
        ::setenv("LC_ALL", program.windows ? "C.UTF-8" : "C", 1);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (!how.out_fd) ::close(out.second);
    if (!how.one_terminal) ::close(err.second);
    result r;
    if (how.out_fd) drain({{err.first, &r.err}});
    else if (how.one_terminal) drain({{out.first, &r.out}});
    else drain({{out.first, &r.out, how.out_reader_pause}, {err.first, &r.err}});
    int wait_status = 0;
    rusage usage{};
    ::wait4(child, &wait_status, 0, &usage);
    r.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    r.peak_memory_kib = usage.ru_maxrss;
    if (program.windows) {
        if (how.terminals) {
            r.out = from_console(r.out);
            r.err = from_console(r.err);
        }
        r.out = from_text_stream(r.out);
        r.err = from_text_stream(r.err);
    }
    return r;
}

// Wine on a busy machine now and then fails to start a process, or to hand
// it its pipes: the Windows launcher's start fails (status 126, and it says
// why), or the run ends with status 1 and nothing written. It was seen in 2
// of 4 runs of the Windows stage on 2027-01-02, each time in a test that
// passed alone and in three repeats of the stage. Such a run is made once
// more; a program that ends so again has that for its result.
inline bool wine_failed_to_run(const result& r) {
    if (r.status == 126) return r.err.starts_with("run_with_command_line: ");
    return r.status == 1 && r.out.empty() && r.err.empty();
}

inline result run(const std::filesystem::path& folder, const std::vector<std::string>& args,
                  const options& how = {}) {
    auto got = run_once(folder, args, how);
    if (program_under_test().windows && wine_failed_to_run(got)) got = run_once(folder, args, how);
    return got;
}

// A folder of its own for each test, removed after it.
class scratch_folder {
public:
    scratch_folder() {
        std::string name = (std::filesystem::temp_directory_path() / "tunepeek-test-XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        path_ = name;
    }
    ~scratch_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace launcher
