#include "words/arguments.hpp"

#include <algorithm>

#include "words/patterns.hpp"
#include "words/words.hpp"

namespace tunepeek {

argument_words::argument_words(int argc, char** argv, sink& err) : argc_(argc), argv_(argv), err_(err) {
    if (auto line = command_line_text()) {
        argc_ = 0;  // the text holds the words
        // No file: volume serial numbers and devices never reach all ones.
        nested_.push_back({std::move(*line), 0, {~std::uint64_t{0}, ~std::uint64_t{0}}});
    }
}

bool argument_words::next(std::string& word) {
    for (;;) {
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

// Starts reading the response file that `word` names. False when it cannot
// be read: the word is then handed over as a file name.
bool argument_words::enter_response_file(const std::string& word) {
    const std::string path = word.substr(1);
    if (path.empty()) return false;
    auto file = text_file::open(path);
    if (!file) return false;
    const auto identity = file->identity();
    if (std::any_of(nested_.begin(), nested_.end(), [&](const response_text& t) { return t.identity == identity; })) {
        warn(err_, "response file names itself: ", outside{word});
        return true;  // the word is spent
    }
    response_text response{{}, 0, identity};
    // Room for the whole file at once: growing by doubling would hold up to twice its size.
    response.text.reserve(static_cast<std::size_t>(file->size()));
    std::vector<char> block(text_file::read_size());
    for (;;) {
        const auto count = file->read(block);
        if (count < 0) return false;
        if (count == 0) break;
        response.text.append(block.data(), static_cast<std::size_t>(count));
    }
    nested_.push_back(std::move(response));
    return true;
}

void argument_words::expand_pattern(const std::string& pattern) {
    matches_.clear();
    next_match_ = 0;
    if (pattern.find('\0') == std::string::npos) add_matching_names(pattern, matches_);
    // Byte by byte, whatever the locale's collation.
    std::sort(matches_.begin(), matches_.end());
    if (matches_.empty()) matches_.push_back(pattern);
}

}  // namespace tunepeek
