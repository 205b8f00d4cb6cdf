#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "words/name_pattern.hpp"

namespace tunepeek {

struct response_word {
    std::string text;
    std::vector<std::uint8_t> quoted;  // for each byte of `text`: 1 when it stood in quotes

    // The word as a pattern: its quoted bytes are plain bytes.
    written_pattern pattern() const { return {text, quoted}; }
};

// Takes a text apart into words as it arrives, in pieces of any size.
// Words are separated by white space; double or single quotes group text,
// white space included, and are removed; a quote left open runs to the end.
// The one place where words are split: the argument source
// (arguments/arguments.cpp) runs every response file, and a command line
// that the platform hands over as one text, through it.
class word_splitter {
public:
    // Reads on in `piece` from `position`. True when a word has ended at
    // white space (`position` is left there): it is in `word`. False when
    // the piece is used up; a word begun goes on in the next piece.
    bool next(std::string_view piece, std::size_t& position, response_word& word);
    // Whether the text so far has left a quote open.
    bool in_quotes() const { return quote_ != 0; }
    // After the last piece: true when a word was begun, which is then complete.
    bool finish();

private:
    bool in_word_ = false;
    char quote_ = 0;
};

// Whether `text` holds a word: anything but white space.
bool holds_word(std::string_view text);

// Converts `word` by `convert`, each run of quoted or unquoted bytes apart,
// so that the quotes still mark what they enclosed: a quote is never part of
// another character, not even in a double-byte code page.
void convert_runs(response_word& word, std::string (*convert)(std::string_view bytes));

}  // namespace tunepeek
