#pragma once

#include <string>
#include <vector>

namespace tunepeek {

// Adds the names of the entries that `pattern` matches, hidden entries left
// out, in any order. Every part of the path may hold pattern characters and
// is matched by name_matches, with the platform's rules for case,
// separators and drives; separators are kept as written.
void add_matching_names(const std::string& pattern, std::vector<std::string>& names);

}  // namespace tunepeek
