#include "platform/input_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/open_checked.hpp"

namespace tunepeek {

namespace {
bool regular(mode_t mode) { return S_ISREG(mode); }
}  // namespace

// Five system calls besides the reads: stat, open, fstat, the advice that
// no more than the bytes asked for be read, close.
std::optional<input_file> input_file::open(const std::string& name) {
    struct stat status {};
    const int fd = open_checked(name, regular, status);
    if (fd < 0) return std::nullopt;
    // Only the bytes asked for: the head and the tag, no readahead beyond them.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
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

bool open_lacked_descriptor() { return errno == EMFILE || errno == ENFILE; }

// A name longer than a name can be names nothing either (a line of many
// names, say).
bool open_found_nothing() { return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG; }

}  // namespace tunepeek
