#include "words/name_list.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <string_view>

namespace tunepeek {
namespace {

// Names and offsets cross between the block and the program in pieces this large.
constexpr std::size_t piece_size = 64;

}  // namespace

bool name_list::add(std::string_view folder, std::string_view name) {
    const std::size_t length = folder.size() + name.size() + 1;
    if (length < name.size() || !make_room(length)) return false;
    storage_.write(block_, used_, folder.data(), folder.size());
    storage_.write(block_, used_ + folder.size(), name.data(), name.size());
    storage_.write(block_, used_ + length - 1, "", 1);
    set_offset(count_++, static_cast<offset>(used_));
    used_ += length;
    return true;
}

std::size_t name_list::length(std::size_t index) const {
    const std::size_t start = offset_at(index);
    if (const char* const bytes = storage_.address(block_)) return std::string_view(bytes + start).size();
    std::array<char, piece_size> piece;
    // The name ends at its zero, which comes before the end of the names.
    for (std::size_t at = start;; at += piece.size()) {
        const std::size_t count = std::min(piece.size(), used_ - at);
        storage_.read(block_, at, piece.data(), count);
        const auto end = std::find(piece.begin(), piece.begin() + count, '\0');
        if (end != piece.begin() + count) return at - start + static_cast<std::size_t>(end - piece.begin());
    }
}

void name_list::append_to(std::size_t index, std::string& into) const {
    const std::size_t length = this->length(index), at = into.size();
    into.resize(at + length);
    storage_.read(block_, offset_at(index), into.data() + at, length);
}

std::string_view name_list::view(std::size_t index, std::span<char> room) const {
    if (const char* const bytes = storage_.address(block_)) return bytes + offset_at(index);
    const std::size_t count = std::min(length(index), room.size());
    storage_.read(block_, offset_at(index), room.data(), count);
    return {room.data(), count};
}

name_list::offset name_list::offset_at(std::size_t index) const {
    offset value;
    storage_.read(block_, offset_place(index), reinterpret_cast<char*>(&value), sizeof value);
    return value;
}

void name_list::set_offset(std::size_t index, offset value) {
    storage_.write(block_, offset_place(index), reinterpret_cast<const char*>(&value), sizeof value);
}

int name_list::compare(offset a, offset b) const {
    std::array<char, piece_size / 4> of_a, of_b;
    for (;; a += of_a.size(), b += of_b.size()) {
        const std::size_t count = std::min({of_a.size(), used_ - a, used_ - b});
        storage_.read(block_, a, of_a.data(), count);
        storage_.read(block_, b, of_b.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto x = static_cast<unsigned char>(of_a[i]), y = static_cast<unsigned char>(of_b[i]);
            if (x != y) return x < y ? -1 : 1;
            if (x == 0) return 0;
        }
    }
}

// The offsets are sorted where they lie, in place, so that a list that
// fills the memory sorts too: where the block can be addressed, as strings
// compare; where it cannot, by a heapsort through the storage.
void name_list::sort() {
    if (char* const bytes = storage_.address(block_)) {
        // The first offset is the last in the block: sorted in reverse there.
        auto* const back = reinterpret_cast<offset*>(bytes + capacity_);
        std::sort(std::reverse_iterator(back), std::reverse_iterator(back - count_), [bytes](offset a, offset b) {
            return std::string_view(bytes + a) < std::string_view(bytes + b);
        });
        return;
    }
    const auto sift_down = [this](std::size_t top, std::size_t end) {
        const offset moving = offset_at(top);
        for (std::size_t child; (child = 2 * top + 1) < end; top = child) {
            offset larger = offset_at(child);
            if (child + 1 < end) {
                const offset right = offset_at(child + 1);
                if (compare(larger, right) < 0) {
                    ++child;
                    larger = right;
                }
            }
            if (compare(moving, larger) >= 0) break;
            set_offset(top, larger);
        }
        set_offset(top, moving);
    };
    for (std::size_t top = count_ / 2; top-- > 0;) sift_down(top, count_);
    for (std::size_t end = count_; end-- > 1;) {
        const offset largest = offset_at(0);
        set_offset(0, offset_at(end));
        set_offset(end, largest);
        sift_down(0, end);
    }
}

void name_list::clear() {
    if (block_ != 0) storage_.resize(block_, capacity_, 0);
    block_ = 0;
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
    const std::uintptr_t grown = storage_.resize(block_, capacity_, capacity);
    if (grown == 0) return false;
    // The offsets move to the new back, from their end on, as the two
    // places may overlap.
    std::array<char, piece_size> piece;
    for (std::size_t left = count_ * sizeof(offset); left > 0;) {
        const std::size_t count = std::min(piece.size(), left);
        left -= count;
        storage_.read(grown, capacity_ - count_ * sizeof(offset) + left, piece.data(), count);
        storage_.write(grown, capacity - count_ * sizeof(offset) + left, piece.data(), count);
    }
    block_ = grown;
    capacity_ = capacity;
    return true;
}

}  // namespace tunepeek
