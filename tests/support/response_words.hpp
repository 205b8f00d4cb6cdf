#pragma once

#include <cstddef>
#include <string_view>

#include "words/words.hpp"

namespace tunepeek {

// The next word of a whole `text` from `position` on, by the response
// file's word rules, as the program splits a text that comes in pieces.
// False when no word is left.
inline bool next_response_word(std::string_view text, std::size_t& position, response_word& word) {
    word_splitter splitter;
    return splitter.next(text, position, word) || splitter.finish();
}

}  // namespace tunepeek
