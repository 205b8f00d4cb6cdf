#include "platform/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tunepeek {

std::optional<input_file> input_file::open(const std::string& name) {
    if (name.find('\0') != std::string::npos) return std::nullopt;
    // O_NONBLOCK: a FIFO without a writer must not hang the run; it is refused below.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return input_file(fd, static_cast<std::int64_t>(status.st_size));
}

input_file::~input_file() {
    if (handle_ != closed) ::close(static_cast<int>(handle_));
}

std::int64_t input_file::read_at(std::int64_t offset, std::span<std::byte> into) {
    for (;;) {
        const ssize_t count = ::pread(static_cast<int>(handle_), into.data(), into.size(), static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR) return count;
    }
}

}  // namespace tunepeek
