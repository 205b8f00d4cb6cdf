// Linked into a test build of the program, in place of the C++ library's
// operator new, to make it short of memory where no C library can be
// preloaded (the Windows program under Wine). Its settings are those of
// the preload (refuse_memory.cpp), counted over operator new alone: the
// program's strings and containers.
//
// - TUNEPEEK_REFUSE_AT=K: the K-th operator new of the run (counted from 1,
//   over every thread) is refused, and only that one; with
//   TUNEPEEK_REFUSE_ON=1, that one and every one after it.
// - TUNEPEEK_COUNT_TO=FILE: at exit, the number of operator new calls the
//   run made is written to FILE, so that a scan knows where to stop.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> allocations{0};

std::uint64_t setting(const char* name) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
}

bool refused() {
    static const std::uint64_t refused_at = setting("TUNEPEEK_REFUSE_AT");
    static const bool refused_on = setting("TUNEPEEK_REFUSE_ON") != 0;
    const auto count = allocations.fetch_add(1) + 1;
    return refused_on ? refused_at != 0 && count >= refused_at : count == refused_at;
}

void* allocate(std::size_t size) {
    if (refused()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

// Written with the C library's stream, which asks malloc, not operator new.
struct count_at_exit {
    ~count_at_exit() {
        const char* name = std::getenv("TUNEPEEK_COUNT_TO");
        if (name == nullptr) return;
        if (std::FILE* file = std::fopen(name, "w")) {
            std::fprintf(file, "%llu", static_cast<unsigned long long>(allocations.load()));
            std::fclose(file);
        }
    }
} counter;

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
