#include "cli/console.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tunepeek {
namespace {

// Report blocks when standard output is a file or pipe.
constexpr std::size_t out_block_size = 64 * 1024;

// 0, or the errno of the write that failed.
int write_all(int fd, std::string& text) {
    if (fd < 0) return 0;
    int error = 0;
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    text.clear();
    return error;
}

}  // namespace

console::console(int out_fd, int err_fd, bool out_terminal, bool err_terminal)
    : out_fd_(out_fd), err_fd_(err_fd) {
    out.terminal = out_terminal;
    err.terminal = err_terminal;
    if (out_fd_ >= 0) out.text.reserve(out_block_size + 64 * 1024);
}

void console::sync() {
    if (out_fd_ >= 0 && (out.terminal || out.text.size() >= out_block_size)) check_out(write_all(out_fd_, out.text));
    write_all(err_fd_, err.text);
}

void console::flush() {
    check_out(write_all(out_fd_, out.text));
    write_all(err_fd_, err.text);
}

// A report that cannot be written ends the run: going on would only lose
// more of it. A reader that closed the pipe wanted no more, so that ends it
// quietly (with SIGPIPE at its default the write never returns: the process
// ends by the signal, as other Unix tools do).
void console::check_out(int error) {
    if (error == 0) return;
    if (error != EPIPE) warn(err, "write error on standard output: ", std::string_view(std::strerror(error)));
    write_all(err_fd_, err.text);
    std::exit(EXIT_FAILURE);
}

}  // namespace tunepeek
