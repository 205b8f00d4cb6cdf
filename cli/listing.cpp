#include "cli/listing.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/input_file.hpp"
#include "platform/memory.hpp"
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
        warn_no_memory_for(notes_, taken.first);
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
// The tests' build: every run reads ahead from its first file, through a
// window so small that it wraps, fills and waits.
constexpr std::size_t first_one_by_one = 0;
read_ahead::shape read_ahead_shape() { return {3, 3, 2, 2}; }
#else
// A run begins one by one, until a request waits: for its first files
// the threads' start costs more than they save (measured: 100 cached files
// took 1.1 to 1.3 times as long with workers from the 16th to the 64th
// file as one by one; 300 files 0.7 to 0.86 times).
constexpr std::size_t first_one_by_one = 128;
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
#ifdef TUNEPEEK_READ_AHEAD
    // The requests wait when the opens of two files in a row were slow. One
    // alone is no signal: on a busy processor another task now and then
    // holds up a cached open as long (10,000 cached files on one processor:
    // 1 run in 6 started workers on one slow open, and took 15 % longer).
    // Where no worker is awake while the files come from the cache (one
    // processor), the run stays one by one until then: making each entry
    // into a record on this thread only costs a copy (0.91 to 0.95 times
    // the floor's files/s that way, 0.98 to 1.05 one by one).
    const read_ahead::shape shape = read_ahead_shape();
    request_watch watch;
    std::size_t files = 0;
    int slow_opens_in_a_row = 0;
    const auto watched_open = [&watch, &open](const std::string& name) { return watch([&] { return open(name); }); };
    const auto ahead_pays = [&] {
        slow_opens_in_a_row = watch.slow_requests > 0 ? slow_opens_in_a_row + 1 : 0;
        watch.slow_requests = 0;
        return slow_opens_in_a_row >= 2 || (++files >= first_one_by_one && shape.awake_when_cached > 0);
    };
    if (first_one_by_one > 0 && !list_one_by_one(list, next_word, watched_open, ahead_pays)) return;
    if (list_ahead(list, shape, next_word, open, slow_opens_in_a_row >= 2)) return;
#endif
    list_one_by_one(list, next_word, open);
}

#ifdef TUNEPEEK_READ_AHEAD
void listing::replay(const entry_record& record) {
    // Through append, which writes at once what finds no memory.
    const std::string_view text = record.text;
    std::size_t at = 0;
    for (std::size_t i = 0; i < record.step_count; ++i) {
        const auto& step = record.steps[i];
        append(streams.out, text.substr(at, step.out));
        at += step.out;
        append(streams.err, text.substr(at, step.err));
        at += step.err;
        if (i + 1 < record.step_count || record.last_step_synced) streams.sync();
    }
    totals.files += record.totals.files;
    totals.bytes += record.totals.bytes;
    totals.seconds += record.totals.seconds;
}

namespace {

// What a thread needs to make entries: a buffer for the sequence's reads,
// and streams whose text keeps its room from file to file.
struct entry_room {
    std::array<std::byte, frame_buffer_size> frame_buffer;  // touched only where read into
    console streams;
};
// A plain pointer, given back by finish_making_entries: a thread_local
// with a destructor has glibc register it at the first use, and a refused
// allocation there aborts the process.
thread_local entry_room* room = nullptr;

// A file of one frame header and a tag: listing it once takes a thread
// through all that listing any file needs of it.
class sample_file final : public byte_source {
public:
    std::int64_t size() const override { return 256; }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override {
        std::array<std::byte, 256> bytes{};
        constexpr std::array<unsigned char, 4> header{0xFF, 0xFB, 0x90, 0x64};
        constexpr std::array<unsigned char, 4> tag{'T', 'A', 'G', 'x'};
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[i] = std::byte{header[i]};
            bytes[128 + i] = std::byte{tag[i]};
        }
        if (offset < 0 || offset >= size()) return 0;
        const auto count = std::min<std::size_t>(into.size(), static_cast<std::size_t>(size() - offset));
        std::copy_n(bytes.begin() + offset, count, into.begin());
        return static_cast<std::int64_t>(count);
    }
};

// More than the entry of a file needs, but for its name and a -v listing.
constexpr std::size_t entry_text_room = 1024;

}  // namespace

bool prepare_to_make_entries() {
    if (room) return true;
    return with_memory([] {
        room = new entry_room;
        room->streams.out.text.reserve(entry_text_room);
        room->streams.err.text.reserve(entry_text_room);
        sample_file sample;
        listing sample_listing{room->streams, room->frame_buffer};
        sample_listing.entry("", &sample);
        room->streams.out.text.clear();
        room->streams.err.text.clear();
    });
}

void finish_making_entries() {
    delete room;
    room = nullptr;
}

void make_entry(listed_word& word, byte_source* file, const console& like) {
    if (!prepare_to_make_entries()) {
        word.record.complete = false;
        return;
    }
    auto& streams = room->streams;
    streams.out.to_terminal = like.out.to_terminal;
    streams.err.to_terminal = like.err.to_terminal;
    streams.out.charset = like.out.charset;
    streams.err.charset = like.err.charset;
    streams.out.tag_letters = like.out.tag_letters;
    streams.err.tag_letters = like.err.tag_letters;
    streams.record_into(&word.record);
    listing made{streams, room->frame_buffer, word.verbose};
    if (!with_memory([&] {
            made.entry(word.word, file);
            streams.end_record();
        }))
        word.record.complete = false;
    streams.record_into(nullptr);
    word.record.totals = made.totals;
    // A -v listing of a file without a header leaves a megabyte of room.
    for (sink* stream : {&streams.out, &streams.err}) {
        stream->text.clear();
        stream->spilling = false;
        if (stream->text.capacity() > entry_record::most_bytes) std::string().swap(stream->text);
    }
}
#endif

}  // namespace tunepeek
