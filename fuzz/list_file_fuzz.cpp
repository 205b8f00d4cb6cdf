// The whole per-file sequence on a file made from the input. The first two
// bytes describe how the file behaves, the rest is its content:
//   byte 0, bit 0:    verbose
//           bit 1:    standard output is a terminal
//           bits 2-3: the size given at open: the content's, larger by
//                     byte 1 (the file shrank before a later read), or
//                     smaller by byte 1 (it grew)
//           bits 4-5: which read fails (0: none, 1 to 3: the first to the third)
//           bit 6:    every read returns at most 1,000 bytes less than asked
//           bit 7:    every read returns at most 509 bytes (as a network
//                     file system may); the file still behaves
// The sequence may read only inside the file and the frame buffer's first
// 16,384 bytes, at most four times; a read that comes up short may go on
// in pieces, each one after a piece that brought bytes (a file that neither
// comes up short nor shrank needs none); whatever it prints must agree with
// the totals it adds to. Where the program reads ahead, the entry of the
// same file made into a record and written from it is the same.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string>

#include "check.hpp"
#include "id3/id3v2.hpp"
#include "cli/list_file.hpp"
#include "memory_file.hpp"
#include "mpeg/header.hpp"
#include "recorded_output.hpp"
#ifdef TUNEPEEK_READ_AHEAD
#include "cli/list_ahead.hpp"
#include "cli/listing.hpp"
#endif

using namespace tunepeek;

namespace {


std::int64_t number_at(std::string_view text, std::size_t& cursor) {
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data() + cursor, text.data() + text.size(), value);
    FUZZ_REQUIRE(error == std::errc{});
    cursor = static_cast<std::size_t>(end - text.data());
    return value;
}

void expect_at(std::string_view text, std::size_t& cursor, std::string_view expected) {
    FUZZ_REQUIRE(text.compare(cursor, expected.size(), expected) == 0);
    cursor += expected.size();
}

// The File and Info lines against what the totals say.
void check_stream_lines(std::string_view out, const run_totals& totals, std::int64_t size) {
    FUZZ_REQUIRE(totals.files == 1 && totals.bytes == size);
    std::size_t cursor = 0;
    expect_at(out, cursor, "File   : f.mp3 (");
    FUZZ_REQUIRE(number_at(out, cursor) == size / 1024);
    expect_at(out, cursor, "K, ");
    FUZZ_REQUIRE(number_at(out, cursor) == totals.seconds / 60);
    expect_at(out, cursor, ":");
    const auto seconds_at = cursor;
    FUZZ_REQUIRE(number_at(out, cursor) == totals.seconds % 60 && cursor - seconds_at == 2);
    expect_at(out, cursor, "s)\nInfo   : MPEG ver ");
    const auto major = number_at(out, cursor);
    expect_at(out, cursor, ".");
    const auto minor = number_at(out, cursor);
    FUZZ_REQUIRE((major == 1 && minor == 0) || (major == 2 && (minor == 0 || minor == 5)));
    expect_at(out, cursor, " layer ");
    const auto layer = number_at(out, cursor);
    FUZZ_REQUIRE(layer >= 1 && layer <= 3);
    expect_at(out, cursor, ", freq ");
    number_at(out, cursor);
    expect_at(out, cursor, "Hz, KBit/s ");
    const auto bitrate = number_at(out, cursor);
    FUZZ_REQUIRE(bitrate >= 8 && bitrate <= 448);
    FUZZ_REQUIRE(totals.seconds == size / (bitrate * 125));
    FUZZ_REQUIRE(out.substr(cursor).starts_with(", Stereo\n") || out.substr(cursor).starts_with(", Mono\n"));
}

// For a file that behaves, the bytes that the search must cover: the 16,384
// after an ID3 version 2 tag that the file holds, otherwise the first 16,384.
// The search there, run directly, gives the header and the verbose report
// that the sequence must give.
void check_search(std::span<const std::byte> content, bool verbose, std::string_view out, std::string_view err) {
    const auto first = content.first(std::min(content.size(), frame_read_size));
    if (first.size() <= 128) return;
    const auto tag_length = id3v2_tag_length(first);
    auto searched = first;
    if (tag_length != 0 && tag_length <= static_cast<std::int64_t>(content.size())) {
        const auto start = static_cast<std::size_t>(tag_length);
        searched = content.subspan(start, std::min(content.size() - start, frame_read_size));
    }
    sink report;
    const auto header = find_mpeg_header(searched, "f.mp3", verbose, report, searched.data() - content.data());
    FUZZ_REQUIRE(err.starts_with(report.text));
    if (header.bitrate == 0) {
        FUZZ_REQUIRE(out.empty());
        return;
    }
    std::array<char, 128> info;
    std::snprintf(info.data(), info.size(), "\nInfo   : MPEG ver %d.%d layer %d, freq %uHz, KBit/s %d, %s\n",
                  header.version_major, header.version_minor, header.layer, header.sample_rate, header.bitrate,
                  header.channel_mode == 3 ? "Mono" : "Stereo");
    FUZZ_REQUIRE(out.find(info.data()) == out.find('\n'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return -1;
    const unsigned behaviour = data[0];
    const auto content = fuzz::bytes_of(data + 2, size - 2);
    const bool verbose = behaviour & 1;
    auto file_size = static_cast<std::int64_t>(content.size());
    if ((behaviour >> 2 & 3) == 1) file_size += data[1];
    if ((behaviour >> 2 & 3) == 2) file_size -= std::min<std::int64_t>(file_size, data[1]);
    const auto make_file = [&] {
        mp3_bytes::memory_file file(mp3_bytes::bytes(content.begin(), content.end()));
        file.set_size(file_size);
        file.failing_read = static_cast<int>(behaviour >> 4 & 3);
        if (behaviour & 0x40) file.short_by = 1000;
        if (behaviour & 0x80) file.most_per_read = 509;
        return file;
    };
    auto file = make_file();

    // The two bytes beyond the first read's 16,384 must never be written.
    static std::array<std::byte, frame_buffer_size> frame_buffer;
    frame_buffer[frame_read_size] = frame_buffer[frame_read_size + 1] = std::byte{0xA5};
    recorded_output streams;
    streams.out.to_terminal = behaviour & 2;
    run_totals totals;
    list_file(file, "f.mp3", verbose, frame_buffer, totals, streams);
    FUZZ_REQUIRE(frame_buffer[frame_read_size] == std::byte{0xA5} && frame_buffer[frame_read_size + 1] == std::byte{0xA5});
#ifdef TUNEPEEK_READ_AHEAD
    {
        auto same_file = make_file();
        static listed_word word;
        word.word.name = "f.mp3";
        word.word.verbose = verbose;
        word.record.clear();
        make_entry(word, &same_file, streams);
        // Only a -v listing of many candidates passes the record's bound.
        FUZZ_REQUIRE(word.record.complete || verbose);
        if (word.record.complete) {
            recorded_output replayed;
            replayed.out.to_terminal = behaviour & 2;
            listing list{replayed, frame_buffer};
            list.replay(word.record);
            // Step by step, each sync where the listing synced.
            FUZZ_REQUIRE(replayed.steps() == streams.steps());
            FUZZ_REQUIRE(list.totals.files == totals.files && list.totals.bytes == totals.bytes &&
                         list.totals.seconds == totals.seconds);
        }
    }
#endif
    // A piece that starts where the last one ended, after it brought bytes,
    // and asks for the rest continues that read.
    std::size_t reads_begun = 0;
    for (std::size_t i = 0; i < file.reads.size(); ++i) {
        const auto& [offset, asked] = file.reads[i];
        const bool continues = i > 0 && offset > file.reads[i - 1].first &&
                               offset - file.reads[i - 1].first == std::int64_t(file.reads[i - 1].second - asked);
        if (!continues) ++reads_begun;
    }
    FUZZ_REQUIRE(reads_begun <= 4);
    const bool whole_reads = (behaviour & 0xC0) == 0 && (behaviour >> 2 & 3) != 1;
    if (whole_reads) FUZZ_REQUIRE(file.reads.size() <= 4);
    for (const auto& [offset, asked] : file.reads) {
        FUZZ_REQUIRE(offset >= 0 && offset <= std::max<std::int64_t>(file_size, 0));
        FUZZ_REQUIRE(asked <= frame_read_size);
    }

    const std::string out_text = streams.out_text(), err_text = streams.err_text();
    const std::string_view out = out_text, err = err_text;
    if (totals.files == 0) {
        FUZZ_REQUIRE(out.empty() && totals.bytes == 0 && totals.seconds == 0);
    } else {
        check_stream_lines(out, totals, file_size);
        FUZZ_REQUIRE(out.ends_with("\n"));
    }
    // Every diagnostic is one line about this file.
    FUZZ_REQUIRE(err.empty() || err.ends_with("\n"));
    for (std::size_t start = 0; start < err.size();) {
        const auto end = err.find('\n', start);
        const auto diagnostic = err.substr(start, end - start);
        FUZZ_REQUIRE(diagnostic.starts_with("tunepeek: ") && diagnostic.ends_with(" f.mp3"));
        start = end + 1;
    }
    const bool behaves = (behaviour & 0x7C) == 0 || (behaviour & 0x7C) == 0x0C;
    if (behaves) check_search(content, verbose, out, err);
    if (!verbose && totals.files == 1) {
        // Without verbose a listed file has at most the tag step's diagnostic.
        FUZZ_REQUIRE(std::count(err.begin(), err.end(), '\n') <= 1);
    }
    return 0;
}
