// The per-file sequence on files held in memory: the reads it makes, the
// ID3 version 2 skip, and what it prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "cli/list_file.hpp"
#include "memory_file.hpp"
#include "mp3_bytes.hpp"
#include "recorded_output.hpp"

using namespace tunepeek;
using namespace mp3_bytes;

namespace {


struct listed {
    std::string out, err;
    run_totals totals;
};

listed list(byte_source& file, bool verbose = false) {
    static std::array<std::byte, frame_buffer_size> frame_buffer;
    recorded_output streams;
    listed result;
    list_file(file, "f.mp3", verbose, frame_buffer, result.totals, streams);
    result.out = streams.out_text();
    result.err = streams.err_text();
    return result;
}

// The second line of an entry.
std::string info_line(const std::string& out) {
    const auto start = out.find('\n') + 1;
    return out.substr(start, out.find('\n', start) + 1 - start);
}

const stream_format mpeg1 = mpeg1_layer3;
const std::string mpeg1_info = "Info   : MPEG ver 1.0 layer 3, freq 44100Hz, KBit/s 128, Stereo\n";
const bytes no_tag_end = filled(128, 0);
const id3v1_fields titled{"T", "", "", "", "", 0, 255};
const bytes bad_bitrate = of({0xFF, 0xFB, 0x00, 0x64});

TEST(list_file, reads_the_head_and_the_tag_once_each) {
    memory_file file(silent_frames(mpeg1, 1) + id3v1_tag({"T", "", "", "", "", 0, 255}));
    const auto got = list(file);
    EXPECT_EQ(got.out, "File   : f.mp3 (16K, 0:01s)\n" + mpeg1_info + "Title  : T\n\n");
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(file.reads, (std::vector<std::pair<std::int64_t, std::size_t>>{{0, 4096}, {file.size() - 128, 128}}));
    EXPECT_EQ(got.totals.files, 1);
}

// The head is read in two steps, the rest of the 16,384 bytes only when the
// first 4,096 hold no header; the search and its reports are those of one
// search over all of them.
TEST(list_file, reads_the_rest_of_the_head_only_when_the_first_page_holds_no_header) {
    using reads = std::vector<std::pair<std::int64_t, std::size_t>>;
    struct case_ {
        const char* what;
        bytes content;
        std::string err;  // with -v
        reads expected;   // but the tag's
    } cases[] = {
        {"header at the last position the first read tests", filled(4092, 0) + silent_frames(mpeg1, 1) + no_tag_end, "",
         {{0, 4096}}},
        {"header across the end of the first read", filled(4093, 0) + silent_frames(mpeg1, 1) + no_tag_end, "",
         {{0, 4096}, {4096, 12288}}},
        {"rejected candidate across the end of the first read, reported once",
         filled(4093, 0) + bad_bitrate + silent_frames(mpeg1, 1) + no_tag_end,
         "tunepeek: invalid bitrate index: 0x0 at: 0xffd in: f.mp3\n", {{0, 4096}, {4096, 12288}}},
        {"rejected candidate at the last position the first read tests",
         filled(4092, 0) + bad_bitrate + silent_frames(mpeg1, 1) + no_tag_end,
         "tunepeek: invalid bitrate index: 0x0 at: 0xffc in: f.mp3\n", {{0, 4096}, {4096, 12288}}},
        {"no header in a file shorter than the first read", filled(3000, 0),
         "tunepeek: no MP3 header found in the first 3000 bytes in: f.mp3\n", {{0, 4096}}},
        {"no header in a file of exactly the first read", filled(4096, 0),
         "tunepeek: no MP3 header found in the first 4096 bytes in: f.mp3\n", {{0, 4096}}},
        {"no header in a file a little longer", filled(5000, 0),
         "tunepeek: no MP3 header found in the first 5000 bytes in: f.mp3\n", {{0, 4096}, {4096, 12288}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory_file file(c.content);
        const auto got = list(file, true);
        EXPECT_EQ(got.err, c.err);
        auto expected = c.expected;
        if (got.totals.files == 1) expected.emplace_back(file.size() - 128, 128);
        EXPECT_EQ(file.reads, expected);
    }
}

TEST(list_file, needs_more_than_128_bytes) {
    memory_file exactly_128(filled(124, 0) + of({0xFF, 0xFB, 0x90, 0x64}));
    EXPECT_EQ(list(exactly_128).err, "tunepeek: file too short to be an MP3: f.mp3\n");
    EXPECT_EQ(list(exactly_128).totals.files, 0);
    memory_file just_129(filled(125, 0) + of({0xFF, 0xFB, 0x90, 0x64}));
    EXPECT_EQ(list(just_129).out, "File   : f.mp3 (0K, 0:00s)\n" + mpeg1_info + "\n");
}

TEST(list_file, searches_only_the_first_16384_bytes) {
    memory_file file(filled(16384, 0) + silent_frames(mpeg1, 1));
    const auto got = list(file);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "tunepeek: no MP3 header found in the first 16384 bytes in: f.mp3\n");
    // A header whose last byte is the 16,385th is not seen either.
    memory_file straddling(filled(16381, 0) + silent_frames(mpeg1, 1));
    EXPECT_EQ(list(straddling).err, "tunepeek: no MP3 header found in the first 16384 bytes in: f.mp3\n");
    memory_file last_position(filled(16380, 0) + silent_frames(mpeg1, 1));
    EXPECT_EQ(list(last_position).err, "");
}

// A failed first read is a read error, not a short file, whatever came
// before it; a short file stays one.
TEST(list_file, a_failed_first_read_is_named_as_a_read_error) {
    memory_file file(silent_frames(mpeg1, 10));
    file.failing_read = 1;
    EXPECT_EQ(list(file).err, "tunepeek: error whilst attempting to read file: f.mp3\n");
    // Also when it fails after a piece that came up short.
    memory_file in_pieces(silent_frames(mpeg1, 10));
    in_pieces.most_per_read = 2048;
    in_pieces.failing_read = 2;
    EXPECT_EQ(list(in_pieces).err, "tunepeek: error whilst attempting to read file: f.mp3\n");
    memory_file short_file(filled(128, 0xFF));
    EXPECT_EQ(list(short_file).err, "tunepeek: file too short to be an MP3: f.mp3\n");
}

// Network and FUSE file systems may return fewer bytes than asked before
// the end of a file: the listing must be the one of a file read whole.
struct short_reads {
    const char* what;
    bytes content;
    std::size_t most_per_read;
};

TEST(list_file, reads_that_come_up_short_go_on_until_the_bytes_asked_are_in) {
    const auto header_at_8639 = filled(8639, 0) + frame_header(mpeg1, false) + filled(29, 0);  // 8,672 bytes
    const auto tagged_song = silent_frames(mpeg1, 1) + id3v1_tag(titled);
    const auto after_long_id3v2 =
        id3v2_title_tag("Hi", 19973) + filled(5000, 0) + silent_frames(mpeg1, 1) + id3v1_tag(titled);
    const short_reads cases[] = {
        {"a header at 8,639, 4,019 bytes a read", header_at_8639, 4019},
        {"a header at 8,639, one byte a read", header_at_8639, 1},
        {"a tag read in two pieces", tagged_song, 100},
        {"after an ID3 version 2 tag longer than the first read", after_long_id3v2, 4019},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory_file whole(c.content), in_pieces(c.content);
        in_pieces.most_per_read = c.most_per_read;
        const auto expected = list(whole), got = list(in_pieces);
        EXPECT_NE(expected.out, "");
        EXPECT_EQ(got.out, expected.out);
        EXPECT_EQ(got.err, expected.err);
        EXPECT_EQ(got.totals.files, 1);
    }
    // Each piece starts where the last ended; the search stops at the size found at open.
    memory_file file(header_at_8639);
    file.most_per_read = 4019;
    list(file);
    EXPECT_EQ(file.reads, (std::vector<std::pair<std::int64_t, std::size_t>>{
                              {0, 4096}, {4019, 77}, {4096, 12288}, {8115, 8269}, {8544, 128}}));
    // A file that shrank since it was opened ends a read with one that brings nothing.
    memory_file shrunk(header_at_8639);
    shrunk.set_size(10000);
    list(shrunk);
    EXPECT_EQ(shrunk.reads, (std::vector<std::pair<std::int64_t, std::size_t>>{
                                {0, 4096}, {4096, 12288}, {8672, 7712}, {10000 - 128, 128}}));
}

// A tag whose UTF-16 title holds the bytes FF FE 48 00, which pass for a
// header: "MPEG ver 1.0 layer 1, freq 32000Hz, KBit/s 128".
bytes id3v2_tag(std::size_t padding) { return id3v2_title_tag("Hi", padding); }
const std::string false_info = "Info   : MPEG ver 1.0 layer 1, freq 32000Hz, KBit/s 128, Stereo\n";
using reads = std::vector<std::pair<std::int64_t, std::size_t>>;

// A tag, a header with a bad bit rate between zero bytes, then the stream:
// where the tag ends against the first read's 4,096 bytes decides the reads.
struct skip_case {
    const char* name;
    std::size_t padding;  // the tag is 27 bytes and this many more
    std::size_t zeros_before, zeros_after;
    const char* bad_header_at;
    reads expected_reads;  // and the tag's 128 bytes at the end
};

TEST(id3v2_skip, where_the_tag_ends_decides_the_reads_and_nothing_is_reported_twice) {
    const skip_case cases[] = {
        {"a tag inside the first read is passed over", 100, 0, 0, "0x7f", {{0, 4096}}},
        // The rest of the 16,384 bytes after the tag: only the 3 it ends with were read.
        {"a header across the end of the first read", 4066, 0, 2, "0xffd", {{0, 4096}, {4096, 16381}}},
        // 4,092 is the last position whose four bytes the first read holds.
        {"the last position of the first read is tested once", 4061, 4, 0, "0xffc", {{0, 4096}, {4096, 16376}}},
        {"after a tag longer than the first read, the head in two steps too", 16349, 4093, 0, "0x4ff5",
         {{0, 4096}, {16376, 4096}, {20472, 12288}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        memory_file file(id3v2_tag(c.padding) + filled(c.zeros_before, 0) + bad_bitrate + filled(c.zeros_after, 0) +
                         silent_frames(mpeg1, 1) + no_tag_end);
        const auto got = list(file, true);
        EXPECT_EQ(got.err, std::string("tunepeek: invalid bitrate index: 0x0 at: ") + c.bad_header_at +
                               " in: f.mp3\ntunepeek: ID3 tag V2.X is not supported: f.mp3\n");
        EXPECT_EQ(info_line(got.out), mpeg1_info);
        auto expected = c.expected_reads;
        expected.emplace_back(file.size() - 128, 128);
        EXPECT_EQ(file.reads, expected);
    }
}

TEST(id3v2_skip, a_tag_longer_than_the_first_read_costs_one_more_read) {
    const auto tag = id3v2_tag(19973);  // 20,000 bytes in all
    memory_file file(tag + bad_bitrate + silent_frames(mpeg1, 1) + id3v1_tag({"T", "", "", "", "", 0, 255}));
    const auto got = list(file, true);
    EXPECT_EQ(got.err, "tunepeek: invalid bitrate index: 0x0 at: 0x4e20 in: f.mp3\n");
    EXPECT_EQ(got.out, "File   : f.mp3 (35K, 0:02s)\n" + mpeg1_info + "Title  : T\n\n");
    EXPECT_EQ(file.reads, (reads{{0, 4096}, {20000, 4096}, {file.size() - 128, 128}}));
}

TEST(id3v2_skip, a_version_4_footer_is_part_of_the_tag) {
    // The footer's ten bytes hold a false header here, so that a search
    // starting there would take it.
    const bytes footer = of({0xFF, 0xE3, 0x50, 0x44}) + filled(6, 0);
    memory_file file(id3v2_header(4, 0x10, 50) + filled(50, 0) + footer + silent_frames(mpeg1, 1));
    EXPECT_EQ(info_line(list(file).out), mpeg1_info);
    // Version 3 knows no footer: the same bytes follow its tag.
    memory_file version_3(id3v2_header(3, 0x10, 50) + filled(50, 0) + footer + silent_frames(mpeg1, 1));
    EXPECT_EQ(info_line(list(version_3).out), "Info   : MPEG ver 2.5 layer 3, freq 11025Hz, KBit/s 40, Stereo\n");
}

TEST(id3v2_skip, a_tag_that_claims_more_than_the_file_is_searched_from_the_first_byte) {
    auto tag = id3v2_tag(100);
    tag[6] = std::byte{0x10};  // 32 MiB and more
    memory_file file(tag + silent_frames(mpeg1, 1) + no_tag_end);
    const auto got = list(file);
    EXPECT_EQ(info_line(got.out), false_info);
    EXPECT_EQ(file.reads.size(), 2u);
}

TEST(id3v2_skip, invalid_size_bytes_make_no_tag) {
    auto tag = id3v2_tag(100);
    tag[9] = std::byte{0x80};
    memory_file file(tag + silent_frames(mpeg1, 1) + no_tag_end);
    const auto got = list(file);
    EXPECT_EQ(info_line(got.out), false_info);
}

TEST(id3v2_skip, nothing_after_the_tag_is_reported_with_the_bytes_searched) {
    struct case_ {
        bytes content;
        std::string err;
    } cases[] = {
        {id3v2_tag(200), "tunepeek: no MP3 header found in the 0 bytes after the ID3 V2.X tag in: f.mp3\n"},
        {id3v2_tag(200) + filled(77, 0), "tunepeek: no MP3 header found in the 77 bytes after the ID3 V2.X tag in: f.mp3\n"},
        {id3v2_tag(29977), "tunepeek: no MP3 header found in the 0 bytes after the ID3 V2.X tag in: f.mp3\n"},
        {id3v2_tag(29977) + filled(500, 1), "tunepeek: no MP3 header found in the 500 bytes after the ID3 V2.X tag in: f.mp3\n"},
        {id3v2_tag(19977) + filled(40000, 1), "tunepeek: no MP3 header found in the 16384 bytes after the ID3 V2.X tag in: f.mp3\n"},
        // A short tag in a long file: the 16,384 bytes after it are searched.
        {id3v2_tag(977) + filled(40000, 1), "tunepeek: no MP3 header found in the 16384 bytes after the ID3 V2.X tag in: f.mp3\n"},
    };
    for (auto& c : cases) {
        memory_file file(c.content);
        const auto got = list(file, true);
        EXPECT_EQ(got.err, c.err);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.totals.files, 0);
    }
}

// The per-file sequence against a file that misbehaves after it was opened:
// a read that fails, or an end lost between the first read and the later
// ones while the size stays as found at open.
struct misbehaviour {
    const char* what;
    bytes content;
    int failing_read;  // 0: none
    std::size_t size_after_first_read;
    std::string out, err;
    int files;  // counted in the totals
};

TEST(misbehaving_file, each_step_reports_its_own_failure) {
    const auto song = silent_frames(mpeg1, 1) + id3v1_tag(titled);  // 16,846 bytes
    const std::string file_line = "File   : f.mp3 (16K, 0:01s)\n";
    const auto long_tag = id3v2_title_tag("Hi", 19977);  // 20,000 bytes, past the first read
    const misbehaviour cases[] = {
        {"read error at the tag", song, 2, SIZE_MAX, file_line + mpeg1_info,
         "tunepeek: error whilst attempting to read tag: f.mp3\n", 1},
        {"shorter by the whole tag", song, 0, song.size() - 128, file_line + mpeg1_info,
         "tunepeek: error whilst attempting to read tag: f.mp3\n", 1},
        {"shorter but for the tag's first 3 bytes", song, 0, song.size() - 125, file_line + mpeg1_info,
         "tunepeek: error, premature end of TAG entry: f.mp3\n", 1},
        {"shorter by one byte", song, 0, song.size() - 1, file_line + mpeg1_info,
         "tunepeek: error, premature end of TAG entry: f.mp3\n", 1},
        {"emptied", song, 0, 0, file_line + mpeg1_info, "tunepeek: error whilst attempting to read tag: f.mp3\n", 1},
        // A read of the head that fails is named as one, not taken for an end.
        {"read error at the first read", song, 1, SIZE_MAX, "", "tunepeek: error whilst attempting to read file: f.mp3\n", 0},
        {"read error in the header search's second read", filled(5000, 0) + song, 2, SIZE_MAX, "",
         "tunepeek: error whilst attempting to read file: f.mp3\n", 0},
        {"read error after a long ID3 version 2 tag", long_tag + silent_frames(mpeg1, 1), 2, SIZE_MAX, "",
         "tunepeek: error whilst attempting to read file: f.mp3\n", 0},
        {"read error after a short ID3 version 2 tag, past the first read", id3v2_tag(100) + filled(5000, 0) + song, 2,
         SIZE_MAX, "", "tunepeek: error whilst attempting to read file: f.mp3\n", 0},
        {"cut at the end of a long ID3 version 2 tag", long_tag + silent_frames(mpeg1, 1), 0, long_tag.size(), "",
         "tunepeek: no MP3 header found in the 0 bytes after the ID3 V2.X tag in: f.mp3\n", 0},
        {"cut inside the first header after a long ID3 version 2 tag", long_tag + silent_frames(mpeg1, 1), 0,
         long_tag.size() + 3, "", "tunepeek: no MP3 header found in the 3 bytes after the ID3 V2.X tag in: f.mp3\n", 0},
    };
    std::array<std::byte, frame_buffer_size> frame_buffer{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory_file file(c.content);
        file.failing_read = c.failing_read;
        file.size_after_first_read = c.size_after_first_read;
        recorded_output streams;
        run_totals totals;
        list_file(file, "f.mp3", false, frame_buffer, totals, streams);
        EXPECT_EQ(streams.out_text(), c.out);
        EXPECT_EQ(streams.err_text(), c.err);
        EXPECT_EQ(totals.files, c.files);
    }
}

}  // namespace
