#include "cli/listing.hpp"

#include <optional>

#include "platform/input_file.hpp"
#include "platform/memory.hpp"
#include "report/memory.hpp"
#ifdef TUNEPEEK_READ_AHEAD
#include "cli/list_ahead.hpp"
#endif

namespace tunepeek {

void listing::notes(const std::string& text) {
    if (text.empty()) return;
    append(output.err, text);
    output.sync();
}

void listing::entry(std::string_view name, bool verbose, byte_source* file) {
    if (!file) {
        warn(output.err, "unable to open input file: ", outside{name});
        output.sync();
        return;
    }
    list_file(*file, name, verbose, frame, totals, output);
}

void listing::replay(const entry_record& record) {
    tunepeek::replay(record, output);
    totals.add(record.totals);
}

run_buffers::run_buffers(console& streams, const file_words& words) : streams_(streams) {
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

void list_words(listing& list, file_words& words) {
    const auto next_file = [&words](file_word& word) { return words.next(word); };
    // A name that the platform has no memory to open with (Windows asks for
    // some) cannot be opened, as one that the system refuses for want of it.
    const auto open = [](const std::string& name) {
        std::optional<input_file> file;
        open_with_memory(file, [&] { return input_file::open(name); });
        return file;
    };
    // An open that finds no descriptor free has the one a response file
    // holds: the list gives it up, to be opened again for its next piece, so
    // that the report is the same whatever the limit.
    const auto open_here = [&words, &open](const std::string& name) {
        auto file = open(name);
        if (file || !open_lacked_descriptor() || !words.give_up_lists()) return file;
        return open(name);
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
    const auto watched_open = [&watch, &open_here](const std::string& name) {
        return watch([&] { return open_here(name); });
    };
    const auto ahead_pays = [&] {
        slow_opens_in_a_row = watch.slow_requests > 0 ? slow_opens_in_a_row + 1 : 0;
        watch.slow_requests = 0;
        return slow_opens_in_a_row >= 2 || (++files >= first_one_by_one && shape.awake_when_cached > 0);
    };
    if (first_one_by_one > 0 && !list_one_by_one(list, next_file, watched_open, ahead_pays)) return;
    if (list_ahead(list, shape, next_file, open, slow_opens_in_a_row >= 2, &words)) return;
#endif
    list_one_by_one(list, next_file, open_here);
}

}  // namespace tunepeek
