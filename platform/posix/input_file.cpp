#include "platform/input_file.hpp"

#include <sys/stat.h>
#include <sys/uio.h>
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
    // Only the bytes asked for: the head and the tag, no readahead beyond
    // them. Made before any read: a read of the cache alone that finds
    // nothing starts the kernel's readahead too (Linux 7.3: 16 KiB of the
    // head, where the advice leaves the one page asked for).
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return input_file(fd, static_cast<std::int64_t>(status.st_size));
}

input_file::~input_file() {
    if (handle_ != closed) ::close(static_cast<int>(handle_));
}

// A read asks the page cache alone first (RWF_NOWAIT: it waits for no
// device), so that a read the cache answers is known as one that waited
// for nothing. A cached read that comes up short is continued by the
// caller, as any short read; one the cache cannot answer is made again,
// and the file's later reads go straight to the device.
std::optional<std::int64_t> input_file::read_cached(std::int64_t offset, std::span<std::byte> into) {
    if (past_the_cache_) return std::nullopt;
    const int fd = static_cast<int>(handle_);
    iovec piece{into.data(), into.size()};
    const ssize_t cached = ::preadv2(fd, &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    if (cached >= 0) return cached;
    // Not in the cache (EAGAIN), or a file system or kernel that cannot
    // tell (EOPNOTSUPP, EINVAL): this read and the next go to the device.
    past_the_cache_ = true;
    return std::nullopt;
}

std::int64_t input_file::read_at(std::int64_t offset, std::span<std::byte> into) {
    if (const auto cached = read_cached(offset, into)) return *cached;
    const int fd = static_cast<int>(handle_);
    for (;;) {
        const ssize_t count = ::pread(fd, into.data(), into.size(), static_cast<off_t>(offset));
        if (count >= 0 || errno != EINTR) return count;
    }
}

bool open_lacked_descriptor() { return errno == EMFILE || errno == ENFILE; }

// A name longer than a name can be names nothing either (a line of many
// names, say).
bool open_found_nothing() { return errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG; }

}  // namespace tunepeek
