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
read_ahead::shape read_ahead_shape() { return {3, 3, 2, 2, 0}; }
#else
read_ahead::shape read_ahead_shape() { return read_ahead::for_this_machine(); }
#endif
#endif

}  // namespace

void list_words(listing& list, file_words& words) {
    std::size_t words_taken = 0;
    const auto next_file = [&words, &words_taken](file_word& word) {
        if (!words.next(word)) return false;
        ++words_taken;
        return true;
    };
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
    // One by one, each file's requests watched, until the policy reads
    // ahead: from the first slow request (an open that waits reads ahead
    // before its file is read, that file listed here meanwhile), or after
    // the first files from the cache. On a busy processor another task now
    // and then holds up a cached open as long as a share's: such a switch
    // finds no request waiting after it, and returns to one by one; from
    // then on, the policy asks for more slow files in a row.
    const read_ahead::shape shape = read_ahead_shape();
    const ahead_policy policy(shape);
    int slow_in_a_row = 0;
    int false_switches = 0;
    for (;;) {
        const std::size_t listed = words_taken;
        ahead_end ended{ahead_end::listed, listed};
        if (policy.reads_ahead(listed, slow_in_a_row, false_switches)) {
            ended = list_ahead(list, shape, next_file, open, {slow_in_a_row > 0, listed, &words});
        } else {
            file_word word;
            if (!next_file(word)) {
                list.notes(word.notes);
                return;
            }
            list.notes(word.notes);
            request_watch watch;
            auto file = watch([&] { return open_here(word.name); });
            const bool names_nothing = line_names_nothing(word, static_cast<bool>(file));
            // Its reads watched too; closed once listed (a share answers a close too).
            const auto list_watched = [&] {
                if (file) {
                    watched_file watched(*file, watch);
                    list.entry(word.name, word.verbose, &watched);
                } else if (names_nothing) {
                    list_words_of_line(list, word, open_here);
                } else {
                    list.entry(word.name, word.verbose, nullptr);
                }
                file.reset();
            };
            const int slow_with_this = watch.slow_requests > 0 ? slow_in_a_row + 1 : 0;
            if (!policy.reads_ahead(listed, slow_with_this, false_switches)) {
                list_watched();
                slow_in_a_row = watch.slow_requests > 0 ? slow_in_a_row + 1 : 0;
                continue;
            }
            // A slow open: the workers begin on the next files while this
            // one is listed here. When its reads did not wait, a busy
            // machine held up a cached open, and the switch ends at once.
            slow_in_a_row = slow_with_this;
            const auto list_in_hand = [&] {
                list_watched();
                return watch.waited();
            };
            ended = list_ahead(list, shape, next_file, open, {true, listed, &words}, list_in_hand);
        }
        if (ended.how == ahead_end::listed) return;
        if (ended.how == ahead_end::not_started) break;
        // Back to one by one: no request waited after the switch.
        ++false_switches;
        slow_in_a_row = 0;
    }
#endif
    list_one_by_one(list, next_file, open_here);
}

}  // namespace tunepeek
