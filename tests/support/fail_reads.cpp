// A shared library to preload into the program under test, to make chosen
// files read as from a damaged disk, where no FUSE mount can be had.
// Without its variables it fails nothing.
//
// - TUNEPEEK_FAIL_READS_OF=NAME: pread and preadv2 of a file whose path
//   ends in "/NAME" fail with EIO.
// - TUNEPEEK_FAIL_READS_FROM=N: only the reads that begin at byte N or
//   later fail, so that the first read can succeed and a later one fail.
// - TUNEPEEK_CACHED_READS=refused, nothing or part: a read of the page
//   cache alone (preadv2 with RWF_NOWAIT) fails with EOPNOTSUPP (a file
//   system that cannot tell), with EAGAIN (nothing cached), or brings at
//   most 1,000 bytes (a file partly cached).

// Each call is defined with its own offset type: the program, built with
// 64-bit offsets, calls pread64 and preadv64v2, which <unistd.h> and
// <sys/uio.h> would otherwise give the names pread and preadv2 here.
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool fails(int fd, off64_t offset) {
    const char* name = std::getenv("TUNEPEEK_FAIL_READS_OF");
    if (name == nullptr || *name == '\0') return false;
    const char* from = std::getenv("TUNEPEEK_FAIL_READS_FROM");
    if (from != nullptr && offset < static_cast<off64_t>(std::strtoll(from, nullptr, 10))) return false;
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    if (length <= 0) return false;
    const std::string_view opened(path, static_cast<std::size_t>(length));
    return opened.ends_with("/" + std::string(name));
}

// The real call with the same arguments, unless the read fails here.
template <typename... Arguments>
ssize_t real_unless_failing(const char* call, int fd, off64_t offset, Arguments... arguments) {
    if (fails(fd, offset)) {
        errno = EIO;
        return -1;
    }
    using real_call = ssize_t (*)(int, Arguments...);
    return reinterpret_cast<real_call>(::dlsym(RTLD_NEXT, call))(fd, arguments...);
}

// A read of the cache alone as TUNEPEEK_CACHED_READS has it; the real one
// where it names nothing.
template <typename Offset>
ssize_t cached_read(const char* call, int fd, const iovec* pieces, int count, Offset offset, int flags) {
    const std::string_view cache = std::getenv("TUNEPEEK_CACHED_READS") ? std::getenv("TUNEPEEK_CACHED_READS") : "";
    if ((flags & RWF_NOWAIT) != 0 && (cache == "refused" || cache == "nothing")) {
        errno = cache == "refused" ? EOPNOTSUPP : EAGAIN;
        return -1;
    }
    if ((flags & RWF_NOWAIT) != 0 && cache == "part" && count == 1) {
        const iovec part{pieces[0].iov_base, std::min<size_t>(pieces[0].iov_len, 1000)};
        return real_unless_failing(call, fd, offset, &part, 1, offset, flags);
    }
    return real_unless_failing(call, fd, offset, pieces, count, offset, flags);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* into, size_t count, off_t offset) {
    return real_unless_failing("pread", fd, offset, into, count, offset);
}
extern "C" ssize_t pread64(int fd, void* into, size_t count, off64_t offset) {
    return real_unless_failing("pread64", fd, offset, into, count, offset);
}
extern "C" ssize_t preadv2(int fd, const iovec* pieces, int count, off_t offset, int flags) {
    return cached_read("preadv2", fd, pieces, count, offset, flags);
}
extern "C" ssize_t preadv64v2(int fd, const iovec* pieces, int count, off64_t offset, int flags) {
    return cached_read("preadv64v2", fd, pieces, count, offset, flags);
}
