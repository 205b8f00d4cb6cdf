// Micro-benchmarks of the header search, the tag step and a response
// file's words on byte spans.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <span>

#include "memory_file.hpp"
#include "mp3_bytes.hpp"
#include "cli/console.hpp"
#include "platform/byte_source.hpp"
#include "cli/list_file.hpp"
#include "report/sink.hpp"
#include "id3/tag.hpp"
#include "mpeg/header.hpp"
#include "words/response_text.hpp"
#include "words/words.hpp"

using namespace mp3_bytes;
using tunepeek::find_mpeg_header;
using tunepeek::frame_read_size;
using tunepeek::sink;

namespace {

// Bytes per second are reported for searches that go through the whole buffer.
void search(benchmark::State& state, const bytes& buffer, bool verbose, bool whole_buffer = true) {
    // One sink serves all passes; emptying it at the top of each pass keeps messages from piling
    // up with the iteration count.
    sink err;
    for (auto _ : state) {
        err.text.clear();
        auto header = find_mpeg_header(std::span(buffer), "bench.mp3", verbose, err);
        // Nothing else uses the result, so without this the compiler could drop the search.
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(err.text.data());
    }
    // The rate assumes every byte was looked at, so a search that can stop early must pass false,
    // or its figure would be far too high.
    if (whole_buffer)
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

void header_at_start(benchmark::State& state) {
    bytes buffer = silent_frames(mpeg1_layer3, 1);
    // Brings the one-second stream to the length the other searches get.
    buffer.resize(frame_read_size);
    search(state, buffer, false, false);
}
BENCHMARK(header_at_start);

// Bytes of every value but 0xFF, so that no position is a sync candidate.
void no_sync_16k(benchmark::State& state) {
    bytes buffer(frame_read_size);
    unsigned value = 1;
    for (auto& byte : buffer) {
        // Unsigned arithmetic wraps, and the fixed start value gives the same buffer on every run.
        value = value * 1103515245u + 12345u;
        // The remainder is 0 to 254, which rules out 0xFF. The first step turns 1 into 1103527590,
        // shifted to 16838, so the first byte is 8.
        byte = static_cast<std::byte>((value >> 16) % 255);
    }
    search(state, buffer, false);
}
BENCHMARK(no_sync_16k);

// Every position is a sync candidate, and every one fails the header test.
void all_0xFF_16k(benchmark::State& state) {
    search(state, filled(frame_read_size, 0xFF), false);
}
BENCHMARK(all_0xFF_16k);

void all_0xFF_16k_verbose(benchmark::State& state) {
    search(state, filled(frame_read_size, 0xFF), true);
}
BENCHMARK(all_0xFF_16k_verbose);

void tag_v1_1(benchmark::State& state) {
    // Built before the loop, so that only showing the tag is timed.
    const bytes tag = id3v1_tag({"Quiet Morning In The Old Town", "The Zeros", "Silence Sampler",
                                 "2026", "made by the benchmark", 7, 52});
    sink out, err;
    for (auto _ : state) {
        out.text.clear();
        tunepeek::show_id3v1_tag(out, err, "bench.mp3", 100000, std::span(tag), false);
        benchmark::DoNotOptimize(out.text.data());
    }
}
BENCHMARK(tag_v1_1);

void list_file_in_memory(benchmark::State& state) {
    memory_file file(silent_frames(mpeg1_layer3, 2) +
                     id3v1_tag({"Quiet Morning In The Old Town", "The Zeros", "Silence Sampler",
                                "2026", "made by the benchmark", 7, 52}));
    std::vector<std::byte> frame(tunepeek::frame_buffer_size);
    tunepeek::run_totals totals;
    // The console as a run into a file has it, written to /dev/null.
    const int null_device = ::open("/dev/null", O_WRONLY);
    tunepeek::console streams(null_device, null_device, false, false);
    for (auto _ : state) {
        file.reads.clear();
        tunepeek::list_file(file, "library/100 The Zeros - Silence Sampler/07 Quiet Morning.mp3",
                            false, std::span<std::byte, tunepeek::frame_buffer_size>(frame), totals,
                            streams);
    }
    streams.flush();
    ::close(null_device);
}
BENCHMARK(list_file_in_memory);

// A response file's text, decoded a piece of 64 KiB at a time as it is read.
class decoded_pieces final : public tunepeek::text_source {
public:
    decoded_pieces(std::string_view bytes, tunepeek::response_encoding encoding) : bytes_(bytes), text_(encoding, true) {
        text_.reserve(piece_size);
    }
    bool next_piece(std::string_view& piece) override {
        if (bytes_.empty()) return false;
        piece = text_.decode(bytes_.substr(0, piece_size)).text;
        bytes_.remove_prefix(std::min(bytes_.size(), piece_size));
        return true;
    }

private:
    static constexpr std::size_t piece_size = 65536;
    std::string_view bytes_;
    tunepeek::response_text text_;
};

// A list of 20,000 paths taken apart in pieces of 64 KiB, as a response
// file is read: unmarked (the bytes as they are) and UTF-16; quoted as the
// README's recipe writes them, or bare, one a line, as find writes them
// (each line then offered whole: the look-up is the program's, not timed here).
void response_file_words(benchmark::State& state, tunepeek::response_encoding encoding, bool quoted) {
    std::string list;
    const char* quote = quoted ? "'" : "";
    for (int i = 0; i < 20000; ++i) {
        list += quote;
        list += "/home/someone/Music/The Zeros/Silence Sampler/" + std::to_string(i) + " Track.mp3";
        list += quote;
        list += "\r\n";
    }
    if (tunepeek::is_utf16(encoding)) {
        std::string utf16;
        for (const char c : list) utf16 += std::string{c, '\0'};
        list.swap(utf16);
    }
    std::size_t words = 0;
    for (auto _ : state) {
        decoded_pieces pieces(list, encoding);
        tunepeek::word_splitter splitter(64 * 1024, true);
        tunepeek::response_word word;
        for (tunepeek::word_splitter::step step;
             (step = splitter.next(pieces, word)) != tunepeek::word_splitter::step::end;)
            ++words;
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.size()));
}
BENCHMARK_CAPTURE(response_file_words, unmarked, tunepeek::response_encoding::unmarked, true);
BENCHMARK_CAPTURE(response_file_words, utf16, tunepeek::response_encoding::utf16_little_endian, true);
BENCHMARK_CAPTURE(response_file_words, bare, tunepeek::response_encoding::unmarked, false);

}  // namespace

// Defines main, which must be in the global namespace.
BENCHMARK_MAIN();
