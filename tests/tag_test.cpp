/*
 * Checks how the final 128 bytes of an MP3 file are turned into the printed tag report. Each
 * report test builds tag bytes, mostly with id3v1_tag, sometimes patches single bytes by offset,
 * and passes them through show, which runs show_id3v1_tag on two in-memory sinks and returns their
 * text for comparison. Two parameterised suites cover the track bytes and the genre byte, while
 * the genre names and is_blank are tested directly. No file is opened: the tail, the file size and
 * whether the file begins with ID3 are plain arguments, so they can be combined freely.
 */
#include <gtest/gtest.h>

#include "id3/genres.hpp"
#include "id3/tag.hpp"
#include "mp3_bytes.hpp"

using namespace tunepeek;
using mp3_bytes::bytes;
using mp3_bytes::operator+;
using mp3_bytes::id3v1_fields;
using mp3_bytes::id3v1_tag;

namespace {

struct shown {
    std::string out, err;
};

// The size is passed separately from the tail and defaults to a value far above 128, so a test
// meets the too-short check only when it asks for it.
shown show(const bytes& tail, bool begins_with_id3 = false, std::int64_t size = 100000,
           bool terminal = false) {
    sink out, err;
    // Must be set before the call below, since masking of control bytes depends on it; the error
    // sink keeps its default.
    out.to_terminal = terminal;
    show_id3v1_tag(out, err, "song.mp3", size, tail, begins_with_id3);
    return {out.text, err.text};
}

// A tag with every byte given: `fill` for the text fields, then changes.
bytes raw_tag(int fill, int genre) {
    // 3 + 124 + 1 gives the full 128 bytes. The fill also covers the comment's last two bytes, so
    // a non-zero fill never forms a track number. The plus needs the using declaration above:
    // bytes is a std::vector, so lookup by argument would search only std.
    return mp3_bytes::text("TAG") + mp3_bytes::filled(124, fill) + mp3_bytes::of({genre});
}

TEST(id3v1_tag, shows_fields_in_report_order_then_track_genre_and_empty_line) {
    const auto got = show(id3v1_tag({"Title", "Artist", "Album", "2001", "Comment", 7, 17}));
    EXPECT_EQ(got.out,
              "Artist : Artist\nTitle  : Title\nAlbum  : Album\nYear   : 2001\n"
              "Comment: Comment\nTrack  : 7\nGenre  : Rock\n\n");
    EXPECT_EQ(got.err, "");
}

TEST(id3v1_tag, blank_fields_are_left_out) {
    // Track 0 and genre 255 add no line of their own, so the lone newline is the one that ends
    // every successful report.
    EXPECT_EQ(show(id3v1_tag({"", "", "", "", "", 0, 255})).out, "\n");
    EXPECT_EQ(show(id3v1_tag({" \t\r\n\v\f", "   ", "", "    ", " ", 0, 255})).out, "\n");
    // Blanks, a zero byte, then text: the text ends at the zero byte.
    auto tag = id3v1_tag({"", "", "", "", "", 0, 255});
    const auto after_blanks = mp3_bytes::text("  ") + mp3_bytes::of({0}) + mp3_bytes::text("hidden");
    // Offset 33 is the artist field: 3 bytes of identifier and 30 of title come before it.
    std::copy(after_blanks.begin(), after_blanks.end(), tag.begin() + 33);
    EXPECT_EQ(show(tag).out, "\n");
}

TEST(id3v1_tag, texts_are_printed_as_stored) {
    // Thirty bytes without a zero byte, trailing blanks, high-bit bytes.
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    // The title fills its field with no zero byte to end it, so a reader that ran past 30 bytes
    // would show the artist's text as well.
    const auto got = show(id3v1_tag({thirty, "Trailing  ", "\xc4\xe9\xff", "19\xb2", "", 0, 255}));
    EXPECT_EQ(got.out, "Artist : Trailing  \nTitle  : " + thirty + "\nAlbum  : \xc4\xe9\xff\nYear   : 19\xb2\n\n");
    // A field of nothing but high-bit bytes, which are never white space.
    EXPECT_EQ(show(raw_tag(0xA0, 255)).out.substr(0, 39), "Artist : " + std::string(30, '\xa0'));
}

TEST(id3v1_tag, control_bytes_are_masked_only_on_a_terminal) {
    const auto tag = id3v1_tag({"a\x1b]0;x\x07\x7f", "", "", "", "", 0, 255});
    EXPECT_EQ(show(tag).out, "Title  : a\x1b]0;x\x07\x7f\n\n");
    EXPECT_EQ(show(tag, false, 100000, true).out, "Title  : a?]0;x??\n\n");
}

struct track_case {
    int byte_28, byte_29;
    std::string lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it, instead of
// dumping the struct's raw bytes.
void PrintTo(const track_case& c, std::ostream* os) { *os << "comment_bytes_" << c.byte_28 << "_" << c.byte_29; }

class track_rule : public testing::TestWithParam<track_case> {};

TEST_P(track_rule, needs_a_zero_then_a_non_zero_byte) {
    auto tag = id3v1_tag({"", "", "", "", std::string(28, 'c'), 0, 255});
    // The comment starts at 97 = 3 + 30 + 30 + 30 + 4. Both bytes are patched here because
    // id3v1_tag always puts a zero before a track number, so it could not build a pair such as 32
    // and 12.
    tag[97 + 28] = std::byte(GetParam().byte_28);
    tag[97 + 29] = std::byte(GetParam().byte_29);
    EXPECT_EQ(show(tag).out, GetParam().lines);
}

// The 28 letters reach exactly up to the two bytes under test, so anything after them in an
// expected line comes from those bytes.
const std::string comment_line = "Comment: " + std::string(28, 'c');
INSTANTIATE_TEST_SUITE_P(
    table, track_rule,
    testing::Values(track_case{0, 12, comment_line + "\nTrack  : 12\n\n"},
                    track_case{0, 200, comment_line + "\nTrack  : 200\n\n"},
                    track_case{0, 255, comment_line + "\nTrack  : 255\n\n"},
                    track_case{0, 0, comment_line + "\n\n"},
                    // Not a version 1.1 tag: both bytes belong to the comment.
                    track_case{' ', 12, comment_line + " \x0c\n\n"},
                    track_case{'d', 'e', comment_line + "de\n\n"}));

struct genre_case {
    int genre;
    std::string lines;
};

void PrintTo(const genre_case& c, std::ostream* os) { *os << "genre_" << c.genre; }

class genre_line : public testing::TestWithParam<genre_case> {};

TEST_P(genre_line, names_the_genre_or_says_unknown) {
    EXPECT_EQ(show(id3v1_tag({"", "", "", "", "", 0, GetParam().genre})).out, GetParam().lines);
}

// 147 is the last index with a name and 148 the first without; 255 differs from 254 in printing no
// genre line at all.
INSTANTIATE_TEST_SUITE_P(
    table, genre_line,
    testing::Values(genre_case{0, "Genre  : Blues\n\n"}, genre_case{79, "Genre  : Hard Rock\n\n"},
                    genre_case{80, "Genre  : Folk\n\n"}, genre_case{125, "Genre  : Dance Hall\n\n"},
                    genre_case{126, "Genre  : Goa\n\n"}, genre_case{147, "Genre  : Synthpop\n\n"},
                    genre_case{148, "Genre  : unknown genre\n\n"},
                    genre_case{254, "Genre  : unknown genre\n\n"}, genre_case{255, "\n"}));

// Joining the names makes one comparison cover spelling, order and count. The separator after the
// last name is dropped first, and the three lookups then pin single indexes.
TEST(genre_names, are_the_148_names_letter_for_letter) {
    const std::string expected =
        "Blues|Classic Rock|Country|Dance|Disco|Funk|Grunge|Hip-Hop|Jazz|Metal|"
        "New Age|Oldies|Other|Pop|R&B|Rap|Reggae|Rock|Techno|Industrial|"
        "Alternative|Ska|Death Metal|Pranks|Soundtrack|Euro-Techno|Ambient|Trip-Hop|Vocal|Jazz+Funk|"
        "Fusion|Trance|Classical|Instrumental|Acid|House|Game|Sound Clip|Gospel|Noise|"
        "AlternRock|Bass|Soul|Punk|Space|Meditative|Instrumental Pop|Instrumental Rock|Ethnic|Gothic|"
        "Darkwave|Techno-Industrial|Electronic|Pop-Folk|Eurodance|Dream|Southern Rock|Comedy|Cult|Gangsta|"
        "Top 40|Christian Rap|Pop/Funk|Jungle|Native American|Cabaret|New Wave|Psychadelic|Rave|Showtunes|"
        "Trailer|Lo-Fi|Tribal|Acid Punk|Acid Jazz|Polka|Retro|Musical|Rock & Roll|Hard Rock|"
        "Folk|Folk-Rock|National Folk|Swing|Fast Fusion|Bebob|Latin|Revival|Celtic|Bluegrass|"
        "Avantgarde|Gothic Rock|Progressive Rock|Psychedelic Rock|Symphonic Rock|Slow Rock|Big Band|"
        "Chorus|Easy Listening|Acoustic|"
        "Humour|Speech|Chanson|Opera|Chamber Music|Sonata|Symphony|Booty Bass|Primus|Porn Groove|"
        "Satire|Slow Jam|Club|Tango|Samba|Folklore|Ballad|Power Ballad|Rhythmic Soul|Freestyle|"
        "Duet|Punk Rock|Drum Solo|Acapella|Euro-House|Dance Hall|Goa|Drum & Bass|Club-House|Hardcore|"
        "Terror|Indie|BritPop|Negerpunk|Polsk Punk|Beat|Christian Gangsta Rap|Heavy Metal|Black Metal|"
        "Crossover|"
        "Contemporary Christian|Christian Rock|Merengue|Salsa|Thrash Metal|Anime|JPop|Synthpop";
    std::string joined;
    for (auto name : genre_names) joined += std::string(name) + "|";
    joined.pop_back();
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(genre_names[14], "R&B");
    EXPECT_EQ(genre_names[67], "Psychadelic");
    EXPECT_EQ(genre_names[127], "Drum & Bass");
}

TEST(id3v1_tag, lower_case_identifier_is_no_tag) {
    auto tag = id3v1_tag({"Title", "", "", "", "", 0, 1});
    // Only the case of the identifier changes; the title and genre stay valid, so the missing
    // report is due to these three bytes alone.
    tag[0] = std::byte{'t'}, tag[1] = std::byte{'a'}, tag[2] = std::byte{'g'};
    EXPECT_EQ(show(tag).out, "\n");
    EXPECT_EQ(show(tag, true).err, "tunepeek: ID3 tag V2.X is not supported: song.mp3\n");
}

// The version 1 tag wins: the unsupported-version message appears only when the tail holds no such
// tag.
TEST(id3v1_tag, a_file_beginning_with_id3_shows_its_version_1_tag) {
    const auto got = show(id3v1_tag({"T", "", "", "", "", 0, 255}), true);
    EXPECT_EQ(got.out, "Title  : T\n\n");
    EXPECT_EQ(got.err, "");
}

TEST(id3v1_tag, failures_print_a_diagnostic_and_no_empty_line) {
    const auto tag = id3v1_tag({"T", "", "", "", "", 0, 1});
    // The first case has a whole tag but a size of 127, so the size alone decides. Below 3 bytes
    // the identifier cannot be read, which is a read error; from 3 to 127 bytes beginning with
    // TAG, the entry ends too early.
    const struct {
        bytes tail;
        bool id3;
        std::int64_t size;
        std::string err;
    } cases[] = {
        {tag, false, 127, "tunepeek: file too short to contain ID3 V1.X tag: song.mp3\n"},
        {bytes(tag.begin(), tag.begin() + 2), false, 1000, "tunepeek: error whilst attempting to read tag: song.mp3\n"},
        {bytes{}, false, 1000, "tunepeek: error whilst attempting to read tag: song.mp3\n"},
        {bytes(tag.begin(), tag.begin() + 127), false, 1000, "tunepeek: error, premature end of TAG entry: song.mp3\n"},
        {bytes(tag.begin(), tag.begin() + 3), false, 1000, "tunepeek: error, premature end of TAG entry: song.mp3\n"},
        {mp3_bytes::filled(128, 0), true, 1000, "tunepeek: ID3 tag V2.X is not supported: song.mp3\n"},
    };
    for (const auto& c : cases) {
        const auto got = show(c.tail, c.id3, c.size);
        EXPECT_EQ(got.out, "") << c.err;
        EXPECT_EQ(got.err, c.err);
    }
    // A short tail without "TAG" is simply no tag.
    EXPECT_EQ(show(mp3_bytes::text("TAX"), false, 1000).out, "\n");
}

// 0x08 and 0x0E lie just outside the run from tab to carriage return. 0x85 and 0xA0 count as
// spaces in Latin-1, but must not here, whatever the sign of char.
TEST(is_blank, white_space_is_the_six_classic_bytes) {
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \t\n\v\f\r"));
    EXPECT_FALSE(is_blank(" x "));
    EXPECT_FALSE(is_blank("\x08"));
    EXPECT_FALSE(is_blank("\x0e"));
    EXPECT_FALSE(is_blank("\xa0"));
    EXPECT_FALSE(is_blank("\x85"));
}

}  // namespace
