/*
 * Checks the text that report_stream and report_totals write into a sink for files described only
 * by a size and a hand-made MPEG header, so no audio is read. report_stream writes a "File" line,
 * then an "Info" line, and adds the file to a run_totals. Two parameterized suites each cut one of
 * these lines out of the text and compare it with a table. The remaining tests cover the header's
 * offset, sums over several files, and masking of the file name.
 */
#include <gtest/gtest.h>

#include "mpeg/stream.hpp"

using namespace tunepeek;

namespace {

// Sets only the fields the report lines depend on; the others, offset among them, keep
// mpeg_header's defaults.
mpeg_header header(int major, int minor, int layer, unsigned rate, int bitrate, int mode) {
    mpeg_header h;
    h.version_major = major;
    h.version_minor = minor;
    h.layer = layer;
    h.sample_rate = rate;
    h.bitrate = bitrate;
    h.channel_mode = mode;
    return h;
}

struct file_line_case {
    std::int64_t size;
    int bitrate;
    // The whole first line with its newline, which the test keeps when it cuts the text.
    std::string line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the type
// it prints.
void PrintTo(const file_line_case& c, std::ostream* os) { *os << c.size << "_bytes_at_" << c.bitrate << "_kbit"; }

class file_line : public testing::TestWithParam<file_line_case> {};

TEST_P(file_line, shows_size_in_kib_and_estimated_time) {
    const auto& [size, bitrate, expected] = GetParam();
    sink out;
    run_totals totals;
    report_stream(out, "a.mp3", size, header(1, 0, 3, 44100, bitrate, 0), totals);
    // Were no newline written, npos + 1 would wrap to 0 and the cut text be empty, so the
    // comparison would still fail.
    EXPECT_EQ(out.text.substr(0, out.text.find('\n') + 1), expected);
}

// One kbit/s is 125 bytes a second, so 128 gives 16000. The first case is 4000000 bytes: 250
// seconds, shown as 4:10, and 3906.25 KiB, cut to 3906K. Both values round down, and minutes run
// on past 59 without hours.
INSTANTIATE_TEST_SUITE_P(
    table, file_line,
    testing::Values(
        file_line_case{250 * 16000, 128, "File   : a.mp3 (3906K, 4:10s)\n"},
        file_line_case{59 * 16000, 128, "File   : a.mp3 (921K, 0:59s)\n"},
        file_line_case{60 * 16000, 128, "File   : a.mp3 (937K, 1:00s)\n"},
        // An exact multiple of the bytes a second, and one byte less.
        file_line_case{10 * 40000, 320, "File   : a.mp3 (390K, 0:10s)\n"},
        file_line_case{10 * 40000 - 1, 320, "File   : a.mp3 (390K, 0:09s)\n"},
        file_line_case{15999, 128, "File   : a.mp3 (15K, 0:00s)\n"},
        file_line_case{75 * 60 * 1000, 8, "File   : a.mp3 (4394K, 75:00s)\n"},
        file_line_case{129, 128, "File   : a.mp3 (0K, 0:00s)\n"},
        file_line_case{1023, 128, "File   : a.mp3 (0K, 0:00s)\n"},
        file_line_case{1024, 128, "File   : a.mp3 (1K, 0:00s)\n"},
        // Sizes past 4 GiB are exact: 5 GiB at 128 kbit/s.
        file_line_case{5LL << 30, 128, "File   : a.mp3 (5242880K, 5592:24s)\n"}));

struct info_line_case {
    mpeg_header header;
    std::string line;
};

void PrintTo(const info_line_case& c, std::ostream* os) {
    const auto& h = c.header;
    *os << "mpeg_" << h.version_major << "." << h.version_minor << "_layer_" << h.layer << "_" << h.sample_rate << "Hz_"
        << h.bitrate << "_kbit_mode_" << h.channel_mode;
}

class info_line : public testing::TestWithParam<info_line_case> {};

TEST_P(info_line, names_version_layer_frequency_rate_and_mode) {
    sink out;
    run_totals totals;
    // Size and name reach only the first line, which is cut away below, so their values don't
    // matter here.
    report_stream(out, "a", 100000, GetParam().header, totals);
    EXPECT_EQ(out.text.substr(out.text.find('\n') + 1), GetParam().line);
}

// Channel modes 0, 1 and 2 all read "Stereo"; only 3 reads "Mono".
INSTANTIATE_TEST_SUITE_P(
    table, info_line,
    testing::Values(
        info_line_case{header(1, 0, 3, 44100, 128, 0), "Info   : MPEG ver 1.0 layer 3, freq 44100Hz, KBit/s 128, Stereo\n"},
        info_line_case{header(1, 0, 2, 48000, 384, 1), "Info   : MPEG ver 1.0 layer 2, freq 48000Hz, KBit/s 384, Stereo\n"},
        info_line_case{header(2, 0, 1, 16000, 256, 2), "Info   : MPEG ver 2.0 layer 1, freq 16000Hz, KBit/s 256, Stereo\n"},
        info_line_case{header(2, 0, 3, 22050, 80, 3), "Info   : MPEG ver 2.0 layer 3, freq 22050Hz, KBit/s 80, Mono\n"},
        info_line_case{header(2, 5, 3, 8000, 8, 3), "Info   : MPEG ver 2.5 layer 3, freq 8000Hz, KBit/s 8, Mono\n"}));

// 320000 bytes at 16000 a second are exactly 20 seconds, so taking the 5000 bytes of offset off
// the size would show 0:19.
TEST(stream_lines, header_offset_plays_no_part_in_the_time) {
    auto at_start = header(1, 0, 3, 44100, 128, 1);
    auto further_in = at_start;
    further_in.offset = 5000;
    sink a, b;
    run_totals totals;
    report_stream(a, "f", 320000, at_start, totals);
    report_stream(b, "f", 320000, further_in, totals);
    EXPECT_EQ(a.text, b.text);
}

TEST(stream_lines, totals_add_each_file_and_do_not_wrap) {
    run_totals totals;
    sink out;
    // The LL matters: 3 << 30 does not fit in a 32-bit int. The two sizes together also pass 4
    // GiB, beyond 32 unsigned bits.
    report_stream(out, "a", 3LL << 30, header(1, 0, 3, 44100, 128, 1), totals);
    report_stream(out, "b", 3LL << 30, header(1, 0, 3, 44100, 64, 1), totals);
    EXPECT_EQ(totals.files, 2);
    EXPECT_EQ(totals.bytes, 6LL << 30);
    // Each file's seconds are worked out at its own bitrate: 201326 + 402653 = 603979, which is
    // 10066:19.
    EXPECT_EQ(totals.seconds, (3LL << 30) / 16000 + (3LL << 30) / 8000);
    sink total_line;
    report_totals(total_line, totals);
    EXPECT_EQ(total_line.text, "Total  : 2 files 6291456K 10066:19s\n");
}

TEST(stream_lines, file_name_is_masked_only_on_a_terminal) {
    run_totals totals;
    sink to_file, to_terminal;
    to_terminal.to_terminal = true;
    const std::string name = "a\x1b[2J\tb\x7f\xc3\xa9.mp3";
    report_stream(to_file, name, 2000, header(1, 0, 3, 44100, 128, 1), totals);
    report_stream(to_terminal, name, 2000, header(1, 0, 3, 44100, 128, 1), totals);
    EXPECT_EQ(to_file.text.substr(0, to_file.text.find('\n')), "File   : " + name + " (1K, 0:00s)");
    // Escape, tab and DEL each become one "?", while the two bytes above 0x7F pass through the
    // sink's default charset unchanged.
    EXPECT_EQ(to_terminal.text.substr(0, to_terminal.text.find('\n')),
              "File   : a?[2J?b?\xc3\xa9.mp3 (1K, 0:00s)");
}

}  // namespace
