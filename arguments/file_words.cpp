#include "arguments/file_words.hpp"

#include <utility>

namespace tunepeek {

// The notes are ready before the source is made: it reports the platform's
// command line that finds no memory as it is made.
file_words::file_words(int argc, char** argv, const sink& err, spill_target& overflow)
    : notes_{{}, err.to_terminal, err.charset, &overflow}, source_(argc, argv, notes_) {}

bool file_words::take_first(sink& err) {
    const bool any = source_.next(word_);
    append(err, notes_.text);
    notes_.text.clear();
    if (!any) return false;
    if (is_option(word_)) {
        verbose_ = true;
    } else {
        first_file_ = std::move(word_);
        first_is_line_or_words_ = source_.last_is_line_or_words();
    }
    return true;
}

bool file_words::next(file_word& into) {
    if (first_file_) {
        into.name.swap(*first_file_);
        first_file_.reset();
        into.or_its_words = first_is_line_or_words_;
        into.notes.clear();
        into.verbose = verbose_;
        return true;
    }
    for (;;) {
        const bool any = source_.next(word_);
        if (any && is_option(word_)) {
            // Its diagnostics wait for the next file.
            verbose_ = true;
            continue;
        }
        // Swapped, not moved: each string keeps its room for the next word.
        into.notes.swap(notes_.text);
        notes_.text.clear();
        if (!any) return false;
        into.name.swap(word_);
        into.verbose = verbose_;
        into.or_its_words = source_.last_is_line_or_words();
        return true;
    }
}

}  // namespace tunepeek
