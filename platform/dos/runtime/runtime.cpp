// What compiled C++ code calls without naming it, or names from the C
// library: the byte routines, 64-bit division, malloc, realloc and free, operator
// new and delete, exit, and the few hooks of the C++ runtime.
// The MS-DOS program links no library at all; these give each a small,
// tested implementation (bytes.cpp, long_division.cpp, heap.cpp).
// No C library header is included, so these are the only declarations.

#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/dos/runtime/bytes.hpp"
#include "platform/dos/runtime/long_division.hpp"
#include "platform/dos/runtime/start.hpp"

using namespace tunepeek::dos;

extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) { return copy_bytes(to, from, count); }
void* memmove(void* to, const void* from, std::size_t count) { return move_bytes(to, from, count); }
void* memset(void* to, int value, std::size_t count) { return fill_bytes(to, value, count); }
int memcmp(const void* a, const void* b, std::size_t count) { return compare_bytes(a, b, count); }
void* memchr(const void* in, int value, std::size_t count) { return const_cast<void*>(find_byte(in, value, count)); }
std::size_t strlen(const char* text) { return string_length(text); }

std::uint64_t __udivdi3(std::uint64_t a, std::uint64_t b) { return divide_unsigned(a, b).quotient; }
std::uint64_t __umoddi3(std::uint64_t a, std::uint64_t b) { return divide_unsigned(a, b).remainder; }
std::int64_t __divdi3(std::int64_t a, std::int64_t b) { return divide_signed(a, b).quotient; }
std::int64_t __moddi3(std::int64_t a, std::int64_t b) { return divide_signed(a, b).remainder; }

// Objects with static storage are never destroyed: the process ends with DOS's terminate call.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;
void __cxa_pure_virtual() { abnormal_end("pure virtual function called"); }

// The C library's heap is the same one: a refused request gives null here, as malloc does.
void* malloc(std::size_t size) { return program_heap().allocate(size); }
void* realloc(void* block, std::size_t size) { return program_heap().reallocate(block, size); }
void free(void* block) { program_heap().release(block); }

[[noreturn]] void exit(int status) { end_process(status); }
[[noreturn]] void abort() { abnormal_end("abnormal program termination"); }

}  // extern "C"

// The library's reports of a misuse that elsewhere would throw (no exceptions
// here), declared by <new> through <bits/functexcept.h>.
namespace std {
void __throw_bad_alloc() { abnormal_end("out of memory"); }
void __throw_bad_array_new_length() { abnormal_end("out of memory"); }
void __throw_length_error(const char*) { abnormal_end("out of memory"); }
void __throw_logic_error(const char*) { abnormal_end("logic error"); }
void __throw_out_of_range(const char*) { abnormal_end("index out of range"); }
void __throw_out_of_range_fmt(const char*, ...) { abnormal_end("index out of range"); }
}  // namespace std

const std::nothrow_t std::nothrow{};

// A request that cannot be met ends the run: without exceptions, nothing
// could report it to the code that asked.
void* operator new(std::size_t size) {
    void* block = program_heap().allocate(size);
    if (block == nullptr) abnormal_end("out of memory");
    return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return program_heap().allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return program_heap().allocate(size); }
void operator delete(void* block) noexcept { program_heap().release(block); }
void operator delete[](void* block) noexcept { program_heap().release(block); }
void operator delete(void* block, std::size_t) noexcept { program_heap().release(block); }
void operator delete[](void* block, std::size_t) noexcept { program_heap().release(block); }
