#pragma once

#include "words/name_list.hpp"
#include "words/name_pattern.hpp"

namespace tunepeek {

// Adds the names of the entries that `pattern` matches, hidden entries left
// out, in any order. Every part of the path may hold pattern characters and
// is matched by name_matches, with the platform's rules for case,
// separators and drives; separators are kept as written, quoted or not.
// False when the memory for the names cannot be had.
bool add_matching_names(written_pattern pattern, name_list& names);

}  // namespace tunepeek
