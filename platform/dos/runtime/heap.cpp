/*
 * Serves memory from one region by putting a header of one unit before the user's bytes: callers
 * get the address just past it, and reallocate and release step back by a unit to find the block's
 * size. Sizes are multiples of the unit, so a header stays aligned wherever a block is split.
 * Blocks in use are on no list. Release joins touching free blocks, so two never lie side by side;
 * reallocate relies on this when it looks at a single follower, and top_in_use when it looks at
 * the last free block alone.
 */
#include "platform/dos/runtime/heap.hpp"

#include <cstdint>

#include "platform/dos/runtime/bytes.hpp"

namespace tunepeek::dos {
namespace {

// The sum must not wrap: block_size_for checks its size first.
std::uintptr_t round_up(std::uintptr_t value, std::size_t to) { return (value + to - 1) / to * to; }

}  // namespace

heap::heap(void* begin, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const auto first = round_up(start, unit);
    const auto end = (start + size) / unit * unit;
    end_ = first;
    // The smallest block is a header and one unit for the user. With less, the list stays empty
    // and the end equals the start, so each request gets null. The order of the tests matters, as
    // the unsigned difference would wrap.
    if (end <= first || end - first < 2 * unit) return;
    end_ = end;
    free_ = reinterpret_cast<header*>(first);
    free_->size = end - first;
    free_->next_free = nullptr;
}

// The user's bytes start one unit into the block, so that they are aligned
// as the block is; 0 when no block could hold `size` bytes.
std::size_t heap::block_size_for(std::size_t size) {
    if (size > SIZE_MAX - 2 * unit) return 0;
    // Zero counts as one byte, so that a block has at least two units. With a unit of 16, 20 bytes
    // take 16 + 32 = 48.
    return unit + round_up(size == 0 ? 1 : size, unit);
}

void* heap::allocate(std::size_t size) {
    const std::size_t needed = block_size_for(size);
    if (needed == 0) return nullptr;
    // `link` is the pointer that leads to the block, free_ or a next_free, so the first block is
    // unlinked like the others.
    for (header** link = &free_; *link != nullptr; link = &(*link)->next_free) {
        header* block = *link;
        if (block->size < needed) continue;
        // With a unit of 16 and 48 needed, a block of 80 is split, while one of 64 is handed out
        // whole, its size still 64.
        if (block->size - needed >= 2 * unit) {
            // The rest stays free, in the same place in the list.
            auto* rest = reinterpret_cast<header*>(reinterpret_cast<std::uintptr_t>(block) + needed);
            rest->size = block->size - needed;
            rest->next_free = block->next_free;
            block->size = needed;
            *link = rest;
        } else {
            *link = block->next_free;
        }
        return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(block) + unit);
    }
    return nullptr;
}

void* heap::reallocate(void* user, std::size_t size) {
    if (user == nullptr) return allocate(size);
    const std::size_t needed = block_size_for(size);
    if (needed == 0) return nullptr;
    auto* block = reinterpret_cast<header*>(reinterpret_cast<std::uintptr_t>(user) - unit);
    // A smaller request keeps the whole block; nothing is split off.
    if (block->size >= needed) return user;
    // The free block right after it, if any, joins it as far as needed.
    const auto end = reinterpret_cast<std::uintptr_t>(block) + block->size;
    header** link = &free_;
    while (*link != nullptr && reinterpret_cast<std::uintptr_t>(*link) < end) link = &(*link)->next_free;
    header* after = *link;
    if (after != nullptr && reinterpret_cast<std::uintptr_t>(after) == end && block->size + after->size >= needed) {
        const std::size_t joined = block->size + after->size;
        if (joined - needed >= 2 * unit) {
            // `needed` passes the old size by at least a unit, so this header lies beyond that of
            // `after`, whose next_free can still be read.
            auto* rest = reinterpret_cast<header*>(reinterpret_cast<std::uintptr_t>(block) + needed);
            rest->size = joined - needed;
            rest->next_free = after->next_free;
            *link = rest;
            block->size = needed;
        } else {
            *link = after->next_free;
            block->size = joined;
        }
        return user;
    }
    void* moved = allocate(size);
    if (moved == nullptr) return nullptr;
    // The size once asked for is not recorded, so all the user's room is copied; the new block is
    // larger.
    copy_bytes(moved, user, block->size - unit);
    release(user);
    return moved;
}

void heap::release(void* user) {
    if (user == nullptr) return;
    auto* block = reinterpret_cast<header*>(reinterpret_cast<std::uintptr_t>(user) - unit);
    const auto end_of = [](const header* h) { return reinterpret_cast<std::uintptr_t>(h) + h->size; };
    header* before = nullptr;
    header* after = free_;
    while (after != nullptr && after < block) {
        before = after;
        after = after->next_free;
    }
    // Joining upward comes first, so that `before` then takes in the grown block and its link.
    // Free 20h at 100h, released 30h at 120h and free 40h at 150h become 90h at 100h.
    if (after != nullptr && end_of(block) == reinterpret_cast<std::uintptr_t>(after)) {
        block->size += after->size;
        block->next_free = after->next_free;
    } else {
        block->next_free = after;
    }
    if (before != nullptr && end_of(before) == reinterpret_cast<std::uintptr_t>(block)) {
        before->size += block->size;
        before->next_free = block->next_free;
    } else if (before != nullptr) {
        before->next_free = block;
    } else {
        free_ = block;
    }
}

std::size_t heap::largest_free() const {
    std::size_t largest = 0;
    for (const header* h = free_; h != nullptr; h = h->next_free)
        if (h->size - unit > largest) largest = h->size - unit;
    return largest;
}

heap::header* heap::last_free() const {
    header* last = free_;
    while (last != nullptr && last->next_free != nullptr) last = last->next_free;
    return last;
}

std::uintptr_t heap::top_in_use() const {
    const header* last = last_free();
    if (last != nullptr && reinterpret_cast<std::uintptr_t>(last) + last->size == end_)
        return reinterpret_cast<std::uintptr_t>(last);
    return end_;
}

void heap::shrink_to(std::uintptr_t new_end) {
    // A refusal is silent: lend_heap_top reads end() afterwards to learn where the region really
    // ends.
    if (new_end >= end_ || new_end < top_in_use()) return;
    header* last = last_free();
    if (last == nullptr) return;  // (top_in_use() is end_ then)
    const auto start = reinterpret_cast<std::uintptr_t>(last);
    if (new_end - start >= 2 * unit) {
        last->size = new_end - start;
    } else {
        // Too little is left for a free block: the end stays at its start.
        header** link = &free_;
        while (*link != last) link = &(*link)->next_free;
        *link = nullptr;
        new_end = start;
    }
    end_ = new_end;
}

void heap::grow_to(std::uintptr_t new_end) {
    if (new_end <= end_) return;
    header* last = last_free();
    if (last != nullptr && reinterpret_cast<std::uintptr_t>(last) + last->size == end_) {
        last->size += new_end - end_;
    } else if (new_end - end_ >= 2 * unit) {
        // This writes into the added memory, so it must belong to the program already:
        // reclaim_heap_top resizes the DOS block first.
        auto* added = reinterpret_cast<header*>(end_);
        added->size = new_end - end_;
        added->next_free = nullptr;
        if (last != nullptr) last->next_free = added;
        else free_ = added;
    } else {
        return;  // too little for a block of its own
    }
    end_ = new_end;
}

}  // namespace tunepeek::dos
