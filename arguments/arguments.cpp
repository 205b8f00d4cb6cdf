#include "arguments/arguments.hpp"

#include <algorithm>
#include <array>

#include "platform/folders.hpp"
#include "platform/input_file.hpp"
#include "arguments/patterns.hpp"
#include "report/memory.hpp"
#include "words/file_word.hpp"
#include "words/utf16.hpp"

namespace tunepeek {

argument_words::argument_words(int argc, char** argv, sink& err)
    : longest_word_(std::max(file_name_rules().longest_name, text_file_rules().longest_word)),
      response_rules_(text_file_rules()), argc_(argc), argv_(argv), err_(err) {
    // With no memory for the platform's text of its command line, the run
    // has no words, and says so.
    if (!with_memory([&] { take_platform_command_line(); })) {
        argc_ = 0;
        warn_no_memory_for(err_, std::string_view());
    }
}

// The command line as the platform hands it over: one text (MS-DOS) or its
// words by the platform's rules (Windows), in place of argv; elsewhere argv.
void argument_words::take_platform_command_line() {
    if (auto line = command_line_text()) {
        argc_ = 0;  // the text holds the words
        command_line_ = std::move(*line);
        word_source source;
        // No file: volume serial numbers and devices never reach all ones.
        source.identity = {~std::uint64_t{0}, ~std::uint64_t{0}};
        source.piece = command_line_;
        source.lines.emplace(longest_word_, response_rules_.names_hold_white_space, false);
        nested_.push_back(std::move(source));
    } else if (auto words = command_line_words()) {
        argc_ = 0;  // the platform's words take the place of argv
        platform_words_ = std::move(*words);
    }
}

// Copies `text` into `word`: false, with the text reported, when there is
// no memory for the copy.
bool argument_words::copied(std::string_view text, std::string& word) {
    if (with_memory([&] { word.assign(text); }, string_growth(word, text.size()))) return true;
    warn_no_memory_for(err_, text);
    return false;
}

bool argument_words::next(std::string& word) {
    line_or_words_ = false;
    for (;;) {
        if (next_match_ < matches_.size()) {
            if (next_match(word)) return true;
            continue;
        }
        if (!nested_.empty()) {
            if (!next_word_of(nested_.back())) {
                report_lost(nested_.back());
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
            if (copied(taken_.text, word)) return true;
            continue;
        }
        if (!next_argument(word)) return false;
        if (word.starts_with('@') && enter_response_file(word)) continue;
        if (!platform_words_.empty() && expand_argument(word)) continue;
        return true;
    }
}

// Copies the pattern's next name into `word`: false, with the name
// reported, when there is no memory for the copy.
bool argument_words::next_match(std::string& word) {
    const std::size_t index = next_match_++;
    const bool had_memory = with_memory(
        [&] {
            word.clear();
            matches_.append_to(index, word);
        },
        string_growth(word, matches_.length(index)));
    if (!had_memory) {
        // Room for the name where the list is reached only by copies (MS-DOS,
        // whose paths are shorter).
        std::array<char, 260> room;
        warn_no_memory_for(err_, matches_.view(index, room));
    }
    if (next_match_ == matches_.size()) matches_.clear();  // the memory back for what follows
    return had_memory;
}

bool argument_words::next_argument(std::string& word) {
    for (;;) {
        if (next_platform_word_ < platform_words_.size()) {
            word.swap(platform_words_[next_platform_word_++]);
            return true;
        }
        if (next_argument_ >= argc_) return false;
        if (copied(argv_[next_argument_++], word)) return true;
    }
}

// The platform's words are no shell's: their patterns are the program's to expand.
bool argument_words::expand_argument(const std::string& word) {
    if (!with_memory([&] {
            taken_.text.assign(word);
            taken_.quoted.assign(word.size(), 0);
        })) {
        warn_no_memory_for(err_, word);
        return true;  // the word is spent
    }
    return expand(taken_);
}

// Whether `word` is a pattern, by the platform's wildcards, that is replaced
// by the names it matches.
bool argument_words::expand(response_word& word) {
    if (!with_memory([&] { apply_platform_wildcards(word.text, word.quoted); })) {
        warn_no_memory_for(err_, word.text);
        return true;  // the word is spent
    }
    return is_pattern(word.pattern()) && take_matches(word);
}

std::int64_t argument_words::word_source::read_start() {
    std::size_t size = 0;
    std::int64_t count = 0;
    do {
        count = file->read({buffer.get() + size, text_file::read_size() - size});
        if (count > 0) size += static_cast<std::size_t>(count);
    } while (count > 0 && size < longest_mark);
    return count < 0 && size == 0 ? -1 : static_cast<std::int64_t>(size);
}

bool argument_words::word_source::next_piece() {
    if (!file || end != text_end::none || read_to_end) return false;
    if (file->descriptor_given_up() && !reopen()) {
        // Its rest is lost, and the word it cuts with it (next_word_of).
        return false;
    }
    // A read error ends the list as its end does.
    const auto count = file->read({buffer.get(), text_file::read_size()});
    response_text::piece next;
    if (count > 0) {
        next = text->decode({buffer.get(), static_cast<std::size_t>(count)});
    } else {
        next = text->finish();
        read_to_end = true;
    }
    piece = next.text;
    position = 0;
    end = next.end;
    return true;
}

bool argument_words::word_source::next_piece(std::string_view& rest) {
    if (position >= piece.size() && !next_piece()) return false;
    rest = piece.substr(position);
    position = piece.size();
    return true;
}

// Opens the file again, after it gave up its descriptor, where its reads
// had come to; where no descriptor is free, once more after one is freed.
bool argument_words::word_source::reopen() {
    lost = file->reopen(path);
    if (lost == text_file::reopening::no_descriptor && free_descriptor && *free_descriptor) {
        (*free_descriptor)();
        lost = file->reopen(path);
    }
    return lost == text_file::reopening::reopened;
}

// Opens the response file `path` into `file`: false when there was no
// memory to open it with (Windows asks for some for the name). Where no
// descriptor is free, once more after the lists being read give up theirs,
// and once more after the hook frees one.
bool argument_words::open_list(const std::string& path, std::optional<text_file>& file) {
    const auto open = [&] { return open_with_memory(file, [&] { return text_file::open(path); }); };
    const auto lacking = [&] { return !file && open_lacked_descriptor(); };
    if (!open()) return false;
    if (lacking() && give_up_lists() && !open()) return false;
    if (!lacking() || !free_descriptor_) return true;
    free_descriptor_();
    return open();
}

bool argument_words::give_up_lists() {
    bool freed = false;
    for (auto& source : nested_)
        if (source.file && source.file->give_up_descriptor()) freed = true;
    return freed;
}

// A list whose rest could not be read once it had given up its descriptor.
void argument_words::report_lost(const word_source& source) {
    if (source.lost == text_file::reopening::replaced)
        warn(err_, "response file replaced while it was read: ", outside{source.name});
    else if (source.lost == text_file::reopening::no_descriptor)
        warn(err_, "unable to open input file: ", outside{source.name});
}

// Takes the next word of `source` into its `word`: false at the end of the
// source, or where it proves to be no list of names. A line of a response
// file that the word rules would change is first taken whole where it names
// an entry (words/words.hpp).
bool argument_words::next_word_of(word_source& source) {
    using step = word_splitter::step;
    bool complete = false, too_long = false, half_a_character = false;
    const bool had_memory = with_memory([&] {
        for (;;) {
            const auto taken = source.lines->next(source, source.word);
            too_long = taken == step::too_long;
            half_a_character = taken == step::end && source.text && source.text->ended_in_half_a_character();
            if (taken == step::end || too_long) return;
            // A zero byte cuts the word or the line it stands in; so does
            // the end of a list whose rest is lost.
            const bool cut = source.lines->ran_to_end() &&
                             (source.end == text_end::zero_byte || source.lost != text_file::reopening::reopened);
            if (taken == step::whole_line) {
                if (!cut && rides_with_its_open(source, source.word)) {
                    line_or_words_ = true;
                    break;
                }
                if (!cut && names_entry(source, source.word)) break;
                source.lines->split_line();
                continue;
            }
            if (cut) return;
            read_unmarked_word(source, source.word);
            break;
        }
        complete = true;
    });
    if (!had_memory) warn_no_memory_for(err_, source.name);
    // The rest is not read: a file that holds such a word, or a zero byte,
    // can be of any size.
    if (too_long) {
        warn(err_, "word too long in response file: ", outside{source.name});
    } else if (had_memory && !complete && source.end == text_end::zero_byte) {
        warn(err_, "zero byte in response file: ", outside{source.name});
    } else if (half_a_character) {
        warn(err_, "UTF-16 response file ends in half a character: ", outside{source.name});
    }
    return had_memory && complete;
}

// A word of a list without a mark, as the platform's tools write such lists.
void argument_words::read_unmarked_word(const word_source& source, response_word& word) {
    if (source.text && source.text->encoding() == response_encoding::unmarked && response_rules_.read_unmarked_word != nullptr)
        response_rules_.read_unmarked_word(word, *this);
}

// Whether a word of a list names something, in the reading it is given:
// as a pattern, a match; else an entry.
bool argument_words::names_something(const response_word& word) {
    response_word pattern = word;
    apply_platform_wildcards(pattern.text, pattern.quoted);
    if (!is_pattern(pattern.pattern())) return kind_of(word.text) != entry_kind::missing;
    name_list names{name_list_storage};
    return add_matching_names(pattern.pattern(), names) && names.size() != 0;
}

// Whether a line is left to the open of its file, not looked up now: where
// names hold blanks, a line of plain names (no quote, no pattern, no "@"
// word, no option) read as it stands (UTF-8, or a list read byte for byte).
bool argument_words::rides_with_its_open(const word_source& source, const response_word& line) {
    if (!response_rules_.names_hold_white_space || line.text.find_first_of("\"'") != std::string::npos) return false;
    const bool read_as_it_stands = !source.text || source.text->encoding() != response_encoding::unmarked ||
                                   response_rules_.read_unmarked_word == nullptr || is_wtf8(line.text);
    if (!read_as_it_stands) return false;
    response_word unquoted{line.text, std::vector<std::uint8_t>(line.text.size(), 0)};
    apply_platform_wildcards(unquoted.text, unquoted.quoted);
    if (is_pattern(unquoted.pattern())) return false;
    std::size_t position = 0;
    for (auto word = next_plain_word(line.text, position); !word.empty(); word = next_plain_word(line.text, position))
        if (word.starts_with('@') || is_option(word)) return false;
    return true;
}

// Whether a line taken whole names an entry, in the reading of its list:
// it is then that name.
bool argument_words::names_entry(const word_source& source, response_word& line) {
    read_unmarked_word(source, line);
    return kind_of(line.text) != entry_kind::missing;
}

// Starts reading the response file that `word` names. False when it cannot
// be read: the word is then handed over as a file name.
bool argument_words::enter_response_file(const std::string& word) {
    if (word.size() == 1) return false;
    std::string path;
    if (!with_memory([&] { path.assign(word, 1); }, word.size())) {
        warn_no_memory_for(err_, word);
        return true;  // the word is spent
    }
    std::optional<text_file> file;
    if (!open_list(path, file)) {
        warn_no_memory_for(err_, word);
        return true;
    }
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
    const auto size = source.buffer ? source.read_start() : 0;
    if (size < 0) return false;
    const std::string_view first(source.buffer.get(), static_cast<std::size_t>(size));
    const auto mark = mark_of(first.substr(0, longest_mark));
    if (is_utf16(mark.encoding) && !response_rules_.reads_utf16) {
        warn(err_, "UTF-16 response file is not supported: ", outside{word});
        return true;
    }
    bool no_list = false;
    // The step takes a word's room, and the list of texts being read may double.
    const std::size_t most = step_memory + 2 * (nested_.size() + 1) * sizeof(word_source);
    if (!source.buffer || !with_memory([&] {
            source.lines.emplace(longest_word_, response_rules_.names_hold_white_space);
            source.text.emplace(mark.encoding, response_rules_.ctrl_z_ends);
            source.text->reserve(text_file::read_size());
            const auto piece = source.text->decode(first.substr(mark.length));
            source.piece = piece.text;
            source.end = piece.end;
            // No name holds a zero byte: a file that shows one at once is
            // no list, and none of its words is taken.
            no_list = piece.end == text_end::zero_byte;
            source.name = word;
            source.path = std::move(path);
            source.free_descriptor = &free_descriptor_;
            if (!no_list) nested_.push_back(std::move(source));
        }, most))
        warn_no_memory_for(err_, word);
    if (no_list) warn(err_, "zero byte in response file: ", outside{word});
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
    // The folders it goes through hold a path each while it goes deeper.
    const auto separators = file_name_rules().separators;
    const auto depth = static_cast<std::size_t>(std::count_if(
        pattern.text.begin(), pattern.text.end(), [&](char c) { return separators.find(c) != std::string_view::npos; }));
    const std::size_t most = step_memory + depth * (longest_word_ + 64);
    if (with_memory([&] { had_memory = add_matching_names(pattern.pattern(), matches_); }, most) && had_memory) {
        matches_.sort();
        return matches_.size() != 0;
    }
    matches_.clear();
    warn_no_memory_for(err_, pattern.text);
    return true;
}

}  // namespace tunepeek
