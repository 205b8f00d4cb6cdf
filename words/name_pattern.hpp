#pragma once

#include <cstddef>
#include <string_view>

namespace tunepeek {

// Whether the characters at the start of `a` and of `b` are one letter
// regardless of case, with the byte length of each: the platform knows the
// encoding of its names and how its file system compares them.
using same_letter_fn = bool (*)(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length);

// ASCII letters regardless of case, every other byte as itself.
bool same_ascii_letter(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length);

// Whether `name`, one component of a path, matches the whole of `pattern`:
// * stands for any run of bytes, ? for any one byte, [...] for one byte of
// a set (single bytes and ranges such as a-z, negated by a leading ! or ^;
// a "[" without its "]" is a plain byte). With `same_letter` (where names
// are found regardless of case, as on Windows) the pattern's other
// characters match by it, and ASCII letters in a set regardless of case;
// without it (nullptr) every byte matches only itself.
bool name_matches(std::string_view pattern, std::string_view name, same_letter_fn same_letter);

}  // namespace tunepeek
