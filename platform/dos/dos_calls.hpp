#pragma once

// The MS-DOS system calls (interrupt 21h) that the program makes, as small
// functions. Only the MS-DOS build includes this: the code runs in real mode,
// where the data segment holds every object, so a pointer's low 16 bits are
// the offset that DOS takes in DS:DX.

#include <cstddef>
#include <cstdint>

namespace tunepeek::dos {

struct registers {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Interrupt 21h with `r`; false when DOS reports an error (carry set; its code is then in r.ax).
inline bool call(registers& r) {
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(failed)
                 :
                 : "memory");
    return !failed;
}

// The same with ES set to `segment` (DOS's memory functions name their block so).
inline bool call_with_es(registers& r, std::uint16_t segment) {
    bool failed;
    asm volatile("pushw %%es\n\tmovw %[segment], %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(failed)
                 : [segment] "r"(segment)
                 : "memory");
    return !failed;
}

inline std::uint16_t offset_of(const void* p) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// The heap's room for the words of the moment, that of the least heap
// (CMakeLists.txt's dos_heap_minimum: the frame buffer and 8 KiB): what
// standard output's buffer leaves beside it, and what stays in the heap
// when its idle top goes to DOS for the names of a pattern (memory.cpp).
inline constexpr std::size_t words_room = 8 * 1024;

inline constexpr std::uint16_t handle_stdout = 1;
inline constexpr std::uint16_t handle_stderr = 2;

// Writes up to `count` bytes (at most 65,535); the count written, or minus DOS's error code.
inline long write(std::uint16_t handle, const void* from, std::uint16_t count) {
    registers r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.dx = offset_of(from);
    return call(r) ? long{r.ax} : -long{r.ax};
}

// Reads up to `count` bytes; the count read (0 at the end), or -1 on an error.
inline long read(std::uint16_t handle, void* into, std::uint16_t count) {
    registers r;
    r.ax = 0x3F00;
    r.bx = handle;
    r.cx = count;
    r.dx = offset_of(into);
    return call(r) ? r.ax : -1;
}

// Opens a file for reading, others free to read and write it; `name` ends in a zero byte.
inline bool open_for_reading(const char* name, std::uint16_t& handle) {
    registers r;
    r.ax = 0x3D40;
    r.dx = offset_of(name);
    if (!call(r)) return false;
    handle = r.ax;
    return true;
}

inline void close(std::uint16_t handle) {
    registers r;
    r.ax = 0x3E00;
    r.bx = handle;
    call(r);
}

// Moves the position: `how` 0 from the start, 2 from the end. The new
// position, unsigned 32-bit as FAT keeps sizes, or -1 on an error.
inline std::int64_t seek(std::uint16_t handle, std::uint32_t distance, std::uint8_t how) {
    registers r;
    r.ax = static_cast<std::uint16_t>(0x4200 | how);
    r.bx = handle;
    r.cx = static_cast<std::uint16_t>(distance >> 16);
    r.dx = static_cast<std::uint16_t>(distance);
    if (!call(r)) return -1;
    return std::int64_t{r.dx} << 16 | r.ax;
}

// The device information word of an open handle (IOCTL function 0), or -1.
inline long device_information(std::uint16_t handle) {
    registers r;
    r.ax = 0x4400;
    r.bx = handle;
    return call(r) ? r.dx : -1;
}
inline constexpr unsigned device_bit = 0x80;    // a character device, not a file
inline constexpr unsigned console_bits = 0x03;  // standard input or output console

// Sets the disk transfer area, where find-first and find-next put their results.
inline void set_transfer_area(void* area) {
    registers r;
    r.ax = 0x1A00;
    r.dx = offset_of(area);
    call(r);
}

// What find-first and find-next leave in the disk transfer area.
struct [[gnu::packed]] found_entry {
    std::uint8_t reserved[21];
    std::uint8_t attributes;
    std::uint16_t time, date;
    std::uint32_t size;
    char name[13];  // 8.3, with its dot, ending in a zero byte
};
static_assert(sizeof(found_entry) == 43);
inline constexpr std::uint8_t attribute_hidden = 0x02, attribute_system = 0x04, attribute_volume = 0x08,
                              attribute_folder = 0x10;

// The first entry that `pattern` (DOS's own wildcards, ending in a zero byte)
// names, with folders as well as files; false when none.
inline bool find_first(const char* pattern, std::uint16_t attributes) {
    registers r;
    r.ax = 0x4E00;
    r.cx = attributes;
    r.dx = offset_of(pattern);
    return call(r);
}

inline bool find_next() {
    registers r;
    r.ax = 0x4F00;
    return call(r);
}

[[noreturn]] inline void terminate(int status) {
    registers r;
    r.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
    call(r);
    __builtin_unreachable();
}

}  // namespace tunepeek::dos
