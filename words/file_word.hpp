#pragma once

#include <string>

namespace tunepeek {

// A word that names a file to list, in command-line order: the name as
// given, the diagnostics of the words that are due just before its entry,
// and whether -v stood before it.
struct file_word {
    std::string name;
    std::string notes;
    bool verbose = false;
    bool operator==(const file_word&) const = default;
};

}  // namespace tunepeek
