#include "cli/listing.hpp"

#include "platform/input_file.hpp"
#include "platform/memory.hpp"
#include "platform/threads.hpp"
#include "report/memory.hpp"

namespace tunepeek {

void listing::notes(const std::string& text) {
    if (text.empty()) return;
    append(streams.err, text);
    streams.sync();
}

void listing::entry(const std::string& word, byte_source* file) {
    if (is_option(word)) {
        verbose = true;
        return;
    }
    if (!file) {
        warn(streams.err, "unable to open input file: ", outside{word});
        streams.sync();
        return;
    }
    list_file(*file, word, verbose, frame, totals, streams);
}

word_queue::word_queue(int argc, char** argv, console& streams) : source_(argc, argv, notes_) {
    notes_.to_terminal = streams.err.to_terminal;
    notes_.charset = streams.err.charset;
    notes_.overflow = &streams;
}

bool word_queue::take_first(sink& err) {
    std::string word;
    const bool any = source_.next(word);
    append(err, notes_.text);
    notes_.text.clear();
    if (!any) {
        ended_ = true;
        return false;
    }
    first_word_ = std::move(word);
    return true;
}

bool word_queue::take() {
    if (ended_) return false;
    std::pair<std::string, std::string> taken;
    ended_ = !source_.next(taken.first);
    taken.second = std::move(notes_.text);
    notes_.text.clear();
    if (ended_) {
        closing_notes_ = std::move(taken.second);
        return false;
    }
    // Not held, the word is reported among the diagnostics due before the next.
    if (!with_memory([&] { pending_.push_back(std::move(taken)); })) {
        notes_.text = std::move(taken.second);
        warn(notes_, "not enough memory for: ", outside{taken.first});
    }
    return true;
}

bool word_queue::next(std::string& word, std::string& notes) {
    if (first_word_) {
        word = std::move(*first_word_);
        first_word_.reset();
        notes.clear();
        return true;
    }
    while (waiting() == 0) {
        if (take()) continue;
        notes = std::move(closing_notes_);
        closing_notes_.clear();
        return false;
    }
    auto& taken = pending_[first_pending_++];
    word = std::move(taken.first);
    notes = std::move(taken.second);
    if (waiting() == 0) {
        pending_.clear();
        first_pending_ = 0;
    }
    return true;
}

run_buffers::run_buffers(console& streams, const word_queue& words) : streams_(streams) {
    if (!buffers_before_words() || !words.holds_word()) return;
    frame();
    streams_.take_out_room();
}

std::span<std::byte, frame_buffer_size> run_buffers::frame() {
    // Not new, nothrow or not: a refused block must reach the one fatal
    // diagnostic, not end the run with an uncaught exception.
    if (!frame_) frame_ = allocate_block<std::byte>(frame_buffer_size);
    if (!frame_) streams_.fatal("fatal error, no memory for frame buffer");
    return std::span<std::byte, frame_buffer_size>(frame_.get(), frame_buffer_size);
}

void run_buffers::release() {
    frame_.reset();
    streams_.release_out_room();
}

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

void list_words(listing& list, word_queue& words) {
    const auto next_word = [&words](std::string& word, std::string& notes) { return words.next(word, notes); };
    // A name that the platform has no memory to open with (Windows asks for
    // some) cannot be opened, as one that the system refuses for want of it.
    const auto open = [](const std::string& name) {
        std::optional<input_file> file;
        open_with_memory(file, [&] { return input_file::open(name); });
        return file;
    };
    bool listed = false;
#ifdef TUNEPEEK_READ_AHEAD
    while (words.waiting() <= handful && words.take()) {
    }
    const auto how = read_ahead_shape();
    if (!words.ended() && how.one_by_one_while_cached) {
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
    if (!words.ended() && !listed) listed = list_ahead(list, how, next_word, open);
#endif
    if (!listed) list_one_by_one(list, next_word, open);
}

}  // namespace tunepeek
