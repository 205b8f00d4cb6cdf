// The Windows member's pure text rules, tested here as well as by the
// Windows program under Wine: the command line's words (the C runtime's
// rules) and the tests' launcher that quotes for them; names between the
// program's bytes and UTF-16, lone surrogates among them, which Wine's
// files cannot hold.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "windows_command_line.hpp"
#include "platform/windows/command_line.hpp"
#include "platform/windows/wide_text.hpp"
#include "words/utf16.hpp"

using namespace tunepeek;

namespace {

using list = std::vector<std::string>;

TEST(windows_command_line, is_split_by_the_c_runtimes_rules) {
    const struct {
        std::string line;
        list words;
    } cases[] = {
        {R"(tunepeek "abc" d	e)", {"abc", "d", "e"}},
        // A backslash is itself but before a double quote.
        {R"(tunepeek a\\b d"e f"g h)", {R"(a\\b)", "de fg", "h"}},
        {R"(tunepeek a\\\"b c d)", {R"(a\"b)", "c", "d"}},
        {R"(tunepeek a\\\\"b c" d e)", {R"(a\\b c)", "d", "e"}},
        {R"(tunepeek "C:\My Music\*.mp3" C:\x\ "C:\y\\")", {R"(C:\My Music\*.mp3)", R"(C:\x\)", R"(C:\y\)"}},
        // "" inside quotes is one literal quote, and the quotes go on.
        {R"(tunepeek "a""b c" "say ""hi""")", {R"(a"b c)", R"(say "hi")"}},
        {R"(tunepeek a""b "")", {"ab", ""}},
        // An apostrophe is an ordinary character, and so are [ and @.
        {R"(tunepeek Don't.mp3 'a b' Live[2001].mp3 @list)", {"Don't.mp3", "'a", "b'", "Live[2001].mp3", "@list"}},
        // Explorer's line for dropped files: only a name with a blank quoted.
        {R"("C:\Tools\tunepeek.exe" "C:\x\My Song.mp3" C:\x\Don't.mp3 C:\x\plain.mp3)",
         {R"(C:\x\My Song.mp3)", R"(C:\x\Don't.mp3)", R"(C:\x\plain.mp3)"}},
        // A quote left open runs to the end.
        {R"(tunepeek "a b  )", {"a b  "}},
        // The program's name ends at a blank outside quotes; its backslashes are plain.
        {R"("C:\dir\" a)", {"a"}},
        {R"(tune"peek x"y z)", {"z"}},
        {"tunepeek", {}},
        {"tunepeek  \t ", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_command_line(c.line), c.words) << c.line;
}

// Whatever the words, the launcher's line gives them back as they were.
TEST(windows_command_line, as_the_launcher_quotes_it_gives_back_the_words) {
    const list words = {"plain", "", "a b", "tab\there", "Don't", R"(C:\My Music\)", R"(end\\)", R"(q"uote)",
                        R"(\")", R"(\\")", R"(a\\\b)", "\"", "\"\"", "[x].mp3", "@list", "new\nline", "é 音"};
    EXPECT_EQ(split_command_line("tunepeek " + launcher::windows_command_line(words)), words);
    for (const auto& word : words)
        EXPECT_EQ(split_command_line("tunepeek " + launcher::windows_command_line({word})), list{word}) << word;
    // Every short run of the characters that the rules treat apart.
    const std::string alphabet = "a \t\\\"'";
    std::mt19937 random(19);
    for (int round = 0; round < 5000; ++round) {
        list some(random() % 4);
        for (auto& word : some)
            for (auto length = random() % 7; length > 0; --length) word += alphabet[random() % alphabet.size()];
        const auto line = launcher::windows_command_line(some);
        ASSERT_EQ(split_command_line("tunepeek " + line), some) << line;
    }
}

std::string to_bytes(std::u16string_view wide) { return wtf8_from_utf16(wide); }

TEST(windows_names, cross_to_utf16_and_back_unchanged) {
    const struct {
        std::u16string wide;
        std::string bytes;
    } cases[] = {
        {u"a.mp3", "a.mp3"},
        {u"Été Привет 音楽", "Été Привет 音楽"},
        {u"\U0001F3B5.mp3", "\xF0\x9F\x8E\xB5.mp3"},        // a pair: four bytes
        {u"\xD800", "\xED\xA0\x80"},                         // lone surrogates: three each
        {u"a\xDFFF" u"b\xDBFF", "a\xED\xBF\xBF" "b\xED\xAF\xBF"},
        {u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},     // low before high: no pair
        {u"\x7F\x80\x7FF\x800\xFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_bytes(c.wide), c.bytes);
        std::u16string back;
        EXPECT_TRUE(append_utf16(c.bytes, back)) << c.bytes;
        EXPECT_EQ(back, c.wide) << c.bytes;
    }
}

TEST(windows_names, of_bytes_that_are_no_utf8_are_refused) {
    for (const std::string bytes : {"\xFF", "a\x80", "\xC3", "\xC3(", "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF",
                                    "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xE2\x82",
                                    // a pair written as two lone surrogates names the four-byte character
                                    "\xED\xA0\xBC\xED\xBE\xB5"}) {
        std::u16string wide;
        EXPECT_FALSE(append_utf16(bytes, wide)) << testing::PrintToString(bytes);
    }
    // Surrogates are characters of names only.
    EXPECT_EQ(utf8_character_at("\xED\xA0\x80", true).length, 3u);
    EXPECT_EQ(utf8_character_at("\xED\xA0\x80", false).length, 0u);
    EXPECT_EQ(utf8_character_at("\xC3\xA9x", false).code, U'\u00E9');
}

// Bytes that convert give themselves back, and so does every UTF-16 text,
// lone surrogates and all: one name has one form on each side.
TEST(windows_names, have_one_form_on_each_side) {
    const std::string bytes_seen = "a\x80\x8f\x90\xa0\xbf\xc2\xc3\xdf\xe0\xed\xef\xf0\xf4\xff";
    const std::u16string units_seen = u"a\x7f\x80\x7ff\x800\xd7ff\xe000\xffff\xd800\xdbff\xdc00\xdfff";
    std::mt19937 random(8);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        for (auto length = random() % 9; length > 0; --length) bytes += bytes_seen[random() % bytes_seen.size()];
        std::u16string wide;
        if (append_utf16(bytes, wide)) {
            ASSERT_EQ(to_bytes(wide), bytes) << testing::PrintToString(bytes);
        }

        std::u16string units;
        for (auto length = random() % 6; length > 0; --length) units += units_seen[random() % units_seen.size()];
        std::u16string back;
        ASSERT_TRUE(append_utf16(to_bytes(units), back));
        ASSERT_EQ(back, units);
    }
}

}  // namespace
