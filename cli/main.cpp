#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "cli/console.hpp"
#include "cli/listing.hpp"
#include "cli/usage.hpp"
#include "mpeg/stream.hpp"
#include "platform/input_file.hpp"
#include "platform/streams.hpp"
#include "platform/threads.hpp"
#include "report/memory.hpp"
#include "words/arguments.hpp"

using namespace tunepeek;

namespace {

#ifdef TUNEPEEK_READ_AHEAD
#ifdef TUNEPEEK_ALWAYS_READ_AHEAD
// The tests' build: every run reads ahead, through a window so small that
// it wraps, fills and waits, and few workers.
constexpr std::size_t handful = 0;
read_ahead::shape read_ahead_shape() { return {3, 3, 2, 2, false}; }
#else
// Up to this many files are listed one by one: starting threads would cost
// more than reading ahead saves.
constexpr std::size_t handful = 8;
read_ahead::shape read_ahead_shape() { return read_ahead::for_this_machine(); }
#endif
#endif

}  // namespace

int main(int argc, char** argv) {
    constexpr int standard_output = 1, standard_error = 2;
    console streams(standard_output, standard_error, is_terminal(standard_output), is_terminal(standard_error));
    // The argument words' diagnostics, held apart so that they can wait,
    // with the word they precede, until the entries before it are written.
    sink word_notes;
    word_notes.to_terminal = streams.err.to_terminal;
    word_notes.charset = streams.err.charset;
    argument_words words(argc, argv, word_notes);
    std::string first_word;
    const bool any_word = words.next(first_word);
    streams.err.text += word_notes.text;
    word_notes.text.clear();
    streams.sync();
    if (!any_word) {
        streams.write_out_now(usage_text);
        return EXIT_SUCCESS;
    }

    // Not new, nothrow or not: a refused block must reach the one fatal
    // diagnostic, not end the run with an uncaught exception.
    const auto frame_buffer = allocate_block<std::byte>(frame_buffer_size);
    if (!frame_buffer) streams.fatal("fatal error, no memory for frame buffer");
    listing list{streams, std::span<std::byte, frame_buffer_size>(frame_buffer.get(), frame_buffer_size)};

    // The words taken but not yet listed, and the notes after the last word.
    std::deque<std::pair<std::string, std::string>> pending;
    pending.emplace_back(std::move(first_word), std::string());
    bool words_ended = false;
    std::string closing_notes;
    const auto take_word = [&] {
        std::string word;
        words_ended = !words.next(word);
        if (words_ended)
            closing_notes = std::move(word_notes.text);
        else
            pending.emplace_back(std::move(word), std::move(word_notes.text));
        word_notes.text.clear();
        return !words_ended;
    };
    const auto next_word = [&](std::string& word, std::string& notes) {
        if (pending.empty() && (words_ended || !take_word())) {
            notes = std::move(closing_notes);
            closing_notes.clear();
            return false;
        }
        word = std::move(pending.front().first);
        notes = std::move(pending.front().second);
        pending.pop_front();
        return true;
    };

    const auto open = [](const std::string& name) { return input_file::open(name); };
    bool listed = false;
#ifdef TUNEPEEK_READ_AHEAD
    while (pending.size() <= handful && take_word()) {
    }
    const auto how = read_ahead_shape();
    if (!words_ended && how.one_by_one_while_cached) {
        // Checked every few files, so that the check costs next to nothing.
        auto device_reads = device_reads_of_this_thread();
        std::size_t files = 0;
        const auto reads_wait_on_device = [&] {
            if (++files % 16 != 0) return false;
            const auto before = std::exchange(device_reads, device_reads_of_this_thread());
            return device_reads != before;
        };
        listed = !list_one_by_one(list, next_word, open, reads_wait_on_device);
    }
    if (!words_ended && !listed) listed = list_ahead(list, how, next_word, open);
#endif
    if (!listed) list_one_by_one(list, next_word, open);

    if (list.totals.files > 1) report_totals(streams.out, list.totals);
    streams.flush();
    return EXIT_SUCCESS;
}
