#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tunepeek {

// Where a name list keeps its bytes: one block, known by a number (0 for
// none), that is grown, written and read only through these, so that it
// may lie outside the program's own data (on MS-DOS in conventional memory
// beyond the data segment, which the program reaches by copies).
struct block_storage {
    // `block`, of `size` bytes, made `new_size` bytes long with its bytes
    // kept as far as both sizes reach: the block's number, which may be a
    // new one; 0, and `block` as it was, when the memory cannot be had. A
    // new size of 0 gives the block back.
    std::uintptr_t (*resize)(std::uintptr_t block, std::size_t size, std::size_t new_size);
    void (*write)(std::uintptr_t block, std::size_t at, const char* from, std::size_t count);
    void (*read)(std::uintptr_t block, std::size_t at, char* into, std::size_t count);
    // The block's bytes where the program can address them; null where it
    // reaches them only by the copies above.
    char* (*address)(std::uintptr_t block);
};

// The names that one pattern matches, kept compactly so that many fit in
// little memory: each name's bytes and a terminating zero, and a 32-bit
// offset per name, so a name costs its length and five bytes. A refused
// growth is a false return, not an exception, so that it can be reported
// where the program has none.
class name_list {
public:
    explicit name_list(const block_storage& storage) : storage_(storage) {}
    name_list(const name_list&) = delete;
    name_list& operator=(const name_list&) = delete;
    ~name_list() { clear(); }

    // Adds the name `folder` followed by `name` (neither holds a zero byte,
    // as no file name does); false, and the list as it was, when the memory
    // cannot be had.
    bool add(std::string_view folder, std::string_view name);
    // Byte by byte, whatever the locale's collation.
    void sort();
    std::size_t size() const { return count_; }
    // The length of the name at `index`, found without memory.
    std::size_t length(std::size_t index) const;
    // Appends the name at `index` to `into`, which grows as a string grows
    // (std::bad_alloc where it cannot): made where a refusal is reported.
    void append_to(std::size_t index, std::string& into) const;
    // The name at `index` seen where it lies, where the block can be
    // addressed; else its first `room.size()` bytes copied into `room`. Costs
    // no memory, so that a name can be shown when none is left.
    std::string_view view(std::size_t index, std::span<char> room) const;
    // Empty again, its memory given back.
    void clear();

private:
    using offset = std::uint32_t;
    // Offset `index` is the index-th from the back of the block.
    std::size_t offset_place(std::size_t index) const { return capacity_ - (index + 1) * sizeof(offset); }
    offset offset_at(std::size_t index) const;
    void set_offset(std::size_t index, offset value);
    // <0, 0 or >0 as the name at `a` sorts before, with or after the one at `b`.
    int compare(offset a, offset b) const;
    bool make_room(std::size_t length);
    bool grow_to(std::size_t capacity);

    // One block: the names from the front, their offsets at the back, with
    // the room between. One block can grow in place where two would stand
    // in each other's way.
    const block_storage& storage_;
    std::uintptr_t block_ = 0;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;  // bytes of names
    std::size_t count_ = 0;
};

}  // namespace tunepeek
