#pragma once

#include <cstddef>
#include <cstdint>

// Where the memory of what grows with a folder lies, and when the run's
// buffers are had: both depend on how much memory the program can address.

namespace tunepeek {

// Blocks for what grows with a folder (the names that a pattern matches),
// known by a number (0 for none) and reached by copies: on the heap, and on
// MS-DOS in the conventional memory that DOS allocates, outside the
// program's 64 KiB data segment. As the name list's storage takes them
// (words/name_list.hpp): a resize keeps the bytes as far as both sizes
// reach and gives 0, the block as it was, when the memory cannot be had;
// a new size of 0 gives the block back.
std::uintptr_t resize_list_block(std::uintptr_t block, std::size_t size, std::size_t new_size);
void write_list_block(std::uintptr_t block, std::size_t at, const char* from, std::size_t count);
void read_list_block(std::uintptr_t block, std::size_t at, char* into, std::size_t count);
// The block's bytes where pointers reach them (the heap); null on MS-DOS.
char* list_block_address(std::uintptr_t block);

// Whether the run's buffers (the frame buffer, standard output's) are had
// before the first word is expanded, so that no pattern or response file
// can take their room: where the program's own memory is small (MS-DOS).
bool buffers_before_words();

}  // namespace tunepeek
