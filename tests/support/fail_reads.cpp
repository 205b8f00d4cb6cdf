// A shared library to preload into the program under test, to make chosen
// files read as from a damaged disk, where no FUSE mount can be had.
// Without its variables it fails nothing.
//
// - TUNEPEEK_FAIL_READS_OF=NAME: pread of a file whose path ends in "/NAME"
//   fails with EIO.
// - TUNEPEEK_FAIL_READS_FROM=N: only the reads that begin at byte N or
//   later fail, so that the first read can succeed and a later one fail.

// Both calls are defined, each with its own offset type: the program,
// built with 64-bit offsets, calls pread64, which <unistd.h> would
// otherwise give the name pread here.
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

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

template <typename Offset>
ssize_t read_unless_failing(const char* call, int fd, void* into, size_t count, Offset offset) {
    if (fails(fd, offset)) {
        errno = EIO;
        return -1;
    }
    using real_call = ssize_t (*)(int, void*, size_t, Offset);
    return reinterpret_cast<real_call>(::dlsym(RTLD_NEXT, call))(fd, into, count, offset);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* into, size_t count, off_t offset) {
    return read_unless_failing("pread", fd, into, count, offset);
}
extern "C" ssize_t pread64(int fd, void* into, size_t count, off64_t offset) {
    return read_unless_failing("pread64", fd, into, count, offset);
}
