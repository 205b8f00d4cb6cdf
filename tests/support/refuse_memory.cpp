// A shared library to preload into the program under test, to make a
// system short of memory. Without its variables it refuses nothing.
//
// - TUNEPEEK_REFUSE_FROM=N: malloc, calloc and realloc refuse every request
//   of N bytes or more, as a system without that much memory left would.
// - TUNEPEEK_REFUSE_AT=K: the K-th allocation of the run (counted from 1,
//   over every thread) is refused, and only that one, so that a scan of K
//   reaches every place that asks for memory; with TUNEPEEK_REFUSE_ON=1,
//   that one and every one after it.
// - TUNEPEEK_COUNT_TO=FILE: at exit, the number of allocations the run
//   asked for is written to FILE, so that a scan knows where to stop.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void* __libc_memalign(std::size_t alignment, std::size_t size);

namespace {

std::atomic<std::uint64_t> allocations{0};

std::uint64_t setting(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtoull(text, nullptr, 10) : otherwise;
}

bool refused(std::size_t size) {
    static const std::uint64_t refused_from = setting("TUNEPEEK_REFUSE_FROM", SIZE_MAX);
    static const std::uint64_t refused_at = setting("TUNEPEEK_REFUSE_AT", 0);
    static const bool refused_on = setting("TUNEPEEK_REFUSE_ON", 0) != 0;
    const auto count = allocations.fetch_add(1) + 1;
    const bool at = refused_on ? refused_at != 0 && count >= refused_at : count == refused_at;
    if (size < refused_from && !at) return false;
    errno = ENOMEM;
    return true;
}

// Written without memory: the process is ending.
__attribute__((destructor)) void write_count() {
    const char* file = std::getenv("TUNEPEEK_COUNT_TO");
    if (file == nullptr) return;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, allocations.load()).ptr;
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (::write(fd, digits, static_cast<std::size_t>(end - digits)) < 0) {
    }
    ::close(fd);
}

}  // namespace

extern "C" void* malloc(std::size_t size) { return refused(size) ? nullptr : __libc_malloc(size); }
extern "C" void* calloc(std::size_t count, std::size_t size) {
    return refused(count * size) ? nullptr : __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, std::size_t size) { return refused(size) ? nullptr : __libc_realloc(block, size); }
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return refused(size) ? nullptr : __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    if (refused(size)) return ENOMEM;
    *block = __libc_memalign(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}
