// The list blocks of the platforms whose heap holds everything (POSIX,
// Windows): realloc's blocks, their numbers the blocks' addresses.

#include "platform/memory.hpp"

#include <cstdlib>
#include <cstring>

namespace tunepeek {

std::uintptr_t resize_list_block(std::uintptr_t block, std::size_t, std::size_t new_size) {
    if (new_size == 0) {
        std::free(reinterpret_cast<void*>(block));
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(std::realloc(reinterpret_cast<void*>(block), new_size));
}

// No copy of nothing: an empty name's bytes may be a null pointer.
void write_list_block(std::uintptr_t block, std::size_t at, const char* from, std::size_t count) {
    if (count > 0) std::memcpy(reinterpret_cast<char*>(block) + at, from, count);
}

void read_list_block(std::uintptr_t block, std::size_t at, char* into, std::size_t count) {
    if (count > 0) std::memcpy(into, reinterpret_cast<const char*>(block) + at, count);
}

char* list_block_address(std::uintptr_t block) { return reinterpret_cast<char*>(block); }

bool buffers_before_words() { return false; }

}  // namespace tunepeek
