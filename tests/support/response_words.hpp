#pragma once

#include <cstddef>
#include <string_view>

#include "words/words.hpp"

namespace tunepeek {

// A text handed over in pieces of `size` bytes, as a response file's are.
class text_in_pieces final : public text_source {
public:
    text_in_pieces(std::string_view text, std::size_t size) : text_(text), size_(size) {}
    bool next_piece(std::string_view& piece) override {
        if (text_.empty()) return false;
        piece = text_.substr(0, size_);
        text_.remove_prefix(piece.size());
        return true;
    }

private:
    std::string_view text_;
    std::size_t size_;
};

// The next word of a whole `text` from `position` on, by the start-up's
// word rules, as the program splits a command line that comes as one
// text; `position` is left at the white space that ended it. False when
// no word is left.
inline bool next_response_word(std::string_view text, std::size_t& position, response_word& word) {
    word_splitter splitter(64 * 1024, true, false);
    text_in_pieces rest(text.substr(position), text.size());
    const bool taken = splitter.next(rest, word) == word_splitter::step::word;
    position = text.size() - splitter.untaken();
    return taken;
}

}  // namespace tunepeek
