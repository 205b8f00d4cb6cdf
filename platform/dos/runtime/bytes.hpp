#pragma once

#include <cstddef>

// The byte routines that compiled code calls by their C names (memcpy and
// the rest): the MS-DOS program links no C library, so these are its own.
// Plain loops, built without the compiler's builtins so that no loop is
// turned back into a call to itself.
namespace tunepeek::dos {

void* copy_bytes(void* to, const void* from, std::size_t count);
// Correct when the two ranges overlap.
void* move_bytes(void* to, const void* from, std::size_t count);
void* fill_bytes(void* to, int value, std::size_t count);
// <0, 0 or >0 as the first differing byte, taken unsigned, is smaller or larger.
int compare_bytes(const void* a, const void* b, std::size_t count);
// The first byte equal to `value` (taken as unsigned char), or null.
const void* find_byte(const void* in, int value, std::size_t count);
std::size_t string_length(const char* text);

}  // namespace tunepeek::dos
