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

// Where a response file's text comes from: piece after piece.
class text_source {
public:
    // The next piece of the text (valid until the next call): false when
    // none is left.
    virtual bool next_piece(std::string_view& piece) = 0;

protected:
    ~text_source() = default;
};

// Takes a text apart into words, as it arrives in pieces of any size.
// Words are separated by white space; double or single quotes group text,
// white space included, and are removed. By the start-up's rules (a command
// line that the platform hands over as one text, MS-DOS's) a quote left
// open runs to the end. A response file is taken apart as people's tools
// write lists (ls, find, dir /b, Notepad): by those rules, but line by line.
// - A quote pairs only with the next quote of its kind on its line; one
//   without a partner there is an ordinary character of its word, so that
//   an apostrophe in one name (Don't.mp3) swallows no line after it. (A
//   partner further off than the longest word would enclose a word too
//   long to be a name: such a quote is ordinary too.)
// - A line that the word rules would change (white space between its first
//   and last byte, or a quote) and that is not one quoted word from its
//   first byte to its last ("name", 'name') is offered whole first, without
//   its line end: where it names an entry, it is that one name.
// The text comes in pieces of any size; a line is held while it is taken
// apart, a long one up to the longest word.
class word_splitter {
public:
    // No word is longer than `longest_word` (a longer one ends the text as
    // too long), so no longer line is offered whole.
    // Where names hold no white space (MS-DOS, whose calls take a name up to
    // its first blank), only a line with a quote is offered whole. Not
    // `by_lines`: the start-up's rules, no line offered, no quote ordinary.
    word_splitter(std::size_t longest_word, bool names_hold_white_space, bool by_lines = true)
        : longest_(longest_word), names_hold_white_space_(names_hold_white_space), by_lines_(by_lines) {}

    enum class step {
        word,        // `word` holds the next word
        whole_line,  // `word` holds a line, every byte quoted: it is that name,
                     // or, after split_line(), its words follow
        too_long,    // a word longer than the longest: the rest is not read
        end,         // the text holds no word more
    };
    step next(text_source& text, response_word& word);
    void split_line() { held_at_ = 0; }
    // Whether the last word or line ran to the end of the text, with no
    // white space after it (a zero byte that ends a text cuts it).
    bool ran_to_end() const { return ran_to_end_; }
    // How many bytes of the text given so far are not taken yet.
    std::size_t untaken() const { return held_.size() - held_at_ + piece_.size(); }

private:
    bool piece_left(text_source& text);
    bool peek(text_source& text, char& c);
    void advance();
    bool offer_line(text_source& text, response_word& word);

    std::size_t longest_;
    bool names_hold_white_space_;
    bool by_lines_;
    std::string_view piece_;
    bool text_done_ = false;
    // Bytes to take before the rest of the piece: the line being taken
    // apart, or what followed a quote that found no partner.
    std::string held_;
    std::size_t held_at_ = 0;
    bool at_line_start_ = true;
    bool ran_to_end_ = false;
};

// Whether `text` holds a word: anything but white space.
bool holds_word(std::string_view text);

// The next word of a line without quotes, from `position` on: its bytes
// between white space, as the word rules take them apart; empty when no
// word is left.
std::string_view next_plain_word(std::string_view line, std::size_t& position);

// Converts `word` by `convert`, each run of quoted or unquoted bytes apart,
// so that the quotes still mark what they enclosed: a quote is never part of
// another character, not even in a double-byte code page.
void convert_runs(response_word& word, std::string (*convert)(std::string_view bytes));

}  // namespace tunepeek
