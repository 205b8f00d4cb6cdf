#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arguments/patterns.hpp"
#include "platform/text_file.hpp"
#include "report/memory.hpp"
#include "report/sink.hpp"
#include "words/response_text.hpp"
#include "words/name_list.hpp"
#include "words/words.hpp"

namespace tunepeek {

// The words that main handles, in order: the command line's words, with
// each "@file" word replaced by the words of that response file. Inside a
// response file (and a command line that the platform hands over as one
// text) an unquoted pattern is replaced by the names it matches and "@file"
// words nest; so are the patterns among the words that the platform makes
// of its command line by its own rules (Windows). Words are produced one at
// a time and response files are read in pieces of a fixed size, so a long
// list costs no more memory than a short one; only the names of one pattern
// are held at once, for sorting. A response file's text is what its mark
// says (words/response_text.hpp) and ends at a zero byte, or at Ctrl-Z where
// the platform says so. Problems are reported to `err`.
class argument_words {
public:
    argument_words(int argc, char** argv, sink& err);
    // The next word; false when there is none left.
    bool next(std::string& word);
    // Whether the command line holds a word, before any is taken (a
    // response file or pattern may still give none).
    bool holds_word() const { return argc_ > 1 || tunepeek::holds_word(command_line_); }

private:
    // A text being taken apart: a response file, or the command line.
    struct word_source final : text_source {
        std::optional<text_file> file;  // none for the command line
        std::string name;               // the "@file" word, for diagnostics
        file_identity identity;
        plain_block<char> buffer;        // text_file::read_size() bytes, for a file
        std::optional<response_text> text;   // for a file: its bytes as text
        std::string_view piece;          // of the text
        std::size_t position = 0;
        text_end end = text_end::none;   // what ended the text, once it is found
        bool read_to_end = false;
        word_splitter splitter;                         // for the command line
        std::optional<response_file_splitter> lines;    // for a file
        response_word word;

        // Reads the file's first bytes into `buffer`, the mark whole however
        // few bytes a pipe gives at once: their count, -1 on an error.
        std::int64_t read_start();
        // Takes the next piece of the file's text: false when none is left.
        bool next_piece();
        // The rest of the piece, else the next one, to `lines`.
        bool next_piece(std::string_view& rest) override;
    };
    bool copied(std::string_view text, std::string& word);
    // The next word of argv or of the platform's words; false when none is
    // left. A word that cannot be copied is reported and passed over.
    bool next_argument(std::string& word);
    bool expand_argument(const std::string& word);
    bool expand(response_word& word);
    bool next_word_of(word_source& source);
    bool next_listed_word(word_source& source);
    bool names_entry(const word_source& source, response_word& line);
    void read_unmarked_word(const word_source& source, response_word& word);
    bool take_second_reading();
    bool enter_response_file(const std::string& word);
    bool take_matches(const response_word& pattern);

    // A word in a response file longer than any name that the file system
    // takes: the file is no list of names.
    std::size_t longest_word_;
    response_file_rules response_rules_;
    int argc_;
    char** argv_;
    int next_argument_ = 1;
    std::vector<std::string> platform_words_;  // where the program splits the command line by the platform's rules
    std::size_t next_platform_word_ = 0;
    sink& err_;
    std::string command_line_;
    std::vector<word_source> nested_;    // the texts being read, outermost first
    name_list matches_{name_list_storage};    // names of the pattern being handed out
    response_word taken_;                // the word last taken from a text
    // Its second reading, where its list has two (Windows: OEM, ANSI).
    response_word second_reading_;
    bool has_second_reading_ = false;
    std::size_t next_match_ = 0;
};

}  // namespace tunepeek
