#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cli/console.hpp"
#include "cli/list_file.hpp"
#include "mpeg/stream.hpp"
#include "arguments/arguments.hpp"
#include "platform/byte_source.hpp"
#include "report/memory.hpp"
#ifdef TUNEPEEK_READ_AHEAD
#include "cli/file_reads.hpp"
#include "cli/read_ahead.hpp"
#endif

namespace tunepeek {

// Only these two bytes are the option; -V, -vv or a lone "-" name files.
inline bool is_option(const std::string& word) { return word == "-v"; }

// What lives from the first file to the last. The entries go to the streams
// in command-line order, all from one thread.
struct listing {
    console& streams;
    std::span<std::byte, frame_buffer_size> frame;
    bool verbose = false;
    run_totals totals{};

    // The argument words' diagnostics, where they stand among the entries.
    void notes(const std::string& text);
    // The entry of the file that `word` names, or `word` the option; `file`
    // is null when the word names no file that can be opened. Every path
    // that lists (one by one, reading ahead, the tests) ends here.
    void entry(const std::string& word, byte_source* file);
};

// The argument words, each with the diagnostics given before it, which
// wait with their word until the entries before it are written: reading
// ahead takes words before they are listed.
class word_queue {
public:
    // The words' diagnostics go to standard error, at once where there is
    // no memory to hold them.
    word_queue(int argc, char** argv, console& streams);
    // Whether the command line holds a word, before the first is taken.
    bool holds_word() const { return source_.holds_word(); }
    // Takes the first word; the diagnostics given before it go to `err`
    // at once. False when the command line holds no word.
    bool take_first(sink& err);
    // Takes one more word from the source; false at its end.
    bool take();
    // The next word to list, with its diagnostics; false at the end, with
    // the diagnostics given after the last word.
    bool next(std::string& word, std::string& notes);
    std::size_t waiting() const { return pending_.size() - first_pending_ + (first_word_ ? 1 : 0); }
    bool ended() const { return ended_; }

private:
    sink notes_;
    argument_words source_;
    // A vector, not a deque: a deque takes memory before the first word, and
    // with no memory to spare the usage text must still be printed.
    std::vector<std::pair<std::string, std::string>> pending_;
    // The first word waits apart, so that taking it costs no memory before
    // the frame buffer is had (a short word lives inside its string).
    std::optional<std::string> first_word_;
    std::size_t first_pending_ = 0;
    std::string closing_notes_;
    bool ended_ = false;
};

// The frame buffer, had once for the run; the one fatal error when it
// cannot be. Where memory is scarce (buffers_before_words: MS-DOS), it and
// standard output's buffer are had before the first word is taken when
// the command line holds one, so that no pattern or response file can
// take their room; a run whose words all vanish gives them back.
class run_buffers {
public:
    run_buffers(console& streams, const word_queue& words);
    // Had now if not yet.
    std::span<std::byte, frame_buffer_size> frame();
    void release();

private:
    console& streams_;
    plain_block<std::byte> frame_;
};

// Lists the entries of every word in `words`, one by one or reading ahead,
// as the run's size and the machine make worth it; the same bytes either way.
void list_words(listing& list, word_queue& words);

// Lists the files one after another: each is opened, listed and closed
// before the next word is taken. `next_word(word, notes)` gives the next
// word and the argument words' diagnostics given before it; false at the
// end, with the diagnostics given after the last word. `open(name)` gives
// something that tests false when the file cannot be opened, and its
// byte_source otherwise. Stops early, giving true, when `enough()` does
// after an entry; the words after it are left in the source.
template <typename Words, typename Opener, typename Enough>
bool list_one_by_one(listing& list, Words&& next_word, Opener open, Enough enough) {
    std::string word, notes;
    while (next_word(word, notes)) {
        list.notes(notes);
        if (is_option(word)) {
            list.entry(word, nullptr);
            continue;
        }
        {
            auto file = open(word);
            list.entry(word, file ? &*file : nullptr);
        }
        if (enough()) return true;
    }
    list.notes(notes);
    return false;
}

template <typename Words, typename Opener>
void list_one_by_one(listing& list, Words&& next_word, Opener open) {
    list_one_by_one(list, next_word, open, [] { return false; });
}

#ifdef TUNEPEEK_READ_AHEAD
// Lists the files as list_one_by_one does, from the same bytes, while
// workers read the files ahead (read_ahead). False when it could not start:
// nothing was taken from `next_word` then.
template <typename Opener>
bool list_ahead(listing& list, read_ahead::shape how, const read_ahead::word_source& next_word, Opener open) {
    const auto gather = [open](const std::string& word, file_reads& reads) {
        reads.opened = false;
        reads.complete = true;
        if (is_option(word)) return;
        auto file = open(word);
        if (file) gather_reads(*file, reads);
    };
    read_ahead ahead(how, next_word, gather, prepare_to_gather);
    if (!ahead.start()) return false;
    while (const listed_word* next = ahead.next()) {
        list.notes(next->notes);
        if (!next->reads.complete) {
            auto file = open(next->word);
            list.entry(next->word, file ? &*file : nullptr);
            continue;
        }
        gathered_file file(next->reads);
        list.entry(next->word, next->reads.opened ? &file : nullptr);
    }
    list.notes(ahead.closing_notes());
    return true;
}
#endif

}  // namespace tunepeek
