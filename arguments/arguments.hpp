#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
class argument_words final : private naming_check {
public:
    argument_words(int argc, char** argv, sink& err);
    // The next word; false when there is none left.
    bool next(std::string& word);
    // Whether the command line holds a word, before any is taken (a
    // response file or pattern may still give none).
    bool holds_word() const { return argc_ > 1 || tunepeek::holds_word(command_line_); }
    // Whether the word next() gave last is a whole line of a response file
    // that was not looked up: its words are plain names (no quote, pattern,
    // "@" word or option), to be listed in its place where it names nothing,
    // so that on slow storage the look-up rides with the file's own open.
    bool last_is_line_or_words() const { return line_or_words_; }
    // Gives up the descriptors that the response files being read hold,
    // those that are regular files, each opened again for its next piece:
    // true when it freed any. For the open of a file that found none free.
    bool give_up_lists();
    // What frees a descriptor when a list that gave up its own finds none
    // to be opened again with (reading ahead: the workers held).
    void when_no_descriptor_for_list(std::function<void()> free_one) { free_descriptor_ = std::move(free_one); }

private:
    // A text being taken apart: a response file, or the command line.
    struct word_source final : text_source {
        std::optional<text_file> file;  // none for the command line
        std::string name;               // the "@file" word, for diagnostics
        std::string path;               // the file's name, to open it again by
        const std::function<void()>* free_descriptor = nullptr;
        // Why the rest of the file could not be read after it gave up its
        // descriptor (text_file::reopening); reopened while it can be.
        text_file::reopening lost = text_file::reopening::reopened;
        file_identity identity;
        plain_block<char> buffer;        // text_file::read_size() bytes, for a file
        std::optional<response_text> text;   // for a file: its bytes as text
        std::string_view piece;          // of the text
        std::size_t position = 0;
        text_end end = text_end::none;   // what ended the text, once it is found
        bool read_to_end = false;
        std::optional<word_splitter> lines;  // a file's by its lines, a command line's not
        response_word word;

        // Reads the file's first bytes into `buffer`, the mark whole however
        // few bytes a pipe gives at once: their count, -1 on an error.
        std::int64_t read_start();
        // Takes the next piece of the file's text: false when none is left.
        bool next_piece();
        bool reopen();
        // The rest of the piece, else the next one, to `lines`.
        bool next_piece(std::string_view& rest) override;
    };
    void take_platform_command_line();
    bool copied(std::string_view text, std::string& word);
    bool next_match(std::string& word);
    void report_lost(const word_source& source);
    // The next word of argv or of the platform's words; false when none is
    // left. A word that cannot be copied is reported and passed over.
    bool next_argument(std::string& word);
    bool expand_argument(const std::string& word);
    bool expand(response_word& word);
    bool next_word_of(word_source& source);
    bool names_entry(const word_source& source, response_word& line);
    bool rides_with_its_open(const word_source& source, const response_word& line);
    void read_unmarked_word(const word_source& source, response_word& word);
    bool names_something(const response_word& word) override;
    bool enter_response_file(const std::string& word);
    bool open_list(const std::string& path, std::optional<text_file>& file);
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
    bool line_or_words_ = false;         // the word given last is such a line (last_is_line_or_words)
    std::size_t next_match_ = 0;
    std::function<void()> free_descriptor_;
};

}  // namespace tunepeek
