#include "cli/console.hpp"

#include <unistd.h>

#include <cerrno>

namespace tunepeek {
namespace {

// Report blocks when standard output is a file or pipe.
constexpr std::size_t out_block_size = 64 * 1024;

void write_all(int fd, std::string& text) {
    if (fd < 0) return;
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            break;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    text.clear();
}

}  // namespace

console::console(int out_fd, int err_fd, bool out_terminal, bool err_terminal)
    : out_fd_(out_fd), err_fd_(err_fd) {
    out.terminal = out_terminal;
    err.terminal = err_terminal;
    if (out_fd_ >= 0) out.text.reserve(out_block_size + 64 * 1024);
}

void console::sync() {
    if (out_fd_ >= 0 && (out.terminal || out.text.size() >= out_block_size)) write_all(out_fd_, out.text);
    write_all(err_fd_, err.text);
}

void console::flush() {
    write_all(out_fd_, out.text);
    write_all(err_fd_, err.text);
}

}  // namespace tunepeek
