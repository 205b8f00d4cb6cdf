#include <gtest/gtest.h>

#include <vector>

#include "words/name_pattern.hpp"
#include "words/patterns.hpp"
#include "words/words.hpp"

using namespace tunepeek;

namespace {

// Each word, with a '*' in front when some of it was quoted.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::size_t position = 0;
    response_word word;
    while (next_response_word(text, position, word)) words.push_back((word.quoted ? "*" : "") + word.text);
    return words;
}

using list = std::vector<std::string>;

TEST(response_words, are_separated_by_white_space) {
    EXPECT_EQ(words_of("a.mp3 b.mp3\n\tc.mp3\r\n"), (list{"a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(words_of(""), list{});
    EXPECT_EQ(words_of(" \n\t "), list{});
    EXPECT_EQ(words_of("-v\nx"), (list{"-v", "x"}));
}

TEST(response_words, quotes_group_and_are_removed) {
    EXPECT_EQ(words_of("\"my song.mp3\" 'its \"title\".mp3'"), (list{"*my song.mp3", "*its \"title\".mp3"}));
    EXPECT_EQ(words_of("dir/\"a b\"/c.mp3 next"), (list{"*dir/a b/c.mp3", "next"}));
    EXPECT_EQ(words_of("\"\" ''"), (list{"*", "*"}));
    EXPECT_EQ(words_of("\"*.mp3\" *.mp3"), (list{"**.mp3", "*.mp3"}));
    // A quote left open runs to the end of the text.
    EXPECT_EQ(words_of("a \"b c\nd"), (list{"a", "*b c\nd"}));
}

TEST(response_words, other_bytes_are_taken_as_they_are) {
    EXPECT_EQ(words_of("back\\slash \xc3\xa9t\xe9 @nested"), (list{"back\\slash", "\xc3\xa9t\xe9", "@nested"}));
    EXPECT_EQ(words_of(std::string_view("a\0b c", 5)), (list{std::string("a\0b", 3), "c"}));
}

TEST(patterns, are_words_with_star_question_mark_or_bracket) {
    EXPECT_TRUE(is_pattern("*.mp3"));
    EXPECT_TRUE(is_pattern("track?.mp3"));
    EXPECT_TRUE(is_pattern("[ab].mp3"));
    EXPECT_FALSE(is_pattern("plain.mp3"));
    EXPECT_FALSE(is_pattern("{a,b}.mp3"));
}

// The roots that lead a pattern are taken as written: with Windows' rules, a
// drive, "\\server\share\" and the "\\?\" and "\\.\" forms, whose "?" is no pattern.
TEST(patterns, take_the_root_in_front_as_written) {
    const name_rules windows{same_ascii_letter, "/\\", true, true}, posix{nullptr, "/", false, false};
    const struct {
        const char* pattern;
        std::size_t windows, posix;
    } cases[] = {
        {"*.mp3", 0, 0},
        {"C:*.mp3", 2, 0},
        {"C:\\Music\\*.mp3", 2, 0},
        {"?:\\*.mp3", 0, 0},
        {"\\\\?\\C:\\Music\\*.mp3", 7, 0},
        {"\\\\.\\C:\\*.mp3", 7, 0},
        {"\\\\?\\UNC\\server\\share\\*.mp3", 21, 0},
        {"\\\\server\\share\\*.mp3", 15, 0},
        {"//server/share//*.mp3", 16, 0},
        {"\\\\server", 8, 0},
        {"\\\\?\\Volume{1}\\*", 14, 0},
        {"\\Music\\*.mp3", 0, 0},
        {"\\\\\\x\\*", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settled_length(c.pattern, windows), c.windows) << c.pattern;
        EXPECT_EQ(settled_length(c.pattern, posix), c.posix) << c.pattern;
    }
}

}  // namespace
