#include <gtest/gtest.h>

#include <vector>

#include "platform/folders.hpp"
#include "words/name_pattern.hpp"
#include "arguments/patterns.hpp"
#include "words/words.hpp"

using namespace tunepeek;

namespace {

// A word with its quoted runs of bytes shown in <>.
std::string shown(const response_word& word) {
    std::string text;
    for (std::size_t i = 0; i < word.text.size(); ++i) {
        const bool quoted = word.quoted.at(i) != 0;
        if (quoted && (i == 0 || word.quoted[i - 1] == 0)) text += '<';
        text += word.text[i];
        if (quoted && (i + 1 == word.text.size() || word.quoted[i + 1] == 0)) text += '>';
    }
    return text;
}

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::size_t position = 0;
    response_word word;
    while (next_response_word(text, position, word)) {
        EXPECT_EQ(word.quoted.size(), word.text.size()) << word.text;
        words.push_back(shown(word));
    }
    return words;
}

using list = std::vector<std::string>;

TEST(response_words, are_separated_by_white_space) {
    EXPECT_EQ(words_of("a.mp3 b.mp3\n\tc.mp3\r\n"), (list{"a.mp3", "b.mp3", "c.mp3"}));
    EXPECT_EQ(words_of(""), list{});
    EXPECT_EQ(words_of(" \n\t "), list{});
    EXPECT_EQ(words_of("-v\nx"), (list{"-v", "x"}));
}

TEST(response_words, quotes_group_are_removed_and_mark_what_they_enclose) {
    EXPECT_EQ(words_of("\"my song.mp3\" 'its \"title\".mp3'"), (list{"<my song.mp3>", "<its \"title\".mp3>"}));
    EXPECT_EQ(words_of("dir/\"a b\"/c.mp3 next"), (list{"dir/<a b>/c.mp3", "next"}));
    EXPECT_EQ(words_of("\"\" ''"), (list{"", ""}));
    EXPECT_EQ(words_of("\"*.mp3\" *.mp3 \"*\".mp3 \"My Music\"/*.mp3"),
              (list{"<*.mp3>", "*.mp3", "<*>.mp3", "<My Music>/*.mp3"}));
    EXPECT_EQ(words_of("@\"my list.txt\" \"@x\" a\"\"b"), (list{"@<my list.txt>", "<@x>", "ab"}));
    // A quote left open runs to the end of the text.
    EXPECT_EQ(words_of("a \"b c\nd"), (list{"a", "<b c\nd>"}));
}

TEST(response_words, other_bytes_are_taken_as_they_are) {
    EXPECT_EQ(words_of("back\\slash \xc3\xa9t\xe9 @nested"), (list{"back\\slash", "\xc3\xa9t\xe9", "@nested"}));
    EXPECT_EQ(words_of(std::string_view("a\0b c", 5)), (list{std::string("a\0b", 3), "c"}));
}

// A text that arrives in pieces gives the words that it gives whole,
// wherever the pieces are cut: in white space, in a word, in quotes.
TEST(response_words, are_the_same_in_pieces_of_any_size) {
    const std::string_view text = "  one \"two 2\"'x'  thr\"ee\"\n 'open \" end";
    for (std::size_t size = 1; size <= text.size(); ++size) {
        SCOPED_TRACE(size);
        std::vector<std::string> words;
        word_splitter splitter;
        response_word word;
        for (std::size_t begin = 0; begin < text.size(); begin += size) {
            const auto piece = text.substr(begin, size);
            for (std::size_t position = 0; splitter.next(piece, position, word);) words.push_back(shown(word));
        }
        if (splitter.finish()) words.push_back(shown(word));
        EXPECT_EQ(words, (list{"one", "<two 2x>", "thr<ee>", "<open \" end>"}));
    }
}

struct pattern_case {
    const char* written;  // in response-file words
    bool is_pattern;
};

TEST(patterns, are_words_with_an_unquoted_star_question_mark_or_bracket) {
    const pattern_case cases[] = {
        {"*.mp3", true},        {"track?.mp3", true},   {"[ab].mp3", true},         {"plain.mp3", false},
        {"{a,b}.mp3", false},   {"\"*.mp3\"", false},   {"'track?'.mp3", false},    {"\"[ab]\".mp3", false},
        {"\"My Music\"/*.mp3", true}, {"\"*\".mp3?", true}, {"'['ab].mp3", false}, {"\"*\"[ab]", true},
    };
    for (const auto& c : cases) {
        std::size_t position = 0;
        response_word word;
        ASSERT_TRUE(next_response_word(c.written, position, word));
        EXPECT_EQ(is_pattern(word.pattern()), c.is_pattern) << c.written;
    }
}

// The roots that lead a pattern are taken as written: with Windows' rules, a
// drive, "\\server\share\" and the "\\?\" and "\\.\" forms, whose "?" is no pattern.
TEST(patterns, take_the_root_in_front_as_written) {
    const name_rules windows{same_ascii_letter, "/\\", true, true, 64 * 1024}, posix{nullptr, "/", false, false, 64 * 1024};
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
