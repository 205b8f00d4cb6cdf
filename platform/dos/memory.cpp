#include "platform/memory.hpp"

#include "platform/dos/dos_calls.hpp"
#include "platform/dos/runtime/start.hpp"

// The list blocks are blocks of conventional memory that DOS allocates
// (function 48h) and resizes in place where the memory after them is free
// (4Ah), outside the data segment: all the memory beside the program can
// hold names. A block's number is its segment. DOS gives the program's
// block all the memory it asks for, up to the whole data segment, while
// the heap's top often lies idle: while list blocks are held, DOS has that
// idle room too (start.hpp, lend_heap_top), the heap keeping the room of
// the words of the moment, and the heap takes it back once none is held.

namespace tunepeek {
namespace {

std::size_t blocks_held = 0;

// Frees the block at `segment` (function 49h); the heap's top comes back
// with the last.
void release(std::uint16_t segment) {
    dos::registers r;
    r.ax = 0x4900;
    dos::call_with_es(r, segment);
    if (blocks_held > 0 && --blocks_held == 0) dos::reclaim_heap_top();
}

// A new block of `paragraphs` (function 48h): its segment, or 0. The
// first block held gets the heap's idle top given to DOS first, so that it
// and the free memory after the program's block make one region, in which
// a list block grows in place as far as both reach.
std::uint16_t allocate(std::uint16_t paragraphs) {
    if (blocks_held == 0) dos::lend_heap_top(dos::words_room);
    dos::registers r;
    r.ax = 0x4800;
    r.bx = paragraphs;
    if (dos::call(r)) {
        ++blocks_held;
        return r.ax;
    }
    if (blocks_held == 0) dos::reclaim_heap_top();
    return 0;
}

// Copies `count` bytes between two addresses given as segment * 16 +
// offset, in steps that keep each offset within 64 KiB of its segment:
// FS addresses the source, ES the target.
void copy(std::uint32_t to, std::uint32_t from, std::size_t count) {
    while (count > 0) {
        const std::uint32_t step = count < 0xFF00 ? count : 0xFF00;
        const auto to_segment = static_cast<std::uint16_t>(to >> 4), from_segment = static_cast<std::uint16_t>(from >> 4);
        std::uint32_t di = to & 15, si = from & 15, cx = step;
        asm volatile(
            "pushw %%es\n\tmovw %[to], %%es\n\tmovw %[from], %%fs\n\t"
            "rep movsb %%fs:(%%esi), %%es:(%%edi)\n\tpopw %%es"
            : "+D"(di), "+S"(si), "+c"(cx)
            : [to] "r"(to_segment), [from] "r"(from_segment)
            : "memory");
        to += step;
        from += step;
        count -= step;
    }
}

std::uint32_t address_of(const void* near) { return std::uint32_t{dos::data_segment()} * 16 + dos::offset_of(near); }
std::uint32_t address_in(std::uintptr_t block, std::size_t at) { return static_cast<std::uint32_t>(block * 16 + at); }

}  // namespace

std::uintptr_t resize_list_block(std::uintptr_t block, std::size_t size, std::size_t new_size) {
    const auto segment = static_cast<std::uint16_t>(block);
    if (new_size == 0) {
        if (segment != 0) release(segment);
        return 0;
    }
    const std::size_t paragraphs = (new_size + 15) / 16;
    if (paragraphs > 0xFFFF) return 0;
    dos::registers r;
    if (segment != 0) {
        r.ax = 0x4A00;
        r.bx = static_cast<std::uint16_t>(paragraphs);
        if (dos::call_with_es(r, segment)) return block;
        // MS-DOS leaves a block that it could not grow as large as it
        // could: back to its size, so that the memory after it stays free.
        r.ax = 0x4A00;
        r.bx = static_cast<std::uint16_t>((size + 15) / 16);
        dos::call_with_es(r, segment);
    }
    const std::uint16_t moved = allocate(static_cast<std::uint16_t>(paragraphs));
    if (moved == 0) return 0;
    if (segment != 0) {
        copy(address_in(moved, 0), address_in(block, 0), size < new_size ? size : new_size);
        release(segment);
    }
    return moved;
}

void write_list_block(std::uintptr_t block, std::size_t at, const char* from, std::size_t count) {
    copy(address_in(block, at), address_of(from), count);
}

void read_list_block(std::uintptr_t block, std::size_t at, char* into, std::size_t count) {
    copy(address_of(into), address_in(block, at), count);
}

// Outside the data segment: no pointer reaches the block.
char* list_block_address(std::uintptr_t) { return nullptr; }

// The data segment holds the heap, the stack and all data in 64 KiB.
bool buffers_before_words() { return true; }

}  // namespace tunepeek
