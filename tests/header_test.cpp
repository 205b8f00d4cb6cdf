#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "mpeg/header.hpp"
#include "mp3_bytes.hpp"

using namespace tunepeek;
using mp3_bytes::bytes;
using mp3_bytes::operator+;
using mp3_bytes::of;

namespace {

struct decoded {
    int version_major, version_minor, layer;
    unsigned sample_rate;
    int bitrate, channel_mode;
};

struct header_case {
    bytes header;
    decoded expected;
};

// Cases are named by their bytes.
void PrintTo(const header_case& c, std::ostream* os) { *os << mp3_bytes::hex_text(c.header); }

class accepted_header : public testing::TestWithParam<header_case> {};

TEST_P(accepted_header, decodes_every_field) {
    const auto& [header, want] = GetParam();
    sink err;
    const auto got = find_mpeg_header(header, "f", true, err);
    EXPECT_EQ(got.version_major, want.version_major);
    EXPECT_EQ(got.version_minor, want.version_minor);
    EXPECT_EQ(got.layer, want.layer);
    EXPECT_EQ(got.sample_rate, want.sample_rate);
    EXPECT_EQ(got.bitrate, want.bitrate);
    EXPECT_EQ(got.channel_mode, want.channel_mode);
    EXPECT_EQ(got.offset, 0);
    EXPECT_EQ(err.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    table, accepted_header,
    testing::Values(
        header_case{of({0xFF, 0xFB, 0x90, 0x64}), {1, 0, 3, 44100, 128, 1}},
        header_case{of({0xFF, 0xF3, 0x90, 0xC4}), {2, 0, 3, 22050, 80, 3}},
        header_case{of({0xFF, 0xFD, 0xE0, 0x00}), {1, 0, 2, 44100, 384, 0}},
        header_case{of({0xFF, 0xFF, 0xE0, 0x80}), {1, 0, 1, 44100, 448, 2}},   // MPEG-1 layer I index 14
        header_case{of({0xFF, 0xF7, 0xE4, 0x00}), {2, 0, 1, 24000, 256, 0}},   // MPEG-2 layer I index 14
        header_case{of({0xFF, 0xF5, 0x98, 0x40}), {2, 0, 2, 16000, 80, 1}},    // MPEG-2 layer II
        header_case{of({0xFF, 0xFB, 0x14, 0x00}), {1, 0, 3, 48000, 32, 0}},    // lowest MPEG-1 index
        header_case{of({0xFF, 0xFB, 0xE8, 0x00}), {1, 0, 3, 32000, 320, 0}},   // highest MPEG-1 layer III
        // Version 2.5 by frequency index 0, 1, 2; the reserved version code
        // (bit 19 set, bit 20 clear) is taken as version 2.5 too.
        header_case{of({0xFF, 0xE3, 0x50, 0x44}), {2, 5, 3, 11025, 40, 1}},
        header_case{of({0xFF, 0xE3, 0x54, 0x44}), {2, 5, 3, 12000, 40, 1}},
        header_case{of({0xFF, 0xE3, 0x58, 0x44}), {2, 5, 3, 8000, 40, 1}},
        header_case{of({0xFF, 0xEB, 0x58, 0x44}), {2, 5, 3, 8000, 40, 1}},
        header_case{of({0xFF, 0xE3, 0x98, 0xC0}), {2, 5, 3, 8000, 80, 3}}));

struct rejected_case {
    bytes header;
    std::string diagnostic;
};

void PrintTo(const rejected_case& c, std::ostream* os) { *os << mp3_bytes::hex_text(c.header); }

class rejected_header : public testing::TestWithParam<rejected_case> {};

TEST_P(rejected_header, reports_the_first_failed_test_only_when_verbose) {
    const auto& [header, diagnostic] = GetParam();
    sink verbose_err, quiet_err;
    EXPECT_EQ(find_mpeg_header(header, "x.mp3", true, verbose_err).bitrate, 0);
    EXPECT_EQ(verbose_err.text, diagnostic);
    EXPECT_EQ(find_mpeg_header(header, "x.mp3", false, quiet_err).bitrate, 0);
    EXPECT_EQ(quiet_err.text, "");
}

INSTANTIATE_TEST_SUITE_P(
    table, rejected_header,
    testing::Values(
        rejected_case{of({0xFF, 0xFB, 0x9C, 0x64}), "tunepeek: invalid mpeg header (0xfffb9c64) at: 0x0 in: x.mp3\n"},
        rejected_case{of({0xFF, 0xF9, 0x90, 0x64}), "tunepeek: invalid mpeg header (0xfff99064) at: 0x0 in: x.mp3\n"},
        // Both header faults and a bad bit rate: the header test comes first.
        rejected_case{of({0xFF, 0xF9, 0xFC, 0x64}), "tunepeek: invalid mpeg header (0xfff9fc64) at: 0x0 in: x.mp3\n"},
        rejected_case{of({0xFF, 0xFB, 0x00, 0x64}), "tunepeek: invalid bitrate index: 0x0 at: 0x0 in: x.mp3\n"},
        rejected_case{of({0xFF, 0xFB, 0xF0, 0x64}), "tunepeek: invalid bitrate index: 0xf at: 0x0 in: x.mp3\n"},
        // Not sync candidates at all: nothing to report.
        rejected_case{of({0xFF, 0xDB, 0x90, 0x64}), ""},
        rejected_case{of({0xFE, 0xFB, 0x90, 0x64}), ""},
        rejected_case{of({0x00, 0x00, 0x00, 0x00, 0x00}), ""}));

// Every bit rate of every row, as the standards' tables give them (ISO/IEC
// 11172-3 for MPEG-1, 13818-3 for the lower frequencies of versions 2 and
// 2.5), each read through a header that names it.
TEST(header_search, decodes_every_bit_rate_of_every_row) {
    constexpr int mpeg1[3][14] = {
        {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // layer I
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // layer II
        {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // layer III
    };
    constexpr int lower[3][14] = {
        {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // layer I
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // layer II
        {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // layer III
    };
    // The second header byte's version bits: MPEG-1, MPEG-2, version 2.5.
    for (const int version_bits : {0x18, 0x10, 0x00})
        for (int layer = 1; layer <= 3; ++layer)
            for (int index = 1; index <= 14; ++index) {
                const int second = 0xE0 | version_bits | (4 - layer) << 1;
                sink err;
                const auto got = find_mpeg_header(of({0xFF, second, index << 4, 0}), "f", false, err);
                const int expected = (version_bits == 0x18 ? mpeg1 : lower)[layer - 1][index - 1];
                EXPECT_EQ(got.bitrate, expected) << "version bits " << version_bits << ", layer " << layer
                                                 << ", index " << index;
            }
}

TEST(header_search, a_rejected_candidate_does_not_skip_the_next_position) {
    sink err;
    const auto header = find_mpeg_header(of({0xFF, 0xFF, 0xFB, 0x90, 0x64}), "a", true, err);
    EXPECT_EQ(err.text, "tunepeek: invalid bitrate index: 0xf at: 0x0 in: a\n");
    EXPECT_EQ(header.offset, 1);
    EXPECT_EQ(header.bitrate, 128);
}

TEST(header_search, offsets_are_hexadecimal_file_offsets) {
    bytes buffer = mp3_bytes::filled(0x1a3, 0) + of({0xFF, 0xFB, 0x9C, 0x64}) + of({0xFF, 0xFB, 0x90, 0x64});
    sink err;
    const auto header = find_mpeg_header(buffer, "a", true, err, 0x1000);
    EXPECT_EQ(err.text, "tunepeek: invalid mpeg header (0xfffb9c64) at: 0x11a3 in: a\n");
    EXPECT_EQ(header.offset, 0x11a7);
}

TEST(header_search, many_rejected_candidates_are_silent_without_verbose) {
    bytes buffer;
    for (int i = 0; i < 1000; ++i) buffer = buffer + of({0xFF, 0xFB, 0x00, 0x00});
    buffer = buffer + of({0xFF, 0xF3, 0x90, 0xC4});
    sink err;
    EXPECT_EQ(find_mpeg_header(buffer, "a", false, err).offset, 4000);
    EXPECT_EQ(err.text, "");
}

TEST(header_search, needs_all_four_bytes_among_those_read) {
    // A header whose last byte lies beyond the span is not seen.
    const bytes buffer = mp3_bytes::filled(10, 0) + of({0xFF, 0xFB, 0x90, 0x64});
    sink err;
    EXPECT_EQ(find_mpeg_header(std::span(buffer).first(13), "a", true, err).bitrate, 0);
    EXPECT_EQ(find_mpeg_header(buffer, "a", true, err).offset, 10);
    EXPECT_EQ(err.text, "");
    // The last three positions are never candidates, whatever follows them.
    EXPECT_EQ(find_mpeg_header(of({0, 0xFF, 0xFB, 0x90}), "a", true, err).bitrate, 0);
    EXPECT_EQ(find_mpeg_header(bytes{}, "a", true, err).bitrate, 0);
    EXPECT_EQ(err.text, "");
}

TEST(header_search, all_sync_bytes_report_every_position) {
    const bytes buffer = mp3_bytes::filled(8, 0xFF);
    sink err;
    EXPECT_EQ(find_mpeg_header(buffer, "a", true, err).bitrate, 0);
    std::string expected;
    for (int p = 0; p < 5; ++p)
        expected += "tunepeek: invalid mpeg header (0xffffffff) at: 0x" + std::to_string(p) + " in: a\n";
    EXPECT_EQ(err.text, expected);
}

TEST(header_search, finds_the_same_header_with_and_without_reports) {
    // Without verbose the search passes over blocks where no header can
    // begin; with it every candidate is looked at. Both must agree, on
    // buffers dense with near-headers, at every alignment and length.
    std::mt19937 random(12345);
    const int pool[] = {0xFF, 0xFF, 0xFF, 0xE0, 0xE3, 0xF3, 0xFB, 0xF9, 0x90, 0x9C, 0x00, 0xF0, 0x10, 0x64};
    for (int round = 0; round < 20000; ++round) {
        bytes buffer(random() % 200);
        for (auto& b : buffer) b = std::byte(pool[random() % std::size(pool)]);
        sink err;
        const auto quiet = find_mpeg_header(buffer, "a", false, err);
        const auto reported = find_mpeg_header(buffer, "a", true, err);
        ASSERT_EQ(quiet.bitrate, reported.bitrate) << round;
        ASSERT_EQ(quiet.offset, reported.offset) << round;
    }
}

}  // namespace
