#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/folders.hpp"
#include "platform/memory.hpp"
#include "words/name_list.hpp"
#include "words/name_pattern.hpp"

namespace tunepeek {

// Where the name lists of patterns keep their names: the platform's list
// memory, which on MS-DOS lies outside the data segment.
inline constexpr block_storage name_list_storage{resize_list_block, write_list_block, read_list_block,
                                            list_block_address};

// How much of `pattern` names a root that is taken as written, never as a
// pattern ("?" in "\\?\" is no wildcard): a drive ("C:"), or with network
// roots "\\server\share\", "\\?\C:\", "\\.\C:\" and "\\?\UNC\server\share\",
// the separators after them included.
std::size_t settled_length(written_pattern pattern, const name_rules& rules);

// Adds the names of the entries that `pattern` matches, hidden entries left
// out, in any order. Every part of the path may hold pattern characters and
// is matched by name_matches, with the platform's rules for case,
// separators and roots; separators are kept as written, quoted or not.
// False when the memory for the names cannot be had.
bool add_matching_names(written_pattern pattern, name_list& names);

// Marks as quoted, in `quoted` (a flag for each byte of `text`), the bytes
// that the platform's wildcards (name_rules::pattern_wildcards) take as
// themselves, so that the matcher reads the word as the platform does.
void apply_platform_wildcards(std::string_view text, std::vector<std::uint8_t>& quoted);

}  // namespace tunepeek
