#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tunepeek {

// The names that one pattern matches, kept compactly so that many fit in
// little memory (MS-DOS has a heap of a few KiB for them): each name's
// bytes and a terminating zero, and a 32-bit offset per name, so a name
// costs its length and five bytes. A refused growth is a false return, not
// an exception, so that it can be reported where the program has none.
class name_list {
public:
    // Grows or shrinks a block as realloc does: null when the memory cannot be had.
    using reallocator = void* (*)(void* block, std::size_t size);

    name_list();
    explicit name_list(reallocator reallocate) : reallocate_(reallocate) {}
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
    std::string_view operator[](std::size_t index) const;
    // Empty again, its memory given back.
    void clear();

private:
    using offset = std::uint32_t;
    offset* offsets() const { return reinterpret_cast<offset*>(block_ + capacity_) - count_; }
    bool make_room(std::size_t length);
    bool grow_to(std::size_t capacity);

    // One block: the names from the front, their offsets at the back, with
    // the room between. One block can grow in place where two would stand
    // in each other's way.
    reallocator reallocate_;
    char* block_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;  // bytes of names
    std::size_t count_ = 0;
};

}  // namespace tunepeek
