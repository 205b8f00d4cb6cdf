// Text from outside on its way to a terminal: each character that the
// terminal's charset does not call printable becomes one '?'.

#include <gtest/gtest.h>

#include <string>

#include "report/sink.hpp"
#include "report/utf8.hpp"

using namespace tunepeek;

namespace {

// A made-up charset with characters of two bytes: 'w' begins a printable
// one, 'x' one that is not; 'z' claims no length at all; '!' is a control.
leading_character made_up(std::string_view text) {
    switch (text.front()) {
        case 'w': return {2, true};
        case 'x': return {2, false};
        case 'z': return {0, false};
        default: return {1, text.front() != '!'};
    }
}

struct masking {
    const char* what;
    terminal_charset charset;
    std::string text, shown;
};

std::string shown(const std::string& text, terminal_charset charset, bool to_terminal) {
    sink to;
    to.to_terminal = to_terminal;
    to.charset = charset;
    put(to, outside{text});
    return to.text;
}

TEST(outside_text, on_a_terminal_shows_each_character_that_is_not_printable_as_one_question_mark) {
    const masking cases[] = {
        {"C0 controls and DEL", bytes_but_controls, "\x1b[31m\t\n\x7f", "?[31m???"},
        {"every other byte as it is", bytes_but_controls, "\x9b\xc2\x9b\xff ~", "\x9b\xc2\x9b\xff ~"},
        {"a printable character of two bytes, whole", made_up, "awbc", "awbc"},
        {"one that is not printable, one '?'", made_up, "axbc", "a?c"},
        {"a character cut short by the end takes the rest", made_up, "aw", "aw"},
        {"and is one '?' when not printable", made_up, "ax", "a?"},
        {"a character of no length is one byte", made_up, "zz!", "???"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(c.text, c.charset, true), c.shown);
    }
}

// A charset that decodes UTF-8 of up to three bytes and calls every
// character printable, as locales call the controls of the text's direction.
leading_character utf8_all_printable(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i]) & 0x3F); };
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80 || text.size() < 2) return {1, true, lead};
    if (lead < 0xE0) return {2, true, (char32_t{lead} & 0x1F) << 6 | byte(1)};
    if (text.size() < 3) return {text.size(), true, 0};
    return {3, true, (char32_t{lead} & 0x0F) << 12 | byte(1) << 6 | byte(2)};
}

TEST(outside_text, on_a_terminal_shows_each_control_of_the_text_direction_as_one_question_mark) {
    // U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069.
    const char* const controls[] = {"\xd8\x9c",     "\xe2\x80\x8e", "\xe2\x80\x8f", "\xe2\x80\xaa",
                                    "\xe2\x80\xab", "\xe2\x80\xac", "\xe2\x80\xad", "\xe2\x80\xae",
                                    "\xe2\x81\xa6", "\xe2\x81\xa7", "\xe2\x81\xa8", "\xe2\x81\xa9"};
    for (const std::string control : controls) {
        SCOPED_TRACE(control);
        EXPECT_EQ(shown("song" + control + "3pm.exe", utf8_all_printable, true), "song?3pm.exe");
        EXPECT_EQ(shown("song" + control + "3pm.exe", utf8_all_printable, false), "song" + control + "3pm.exe");
    }
    // Their neighbours are left to the charset: U+061B, U+200A, U+2029, U+202F, U+2065, U+206A.
    for (const std::string neighbour :
         {"\xd8\x9b", "\xe2\x80\x8a", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\xa5", "\xe2\x81\xaa"})
        EXPECT_EQ(shown("a" + neighbour, utf8_all_printable, true), "a" + neighbour);
}

// Characters that show nothing make two names look the same: on a
// terminal each is one '?'; the joiners only where they stand between two
// visible characters, which they shape (a Persian word, an emoji sequence).
TEST(outside_text, on_a_terminal_shows_each_invisible_character_as_one_question_mark) {
    const masking cases[] = {
        {"zero width space", utf8_all_printable, "a\u200Bb", "a?b"},
        {"word joiner", utf8_all_printable, "a\u2060b", "a?b"},
        {"invisible plus", utf8_all_printable, "a\u2064b", "a?b"},
        {"a byte order mark inside", utf8_all_printable, "\uFEFFab", "?ab"},
        {"Mongolian vowel separator", utf8_all_printable, "a\u180Eb", "a?b"},
        {"soft hyphen", utf8_all_printable, "a\u00ADb", "a?b"},
        {"neighbours shown: U+2065 is none of them", utf8_all_printable, "a\u2065\u200A\u00ACb", "a\u2065\u200A\u00ACb"},
        {"non-joiner in a Persian word", utf8_all_printable, "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
         "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
        {"joiners of an emoji sequence", utf8_all_printable, "\u2764\u200D\u2B50\u200D\u2B50", "\u2764\u200D\u2B50\u200D\u2B50"},
        {"a joiner at the start", utf8_all_printable, "\u200Dab", "?ab"},
        {"at the end", utf8_all_printable, "ab\u200C", "ab?"},
        {"beside a blank", utf8_all_printable, "a \u200Db a\u200D b", "a ?b a? b"},
        {"two in a row", utf8_all_printable, "a\u200D\u200Db", "a??b"},
        {"beside an invisible one", utf8_all_printable, "a\u200B\u200Cb", "a??b"},
        {"beside a control", bytes_but_controls, "a\x01\u200Db", "a?\u200Db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(c.text, c.charset, true), c.shown);
        EXPECT_EQ(shown(c.text, c.charset, false), c.text);
    }
}

// A made-up legacy code page: 0xC0 to 0xFF are U+0410 on (as Windows-1251
// has them), 0x81 has no letter, 0x85 claims U+0085 (a C1 control, which
// must still be masked), 0x9D is U+200C; 0x8A begins a pair with the next byte.
legacy_character made_up_legacy(std::string_view text) {
    const auto byte = static_cast<unsigned char>(text.front());
    if (byte >= 0xC0) return {1, char32_t{0x0410} + (byte - 0xC0)};
    switch (byte) {
        case 0x81: return {1, 0};
        case 0x85: return {1, 0x85};
        case 0x9D: return {1, 0x200C};
        case 0x8A: return {2, 0x4E00};
        default: return {1, byte};
    }
}

// A UTF-8 locale's charset: every valid character printable but the controls.
leading_character utf8_but_c1(std::string_view text) {
    const auto c = utf8_character_at(text, false);
    if (c.length == 0) return {1, false, 0};
    return {c.length, c.code >= 0x20 && !(c.code >= 0x7F && c.code < 0xA0), c.code};
}

std::string tag_shown(const std::string& text, bool to_terminal, legacy_code_page letters) {
    sink to;
    to.to_terminal = to_terminal;
    to.charset = utf8_but_c1;
    to.tag_letters = letters;
    put(to, tag_text{text});
    return to.text;
}

// A tag's text on a UTF-8 terminal: valid UTF-8 is itself, every other byte
// the legacy code page's letter, and then masked as any character.
TEST(tag_text, on_a_terminal_is_utf8_or_letters_of_the_legacy_code_page) {
    const struct {
        const char* what;
        std::string text, shown;
    } cases[] = {
        {"ASCII", "Abba", "Abba"},
        {"legacy letters", "\xcf\xf0\xe8", "\u041F\u0440\u0438"},
        {"valid UTF-8 as it is", "\xd0\x9f\xd1\x80", "\u041F\u0440"},
        {"both in one text", "\xcf \xd0\x9f", "\u041F \u041F"},
        {"a UTF-8 lead byte without its follower is a letter", "\xd0x", "\u0420x"},
        {"so at the end", "x\xd0", "x\u0420"},
        {"a byte without a letter", "a\x81" "b", "a?b"},
        {"a letter that is a C1 control is masked", "a\x85" "b", "a?b"},
        {"so is a C1 control in UTF-8", "a\xc2\x85" "b", "a?b"},
        {"and a C0 control", "a\x1b[2J", "a?[2J"},
        {"a pair of a double-byte code page", "\x8a\x40!", "\u4E00!"},
        {"a pair is bounded by the end of the text", "a\x8a", "a\u4E00"},
        {"an invisible letter", "a\x9d b", "a? b"},
        {"between two letters it joins", "\xe0\x9d\xe1", "\u0430\u200C\u0431"},
        {"an invisible character in UTF-8", "a\xe2\x80\x8b" "b", "a?b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tag_shown(c.text, true, made_up_legacy), c.shown);
        EXPECT_EQ(tag_shown(c.text, false, made_up_legacy), c.text) << "a file or pipe gets the bytes";
    }
    // Without a legacy code page a tag is outside text like any other.
    EXPECT_EQ(tag_shown("\xcf\xd0\x9f\x1b", true, nullptr), "?\u041F?");
}

// File names keep the terminal's own rule: no legacy letters.
TEST(tag_text, letters_are_for_tags_only) {
    sink to;
    to.to_terminal = true;
    to.charset = utf8_but_c1;
    to.tag_letters = made_up_legacy;
    put(to, outside{"\xcf\xd0\x9f"});
    EXPECT_EQ(to.text, "?\u041F");
}

TEST(outside_text, goes_byte_for_byte_where_it_is_not_a_terminal) {
    for (const auto charset : {bytes_but_controls, made_up})
        EXPECT_EQ(shown("\x1b[2J x \x9b\x7f", charset, false), "\x1b[2J x \x9b\x7f");
}

}  // namespace
