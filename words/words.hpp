#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tunepeek {

struct response_word {
    std::string text;
    bool quoted = false;  // some of it stood in quotes: taken literally, never expanded
};

// Reads the next word of a response file's `text` from `position` on.
// Words are separated by white space; double or single quotes group text,
// white space included, and are removed; a quote left open runs to the end.
// Returns false when no word is left.
bool next_response_word(std::string_view text, std::size_t& position, response_word& word);

// True when the word holds a file-name pattern character.
bool is_pattern(std::string_view word);

}  // namespace tunepeek
