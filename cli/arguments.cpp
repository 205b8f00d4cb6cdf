/*
 * Hands out one word per call from three sources, the innermost first: names left from a pattern,
 * then the response file on top of the stack, then the command line. Each pass of the loop either
 * returns a word or changes a source and starts again, so a nested file is used up before its
 * outer file resumes at its saved position.
 */
#include "cli/arguments.hpp"

#include <algorithm>

#include "cli/words.hpp"

// How the words are taken apart is the same everywhere; reading response
// files and matching patterns is the platform's (posix_arguments.cpp,
// windows_arguments.cpp).

namespace tunepeek {

bool argument_words::next(std::string& word) {
    for (;;) {
        // Matches go out untested, so a matched name such as "@x" is not taken for a response
        // file.
        if (next_match_ < matches_.size()) {
            word = std::move(matches_[next_match_++]);
            return true;
        }
        if (!nested_.empty()) {
            auto& file = nested_.back();
            response_word next;
            if (!next_response_word(file.text, file.position, next)) {
                nested_.pop_back();
                continue;
            }
            if (!next.quoted && next.text.starts_with('@') && enter_response_file(next.text)) continue;
            if (!next.quoted && is_pattern(next.text)) {
                expand_pattern(next.text);
                continue;
            }
            word = std::move(next.text);
            return true;
        }
        if (next_argument_ >= argc_) return false;
        word = argv_[next_argument_++];
        if (word.starts_with('@') && enter_response_file(word)) continue;
        return true;
    }
}

bool argument_words::names_itself(const response_file& file, const std::string& word) {
    // Only files still being read count, so naming one file twice in succession is allowed.
    const bool nested = std::any_of(nested_.begin(), nested_.end(), [&](const response_file& f) {
        return f.device == file.device && f.inode == file.inode;
    });
    if (nested) {
        warn(terminal_.err, "response file names itself: ", outside{word});
        terminal_.sync();
    }
    return nested;
}

void argument_words::expand_pattern(const std::string& pattern) {
    matches_.clear();
    next_match_ = 0;
    if (pattern.find('\0') == std::string::npos) add_matching_names(pattern, matches_);
    // Byte by byte, whatever the locale's collation.
    std::sort(matches_.begin(), matches_.end());
    // A pattern without matches stands for itself, so the caller still gets a word.
    if (matches_.empty()) matches_.push_back(pattern);
}

}  // namespace tunepeek
