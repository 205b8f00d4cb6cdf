#pragma once

#include <string_view>

namespace tunepeek {

// Whether `name`, one component of a path, matches the whole of `pattern`:
// * stands for any run of bytes, ? for any one byte, [...] for one byte of
// a set (single bytes and ranges such as a-z, negated by a leading ! or ^;
// a "[" without its "]" is a plain byte). With `ignore_case`, ASCII letters
// match regardless of case, as names are found on Windows.
bool name_matches(std::string_view pattern, std::string_view name, bool ignore_case);

}  // namespace tunepeek
