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
#include "read_ahead/read_ahead.hpp"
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
#ifdef TUNEPEEK_READ_AHEAD
    // Writes an entry made ahead as listing it here would have: its steps,
    // synced where its listing synced.
    void replay(const entry_record& record);
#endif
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
// Obtains what the calling thread needs to make entries, so that what a
// worker holds is held from its start, whatever it lists later; false
// without the memory for it.
bool prepare_to_make_entries();
// Gives back what prepare_to_make_entries took for this thread.
void finish_making_entries();
// Makes the entry of `word` into its record, on the calling thread (a
// worker), from `file` (null when it cannot be opened), for streams like
// those of `like`.
void make_entry(listed_word& word, byte_source* file, const console& like);

// Lists the files as list_one_by_one does, the same bytes on both streams
// in the same order, while workers make the entries ahead (read_ahead);
// `requests_wait` when the files listed before were seen to wait. False
// when it could not start: nothing was taken from `next_word` then.
template <typename Words, typename Opener>
bool list_ahead(listing& list, read_ahead::shape how, Words&& next_word, Opener open, bool requests_wait = false) {
    // Which entries are made as after -v is known as the words are taken, in order.
    const auto words = [&next_word, verbose = list.verbose](listed_word& into) mutable {
        if (!next_word(into.word, into.notes)) return false;
        into.verbose = verbose;
        verbose = verbose || is_option(into.word);
        return true;
    };
    const auto make = [&open, &list](listed_word& word, request_watch& watch) {
        word.record.clear();
        if (is_option(word.word)) return;
        auto file = watch([&] { return open(word.word); });
        if (watch.short_of_resources) {
            word.record.complete = false;
        } else if (!file) {
            make_entry(word, nullptr, list.streams);
        } else {
            watched_file watched(*file, watch);
            make_entry(word, &watched, list.streams);
        }
    };
    read_ahead ahead(how, words, make, prepare_to_make_entries, finish_making_entries);
    if (!ahead.start(requests_wait)) return false;
    list.streams.workers = &ahead;
    // What has no record is listed here as one by one lists it; an open
    // short of a resource is tried again once the workers hold none.
    const auto open_here = [&ahead, &open](const std::string& name) {
        request_watch watch;
        auto file = watch([&] { return open(name); });
        if (!watch.short_of_resources) return file;
        ahead.hold_workers();
        return open(name);
    };
    while (const listed_word* next = ahead.next()) {
        list.notes(next->notes);
        if (is_option(next->word)) {
            list.entry(next->word, nullptr);
        } else if (next->record.complete) {
            list.replay(next->record);
        } else {
            auto file = open_here(next->word);
            list.entry(next->word, file ? &*file : nullptr);
        }
    }
    list.notes(ahead.closing_notes());
    list.streams.workers = nullptr;
    return true;
}
#endif

}  // namespace tunepeek
