#include "arguments/arguments.hpp"

#include <algorithm>

#include "platform/folders.hpp"
#include "report/memory.hpp"
#include "arguments/patterns.hpp"

namespace tunepeek {

argument_words::argument_words(int argc, char** argv, sink& err)
    : longest_word_(file_name_rules().longest_name), argc_(argc), argv_(argv), err_(err) {
    if (auto line = command_line_text()) {
        argc_ = 0;  // the text holds the words
        command_line_ = std::move(*line);
        word_source source;
        // No file: volume serial numbers and devices never reach all ones.
        source.identity = {~std::uint64_t{0}, ~std::uint64_t{0}};
        source.piece = command_line_;
        nested_.push_back(std::move(source));
    } else if (auto words = command_line_words()) {
        argc_ = 0;  // the platform's words take the place of argv
        platform_words_ = std::move(*words);
    }
}

bool argument_words::next(std::string& word) {
    for (;;) {
        if (next_match_ < matches_.size()) {
            word = matches_[next_match_++];
            if (next_match_ == matches_.size()) matches_.clear();  // the memory back for what follows
            return true;
        }
        if (!nested_.empty()) {
            if (!next_word_of(nested_.back())) {
                nested_.pop_back();
                continue;
            }
            // Taken out of its source: a response file it names is read in
            // its place. Swapped, and the text copied, so that both keep
            // their room: a word of a long list then costs no growing.
            taken_.text.swap(nested_.back().word.text);
            taken_.quoted.swap(nested_.back().word.quoted);
            if (taken_.pattern().unquoted(0, '@') && enter_response_file(taken_.text)) continue;
            if (expand(taken_)) continue;
            word.assign(taken_.text);
            return true;
        }
        if (!next_argument(word)) return false;
        if (word.starts_with('@') && enter_response_file(word)) continue;
        if (!platform_words_.empty() && expand_argument(word)) continue;
        return true;
    }
}

bool argument_words::next_argument(std::string& word) {
    if (next_platform_word_ < platform_words_.size()) {
        word.swap(platform_words_[next_platform_word_++]);
        return true;
    }
    if (next_argument_ >= argc_) return false;
    word = argv_[next_argument_++];
    return true;
}

// The platform's words are no shell's: their patterns are the program's to expand.
bool argument_words::expand_argument(const std::string& word) {
    taken_.text.assign(word);
    taken_.quoted.assign(word.size(), 0);
    return expand(taken_);
}

// Whether `word` is a pattern, by the platform's wildcards, that is replaced
// by the names it matches.
bool argument_words::expand(response_word& word) {
    apply_platform_wildcards(word.text, word.quoted);
    return is_pattern(word.pattern()) && take_matches(word);
}

std::int64_t argument_words::word_source::read_piece() {
    if (!file) return 0;
    const auto count = file->read({buffer.get(), text_file::read_size()});
    if (count > 0) {
        piece = {buffer.get(), static_cast<std::size_t>(count)};
        position = 0;
    }
    return count;
}

// Takes the next word of `source` into its `word`: false at the end of the
// source, or where it proves to be no list of names.
bool argument_words::next_word_of(word_source& source) {
    bool complete = false, too_long = false;
    const bool had_memory = with_memory([&] {
        while (!source.splitter.next(source.piece, source.position, source.word)) {
            too_long = source.word.text.size() > longest_word_;
            if (too_long) return;
            // A read error ends the list as its end does.
            if (source.read_piece() <= 0) {
                complete = source.splitter.finish();
                return;
            }
        }
        too_long = source.word.text.size() > longest_word_;
        complete = !too_long;
    });
    if (!had_memory) warn(err_, "not enough memory for: ", outside{source.name});
    // The rest is not read: a file that holds such a word (a sparse file,
    // a recording named by mistake) can be of any size.
    if (too_long) warn(err_, "word too long in response file: ", outside{source.name});
    return had_memory && complete;
}

// Starts reading the response file that `word` names. False when it cannot
// be read: the word is then handed over as a file name.
bool argument_words::enter_response_file(const std::string& word) {
    const std::string path = word.substr(1);
    if (path.empty()) return false;
    auto file = text_file::open(path);
    if (!file) return false;
    const auto identity = file->identity();
    if (std::any_of(nested_.begin(), nested_.end(), [&](const word_source& s) { return s.identity == identity; })) {
        warn(err_, "response file names itself: ", outside{word});
        return true;  // the word is spent
    }
    word_source source;
    source.file.emplace(std::move(*file));
    source.identity = identity;
    source.buffer = allocate_block<char>(text_file::read_size());
    if (source.buffer && source.read_piece() < 0) return false;
    if (!source.buffer || !with_memory([&] {
            source.name = word;
            nested_.push_back(std::move(source));
        }))
        warn(err_, "not enough memory for: ", outside{word});
    return true;
}

// Takes the names that `pattern` matches, sorted, to hand out next; false
// when it matches none, and so is a name itself. Where they cannot all be
// had, the pattern is reported and none is handed out.
bool argument_words::take_matches(const response_word& pattern) {
    if (pattern.text.find('\0') != std::string::npos) return false;
    matches_.clear();
    next_match_ = 0;
    bool had_memory = false;
    if (with_memory([&] { had_memory = add_matching_names(pattern.pattern(), matches_); }) && had_memory) {
        matches_.sort();
        return matches_.size() != 0;
    }
    matches_.clear();
    warn(err_, "not enough memory for: ", outside{pattern.text});
    return true;
}

}  // namespace tunepeek
