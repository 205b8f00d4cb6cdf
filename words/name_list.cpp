#include "words/name_list.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tunepeek {

name_list::name_list() : reallocate_([](void* block, std::size_t size) { return std::realloc(block, size); }) {}

bool name_list::add(std::string_view folder, std::string_view name) {
    const std::size_t length = folder.size() + name.size() + 1;
    if (length < name.size() || !make_room(length)) return false;
    char* at = block_ + used_;
    std::copy(folder.begin(), folder.end(), at);
    std::copy(name.begin(), name.end(), at + folder.size());
    at[length - 1] = '\0';
    ++count_;
    offsets()[0] = static_cast<offset>(used_);
    used_ += length;
    return true;
}

std::string_view name_list::operator[](std::size_t index) const { return block_ + offsets()[index]; }

void name_list::sort() {
    std::sort(offsets(), offsets() + count_,
              [this](offset a, offset b) { return std::string_view(block_ + a) < std::string_view(block_ + b); });
}

void name_list::clear() {
    std::free(block_);
    block_ = nullptr;
    capacity_ = used_ = count_ = 0;
}

// Room for a name of `length` bytes and its offset: twice the block if that
// can be had, else just enough, so that the last of the memory serves too.
bool name_list::make_room(std::size_t length) {
    const std::size_t in_use = used_ + count_ * sizeof(offset);
    const std::size_t needed_more = length + sizeof(offset);
    if (capacity_ - in_use >= needed_more) return true;
    // Offsets are 32-bit; the capacity stays a multiple of their size.
    constexpr std::size_t most =
        std::min<std::size_t>(std::numeric_limits<offset>::max(), std::numeric_limits<std::size_t>::max()) /
        sizeof(offset) * sizeof(offset);
    if (needed_more > most - in_use) return false;
    const std::size_t needed = (in_use + needed_more + sizeof(offset) - 1) / sizeof(offset) * sizeof(offset);
    constexpr std::size_t first_capacity = 256;
    const std::size_t doubled = capacity_ > most / 2 ? most : std::max(2 * capacity_, first_capacity);
    return (doubled > needed && grow_to(doubled)) || grow_to(needed);
}

bool name_list::grow_to(std::size_t capacity) {
    auto* grown = static_cast<char*>(reallocate_(block_, capacity));
    if (grown == nullptr) return false;
    // The offsets move to the new back.
    const std::size_t offset_bytes = count_ * sizeof(offset);
    std::memmove(grown + capacity - offset_bytes, grown + capacity_ - offset_bytes, offset_bytes);
    block_ = grown;
    capacity_ = capacity;
    return true;
}

}  // namespace tunepeek
