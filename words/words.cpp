#include "words/words.hpp"

#include <algorithm>

namespace tunepeek {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

namespace {

bool is_quote(char c) { return c == '"' || c == '\''; }

// Whether `line` is one word of one or more quoted runs from its first byte
// to its last, quotes paired within it: a recipe's 'name' or "name".
bool is_one_quoted_word(std::string_view line) {
    if (line.size() < 2 || !is_quote(line.front()) || !is_quote(line.back())) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (is_quote(line[i])) {
            const auto partner = line.find(line[i], i + 1);
            if (partner == std::string_view::npos) return false;
            i = partner;
            if (i + 1 == line.size()) return true;
        } else if (is_space(line[i])) {
            return false;
        }
    }
    return false;
}

// Whether the word rules would make anything but the line itself of
// `line`, where it may be a name.
bool words_change(std::string_view line, bool names_hold_white_space) {
    bool inner_space = false, quote = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        inner_space = inner_space || (i > 0 && i + 1 < line.size() && is_space(line[i]));
        quote = quote || is_quote(line[i]);
    }
    if (inner_space && !names_hold_white_space) return false;
    return (inner_space || quote) && !is_one_quoted_word(line);
}

}  // namespace

// Whether the piece has a byte, the next piece taken where it is used up.
bool word_splitter::piece_left(text_source& text) {
    while (piece_.empty()) {
        if (text_done_ || !text.next_piece(piece_)) {
            text_done_ = true;
            return false;
        }
    }
    return true;
}

// The next byte of the text, held bytes first: false at its end.
bool word_splitter::peek(text_source& text, char& c) {
    if (held_at_ < held_.size()) {
        c = held_[held_at_];
        return true;
    }
    if (!piece_left(text)) return false;
    c = piece_.front();
    return true;
}

void word_splitter::advance() {
    if (held_at_ < held_.size())
        ++held_at_;
    else
        piece_.remove_prefix(1);
}

// At a line's first byte: holds the line, up to its line end or a byte
// more than a name can have, and offers it whole where the word rules
// would change it.
bool word_splitter::offer_line(text_source& text, response_word& word) {
    held_.erase(0, held_at_);
    held_at_ = 0;
    auto line_end = held_.find('\n');
    while (line_end == std::string::npos && held_.size() <= longest_ && piece_left(text)) {
        auto more = piece_.substr(0, longest_ + 1 - held_.size());
        if (const auto newline = more.find('\n'); newline != std::string_view::npos) more = more.substr(0, newline + 1);
        held_.append(more);
        piece_.remove_prefix(more.size());
        if (more.ends_with('\n')) line_end = held_.size() - 1;
    }
    const std::size_t taken = std::min(line_end, held_.size());  // the line's bytes
    if (taken > longest_) return false;
    auto line = std::string_view(held_).substr(0, taken);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!holds_word(line) || !words_change(line, names_hold_white_space_)) return false;
    word.text.assign(line);
    word.quoted.assign(line.size(), 1);
    ran_to_end_ = taken == held_.size() && text_done_;
    held_at_ = taken;  // taken whole, the line is passed over; split, it is read again
    return true;
}

word_splitter::step word_splitter::next(text_source& text, response_word& word) {
    char c = 0;
    for (;;) {
        if (!peek(text, c)) return step::end;
        if (at_line_start_) {
            at_line_start_ = false;
            if (by_lines_ && offer_line(text, word)) return step::whole_line;
            continue;
        }
        if (!is_space(c)) break;
        at_line_start_ = c == '\n';
        advance();
    }
    word.text.clear();
    word.quoted.clear();
    // A quote is taken as opening until its line or the room of a word ends
    // without its partner: then it was an ordinary byte, and what followed
    // it is read again as such.
    char quote = 0;
    std::size_t before_quote = 0;
    for (;;) {
        const bool more = peek(text, c);
        if (quote != 0 && by_lines_ && (!more || c == '\n' || word.text.size() > longest_)) {
            held_.replace(0, held_at_, word.text, before_quote);
            held_at_ = 0;
            word.text.resize(before_quote);
            word.quoted.resize(before_quote);
            word.text += quote;
            word.quoted.push_back(0);
            quote = 0;
            continue;
        }
        if ((quote == 0 || !by_lines_) && word.text.size() > longest_) return step::too_long;
        if (!more) {
            ran_to_end_ = true;
            return step::word;
        }
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word.text += c;
                word.quoted.push_back(1);
            }
        } else if (is_quote(c)) {
            quote = c;
            before_quote = word.text.size();
        } else if (is_space(c)) {
            ran_to_end_ = false;
            return step::word;
        } else {
            word.text += c;
            word.quoted.push_back(0);
        }
        advance();
    }
}

bool holds_word(std::string_view text) {
    for (const char c : text)
        if (!is_space(c)) return true;
    return false;
}

std::string_view next_plain_word(std::string_view line, std::size_t& position) {
    while (position < line.size() && is_space(line[position])) ++position;
    const std::size_t start = position;
    while (position < line.size() && !is_space(line[position])) ++position;
    return line.substr(start, position - start);
}

void convert_runs(response_word& word, std::string (*convert)(std::string_view bytes)) {
    response_word converted;
    for (std::size_t begin = 0, end = 0; begin < word.text.size(); begin = end) {
        while (end < word.text.size() && word.quoted[end] == word.quoted[begin]) ++end;
        const auto run = convert(std::string_view(word.text).substr(begin, end - begin));
        converted.text += run;
        // The flags follow the converted length, so both members stay equally long: a quoted byte
        // that becomes two bytes gets two flags of 1.
        converted.quoted.insert(converted.quoted.end(), run.size(), word.quoted[begin]);
    }
    word.text.swap(converted.text);
    word.quoted.swap(converted.quoted);
}

}  // namespace tunepeek
