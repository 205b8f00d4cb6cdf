#pragma once

#include <cstddef>
#include <cstdint>

namespace tunepeek::dos {

// The memory that operator new hands out: one region (on MS-DOS, what is
// left of the data segment above the stack), kept as a list of free blocks
// in address order so that neighbours join again when released. First fit:
// the program holds few blocks at a time (two large buffers, the words of
// the moment), and a release next to free room merges with it at once.
class heap {
public:
    // Takes over [begin, begin + size); room for nothing if that is too small.
    heap(void* begin, std::size_t size);
    heap(const heap&) = delete;
    heap& operator=(const heap&) = delete;

    // `size` bytes aligned for any type, or null when no free block is large enough.
    void* allocate(std::size_t size);
    // `block` (from allocate, or null) with room for `size` bytes, its bytes
    // kept: in place where the free room after it is enough, else moved.
    // Null, and `block` as it was, when no room can be had.
    void* reallocate(void* block, std::size_t size);
    // Takes back a block from allocate (null is ignored).
    void release(void* block);
    // The largest request that would be met now (for the memory figures).
    std::size_t largest_free() const;

    // The region's end, and where the highest block in use ends (the
    // region's start when none is): above it the region is free.
    std::uintptr_t end() const { return end_; }
    std::uintptr_t top_in_use() const;
    // Moves the region's end down to `new_end`, which lies in the free room
    // above top_in_use() and is aligned as blocks are (a multiple of the
    // unit: 16 does), so that the memory above can serve something else.
    void shrink_to(std::uintptr_t new_end);
    // Moves the region's end up to `new_end` (aligned so too): the memory
    // from the old end on joins the region, free.
    void grow_to(std::uintptr_t new_end);

private:
    // Every block, free or in use, starts with its header; the size counts it too.
    struct header {
        std::size_t size;
        header* next_free;  // in a free block only; the user's bytes in a used one
    };
    static constexpr std::size_t unit = alignof(std::max_align_t) > sizeof(header) ? alignof(std::max_align_t)
                                                                                   : sizeof(header);
    static std::size_t block_size_for(std::size_t size);
    header* last_free() const;
    header* free_ = nullptr;  // the free blocks, lowest address first
    std::uintptr_t end_ = 0;
};

}  // namespace tunepeek::dos
