#include "words/words.hpp"

namespace tunepeek {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

bool word_splitter::next(std::string_view piece, std::size_t& position, response_word& word) {
    if (!in_word_) {
        while (position < piece.size() && is_space(piece[position])) ++position;
        if (position >= piece.size()) return false;
        in_word_ = true;
        word.text.clear();
        word.quoted.clear();
    }
    for (; position < piece.size(); ++position) {
        const char c = piece[position];
        if (quote_ != 0) {
            if (c == quote_) {
                quote_ = 0;
            } else {
                word.text += c;
                word.quoted.push_back(1);
            }
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        } else if (is_space(c)) {
            in_word_ = false;
            return true;
        } else {
            word.text += c;
            word.quoted.push_back(0);
        }
    }
    return false;
}

bool word_splitter::finish() {
    const bool begun = in_word_;
    in_word_ = false;
    quote_ = 0;
    return begun;
}

bool holds_word(std::string_view text) {
    for (const char c : text)
        if (!is_space(c)) return true;
    return false;
}

void convert_runs(response_word& word, std::string (*convert)(std::string_view bytes)) {
    response_word converted;
    for (std::size_t begin = 0, end = 0; begin < word.text.size(); begin = end) {
        while (end < word.text.size() && word.quoted[end] == word.quoted[begin]) ++end;
        const auto run = convert(std::string_view(word.text).substr(begin, end - begin));
        converted.text += run;
        converted.quoted.insert(converted.quoted.end(), run.size(), word.quoted[begin]);
    }
    word.text.swap(converted.text);
    word.quoted.swap(converted.quoted);
}

}  // namespace tunepeek
