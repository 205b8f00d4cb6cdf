// Text from outside on its way to a terminal: each character that the
// terminal's charset does not call printable becomes one '?'.

#include <gtest/gtest.h>

#include <string>

#include "report/sink.hpp"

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
    // Their neighbours are left to the charset: U+061B, U+200D, U+2029, U+202F, U+2065, U+206A.
    for (const std::string neighbour :
         {"\xd8\x9b", "\xe2\x80\x8d", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\xa5", "\xe2\x81\xaa"})
        EXPECT_EQ(shown("a" + neighbour, utf8_all_printable, true), "a" + neighbour);
}

TEST(outside_text, goes_byte_for_byte_where_it_is_not_a_terminal) {
    for (const auto charset : {bytes_but_controls, made_up})
        EXPECT_EQ(shown("\x1b[2J x \x9b\x7f", charset, false), "\x1b[2J x \x9b\x7f");
}

}  // namespace
