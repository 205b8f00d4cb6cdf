#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "arguments/arguments.hpp"
#include "report/sink.hpp"
#include "words/file_word.hpp"

namespace tunepeek {

// The files to list, in order, from the argument words: each option is
// taken where it stands and sets `verbose` for the files after it; each
// file comes with the words' diagnostics given since the file before it,
// so that they can wait with their file while entries are made ahead.
class file_words {
public:
    // The words' diagnostics are masked as `err` is, and go to `overflow`
    // at once where there is no memory to hold them.
    file_words(int argc, char** argv, const sink& err, spill_target& overflow);
    file_words(const file_words&) = delete;
    file_words& operator=(const file_words&) = delete;

    // Whether the command line holds a word, before the first is taken.
    bool holds_word() const { return source_.holds_word(); }
    // The response files' descriptors, for a file's open that found none
    // free (argument_words::give_up_lists, when_no_descriptor_for_list).
    bool give_up_lists() { return source_.give_up_lists(); }
    void when_no_descriptor_for_list(std::function<void()> free_one) {
        source_.when_no_descriptor_for_list(std::move(free_one));
    }
    // Takes the first word, an option or a file; the diagnostics given
    // before it go to `err` at once. False when the command line holds no
    // word: a run of options alone has words, and lists nothing.
    bool take_first(sink& err);
    // The next file into `into`, with its notes; false at the end, with
    // the diagnostics given after the last file in `into.notes`.
    bool next(file_word& into);

private:
    sink notes_;
    argument_words source_;
    // The first word waits apart, so that taking it costs no memory before
    // the frame buffer is had (a short word lives inside its string).
    std::optional<std::string> first_file_;
    bool first_is_line_or_words_ = false;
    std::string word_;  // the word being taken; its room serves the next
    bool verbose_ = false;
};

}  // namespace tunepeek
