#include "platform/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/open_checked.hpp"

namespace tunepeek {

namespace {
// A list may come from a pipe (tunepeek @<(find ...)); never from a device.
bool file_or_pipe(mode_t mode) { return S_ISREG(mode) || S_ISFIFO(mode); }
}  // namespace

std::optional<text_file> text_file::open(const std::string& name) {
    // Opened without blocking: a FIFO without a writer reads as empty.
    struct stat status {};
    const int fd = open_checked(name, file_or_pipe, status);
    if (fd < 0) return std::nullopt;
    // Reads from a pipe wait for its writer.
    if (S_ISFIFO(status.st_mode) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    const bool regular = S_ISREG(status.st_mode);
    const std::int64_t size = regular ? static_cast<std::int64_t>(status.st_size) : 0;
    return text_file(fd, size, {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)},
                     regular);
}

text_file::~text_file() {
    if (handle_ != closed) ::close(static_cast<int>(handle_));
}

std::size_t text_file::read_size() { return 65536; }

std::int64_t text_file::read(std::span<char> into) {
    if (handle_ == closed) return -1;
    for (;;) {
        const ssize_t count = ::read(static_cast<int>(handle_), into.data(), into.size());
        if (count > 0) offset_ += count;
        if (count >= 0 || errno != EINTR) return count;
    }
}

bool text_file::give_up_descriptor() {
    if (!regular_ || handle_ == closed) return false;
    ::close(static_cast<int>(handle_));
    handle_ = closed;
    return true;
}

bool text_file::seek_to(std::int64_t offset) {
    return ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) == offset;
}

// Lists are bytes, as POSIX names are, and Ctrl-Z is a byte like any other.
response_file_rules text_file_rules() { return {false, true, true, nullptr}; }

// The shell has made the words, and expanded the patterns among them.
std::optional<std::string> command_line_text() { return std::nullopt; }
std::optional<std::vector<std::string>> command_line_words() { return std::nullopt; }

}  // namespace tunepeek
