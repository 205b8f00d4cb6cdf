#include "words/words.hpp"

namespace tunepeek {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool next_response_word(std::string_view text, std::size_t& position, response_word& word) {
    while (position < text.size() && is_space(text[position])) ++position;
    if (position >= text.size()) return false;
    word.text.clear();
    word.quoted = false;
    char quote = 0;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word.text += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            word.quoted = true;
        } else if (is_space(c)) {
            break;
        } else {
            word.text += c;
        }
    }
    return true;
}

bool is_pattern(std::string_view word) { return word.find_first_of("*?[") != std::string_view::npos; }

}  // namespace tunepeek
