#pragma once

#include <string>
#include <string_view>

namespace tunepeek {

// The one option: only these two bytes; -V, -vv or a lone "-" name files.
inline bool is_option(std::string_view word) { return word == "-v"; }

// A word that names a file to list, in command-line order: the name as
// given, the diagnostics of the words that are due just before its entry,
// and whether -v stood before it.
struct file_word {
    std::string name;
    std::string notes;
    bool verbose = false;
    // The name is a whole line of a response file, not yet looked up: where
    // it names nothing, its words (plain names, split at white space) are
    // listed in its place (next_plain_word).
    bool or_its_words = false;
    bool operator==(const file_word&) const = default;
};

}  // namespace tunepeek
