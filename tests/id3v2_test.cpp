// The mark and the length of an ID3 version 2 tag, and how much of a file
// the header search passes over.

#include <gtest/gtest.h>

#include "id3/id3v2.hpp"
#include "mp3_bytes.hpp"

using namespace tunepeek;
using namespace mp3_bytes;

namespace {

// Runs a table of ten-byte tag starts through id3v2_tag_length, where 0 stands for no valid tag,
// then checks that id3v2_skip weighs that length against the file's size and that begins_with_id3
// needs all three mark bytes.
struct tag_length_case {
    bytes start;
    std::int64_t length;
};

void PrintTo(const tag_length_case& c, std::ostream* os) { *os << hex_text(c.start); }

class id3v2_length : public testing::TestWithParam<tag_length_case> {};

TEST_P(id3v2_length, of_the_tag_header) {
    EXPECT_EQ(id3v2_tag_length(GetParam().start), GetParam().length);
}

// Each size byte carries seven bits, and the ten header bytes are added: 2, 1 gives 2 * 128 + 1 =
// 257, so 267 in all. Four 0x7F bytes give the largest size, 0x0FFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    table, id3v2_length,
    testing::Values(
        tag_length_case{text("ID3") + of({3, 0, 0, 0, 0, 0, 0}), 10},
        tag_length_case{text("ID3") + of({3, 0, 0, 0, 0, 2, 1}), 10 + 257},
        tag_length_case{text("ID3") + of({4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}), 10 + 0x0FFFFFFF},
        tag_length_case{text("ID3") + of({4, 0, 0x10, 0, 0, 1, 0}), 10 + 128 + 10},  // footer
        tag_length_case{text("ID3") + of({3, 0, 0x10, 0, 0, 1, 0}), 10 + 128},       // no footer before 4
        tag_length_case{text("ID3") + of({3, 0, 0, 0, 0, 0x80, 0}), 0},               // size byte >= 0x80
        tag_length_case{text("ID3") + of({0xFF, 0, 0, 0, 0, 1, 0}), 0},               // version 0xFF
        tag_length_case{text("ID3") + of({3, 0xFF, 0, 0, 0, 1, 0}), 0},               // revision 0xFF
        tag_length_case{text("ID3") + of({3, 0, 0, 0, 0, 1}), 0},                     // cut short
        tag_length_case{text("id3") + of({3, 0, 0, 0, 0, 1, 0}), 0}));

TEST(id3v2_skip, only_a_well_formed_tag_that_fits_in_the_file) {
    const auto tag = text("ID3") + of({3, 0, 0, 0, 0, 2, 1});  // 267 bytes
    // The span holds just the ten header bytes; the file's size comes as the second argument. A
    // tag may end exactly at the file's end, but one byte less gives 0.
    EXPECT_EQ(id3v2_skip(tag, 267), 267);
    EXPECT_EQ(id3v2_skip(tag, 266), 0);
    EXPECT_EQ(id3v2_skip(text("ID3") + of({3, 0, 0, 0, 0, 0x80, 1}), 1000), 0);
    EXPECT_TRUE(begins_with_id3(text("ID3")));
    EXPECT_FALSE(begins_with_id3(text("ID")));
    // Long enough, so the lower-case letter alone rejects it.
    EXPECT_FALSE(begins_with_id3(text("Id3xxxxxxx")));
}

}  // namespace
