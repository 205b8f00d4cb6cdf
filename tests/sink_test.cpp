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

TEST(outside_text, goes_byte_for_byte_where_it_is_not_a_terminal) {
    for (const auto charset : {bytes_but_controls, made_up})
        EXPECT_EQ(shown("\x1b[2J x \x9b\x7f", charset, false), "\x1b[2J x \x9b\x7f");
}

}  // namespace
