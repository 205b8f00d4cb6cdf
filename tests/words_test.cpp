#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/folders.hpp"
#include "arguments/patterns.hpp"
#include "words/response_text.hpp"
#include "words/name_pattern.hpp"
#include "words/utf16.hpp"
#include "words/words.hpp"
#include "response_words.hpp"

using namespace tunepeek;

namespace {

// A word with its quoted runs of bytes shown in <>.
std::string shown(const response_word& word) {
    std::string text;
    for (std::size_t i = 0; i < word.text.size(); ++i) {
        const bool quoted = word.quoted.at(i) != 0;
        // A run opens where the byte before is unquoted and closes where the byte after is. Two
        // quoted parts that touch therefore show as one: "two 2"'x' gives <two 2x>. The index
        // tests come first so that i - 1 and i + 1 stay in range.
        if (quoted && (i == 0 || word.quoted[i - 1] == 0)) text += '<';
        text += word.text[i];
        if (quoted && (i + 1 == word.text.size() || word.quoted[i + 1] == 0)) text += '>';
    }
    return text;
}

// The same position goes into each call, which moves it past the word taken; the loop ends when no
// word is left. Marks and bytes must agree in number, since shown() looks up one mark per byte.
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
    // Empty quotes still make a word, an empty one. With no byte to carry a mark, it shows without
    // <>.
    EXPECT_EQ(words_of("\"\" ''"), (list{"", ""}));
    EXPECT_EQ(words_of("\"*.mp3\" *.mp3 \"*\".mp3 \"My Music\"/*.mp3"),
              (list{"<*.mp3>", "*.mp3", "<*>.mp3", "<My Music>/*.mp3"}));
    // Quotes do not end a word: a""b stays one word, and an @ in front of the quotes remains
    // unquoted while the name after it is marked. In "@x" the @ itself is marked, so the two can
    // be told apart.
    EXPECT_EQ(words_of("@\"my list.txt\" \"@x\" a\"\"b"), (list{"@<my list.txt>", "<@x>", "ab"}));
    // A quote left open runs to the end of the text.
    EXPECT_EQ(words_of("a \"b c\nd"), (list{"a", "<b c\nd>"}));
}

// Asked before the first word is taken (MS-DOS then has its buffers first).
TEST(response_words, a_text_holds_a_word_where_the_splitter_finds_one) {
    // No results are written here: holds_word() has to agree with what words_of() finds. The zero
    // byte needs its length given, as a view made from a plain literal would stop before it and be
    // empty.
    const std::string_view texts[] = {"",   " ", " \t\r\n\v\f", "x", "  a.mp3 ", "\"\"", " '", "\r\n@LIST.TXT\r\n",
                                      "\x1a", std::string_view("\0", 1)};
    for (const auto text : texts)
        EXPECT_EQ(holds_word(text), !words_of(text).empty()) << testing::PrintToString(std::string(text));
}

TEST(response_words, other_bytes_are_taken_as_they_are) {
    // Splitting goes by bytes and does not decode: a UTF-8 letter and a lone \xe9 pass side by
    // side, and a backslash escapes nothing.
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
        word_splitter splitter(64, true, false);
        text_in_pieces pieces(text, size);
        response_word word;
        while (splitter.next(pieces, word) == word_splitter::step::word) words.push_back(shown(word));
        EXPECT_EQ(words, (list{"one", "<two 2x>", "thr<ee>", "<open \" end>"}));
    }
}

// The words of a response file whose folder holds `entries`, a line taken
// whole shown in {}; "too long" where a word is.
list words_of_list(std::string_view text, const list& entries, std::size_t piece_size = 1 << 16,
                   bool names_hold_white_space = true) {
    word_splitter splitter(64, names_hold_white_space);
    text_in_pieces pieces(text, piece_size);
    response_word word;
    list words;
    for (;;) {
        const auto step = splitter.next(pieces, word);
        if (step == word_splitter::step::end) return words;
        if (step == word_splitter::step::too_long) {
            words.push_back("too long");
            return words;
        }
        EXPECT_EQ(word.quoted.size(), word.text.size()) << word.text;
        if (step == word_splitter::step::whole_line) {
            if (std::find(entries.begin(), entries.end(), word.text) != entries.end()) {
                words.push_back("{" + word.text + "}");
                continue;
            }
            splitter.split_line();
            continue;
        }
        words.push_back(shown(word));
    }
}

struct list_case {
    const char* what;
    std::string text;
    list entries;  // in the folder
    list words;
};

// Lists as ls, find, dir /b and Notepad write them: a line that names an
// entry whole is that name; otherwise the word rules, quotes paired within
// a line.
TEST(response_file_lines, a_line_that_names_an_entry_is_that_name) {
    const list_case cases[] = {
        {"a bare ls list", "a.mp3\nDon't Stop.mp3\nb.mp3\n", {"Don't Stop.mp3"}, {"a.mp3", "{Don't Stop.mp3}", "b.mp3"}},
        {"the apostrophe's line naming nothing: an ordinary character", "a.mp3\nDon't Stop.mp3\nb.mp3\n", {},
         {"a.mp3", "Don't", "Stop.mp3", "b.mp3"}},
        {"dir /b /s, CR LF", "C:\\Music\\Some Artist\\01 Song.mp3\r\nC:\\Music\\x.mp3\r\n",
         {"C:\\Music\\Some Artist\\01 Song.mp3"}, {"{C:\\Music\\Some Artist\\01 Song.mp3}", "C:\\Music\\x.mp3"}},
        {"Rock'n'Roll: two quotes that pair", "Rock'n'Roll.mp3\n", {"Rock'n'Roll.mp3"}, {"{Rock'n'Roll.mp3}"}},
        {"and naming nothing, by the word rules", "Rock'n'Roll.mp3\n", {}, {"Rock<n>Roll.mp3"}},
        {"the last line without its line end", "x\na b.mp3", {"a b.mp3"}, {"x", "{a b.mp3}"}},
        {"a blank in front", "  a.mp3\n", {"  a.mp3"}, {"{  a.mp3}"}},
        {"a pattern in a line taken whole is a name", "* b.mp3\n", {"* b.mp3"}, {"{* b.mp3}"}},
        {"and so is an @ word", "@my list\n", {"@my list"}, {"{@my list}"}},
        {"a line of one word is never looked up", "a.mp3\n", {"a.mp3"}, {"a.mp3"}},
        {"nor one with a blank at its end only", "a.mp3 \n", {"a.mp3 "}, {"a.mp3"}},
        {"nor a recipe's quoted line", "'a b.mp3'\n\"c d.mp3\"\n'Don'\"'\"'t.mp3'\n", {"'a b.mp3'", "\"c d.mp3\""},
         {"<a b.mp3>", "<c d.mp3>", "<Don't.mp3>"}},
        {"several quoted words on a line are", "\"a b\" 'c d'\n", {}, {"<a b>", "<c d>"}},
        {"a quote pairs on its line only", "a \"b\nc\" d\n", {}, {"a", "\"b", "c\"", "d"}},
        {"a quote of the other kind inside", "\"it's\" x'y\n", {}, {"<it's>", "x'y"}},
        {"after an ordinary quote, quotes pair again", "Don't \"a b\" c\n", {}, {"Don't", "<a b>", "c"}},
        {"a line of many words, longer than a name", "Don't a.mp3 b.mp3 c.mp3 d.mp3 e.mp3 f.mp3 g.mp3 h.mp3 i.mp3 j.mp3 k.mp3 l.mp3 'q r'\n",
         {}, {"Don't", "a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3", "g.mp3", "h.mp3", "i.mp3", "j.mp3", "k.mp3", "l.mp3", "<q r>"}},
        {"an ordinary quote after a word of the longest length makes it too long", std::string(64, 'x') + "' b\n", {},
         {"too long"}},
        {"white space lines", "\n \r\n\t\n   \n", {"   "}, {}},
        {"a line longer than a name is never taken whole", std::string(70, 'a') + " b\n", {std::string(70, 'a') + " b"},
         {"too long"}},
        {"a quote whose partner is further than a word can be is ordinary", "'x " + std::string(70, 'b') + "'\nc\n", {},
         {"'x", "too long"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::size_t piece_size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1 << 16}})
            EXPECT_EQ(words_of_list(c.text, c.entries, piece_size), c.words) << "pieces of " << piece_size;
    }
}

// Where names hold no white space (MS-DOS), a line is offered whole for its quotes only.
TEST(response_file_lines, where_names_hold_no_blank_only_a_line_with_a_quote_is_offered) {
    const list entries = {"DON'T.MP3", "GOOD.MP3 A", "IT'S GONE.MP3"};
    EXPECT_EQ(words_of_list("DON'T.MP3\r\nGOOD.MP3 A\r\nIT'S GONE.MP3\r\n", entries, 3, false),
              (list{"{DON'T.MP3}", "GOOD.MP3", "A", "IT'S", "GONE.MP3"}));
}

// Only what reaches the end of the text without white space ran to it.
TEST(response_file_lines, tell_whether_a_word_ran_to_the_end) {
    for (const auto& [text, last_ran_to_end] : {std::pair{"a b", true}, {"a b\n", false}, {"a b c\n", false},
                                                 {"x\na b", true}, {"'a' ", false}}) {
        word_splitter splitter(64, true);
        text_in_pieces pieces(text, 2);
        response_word word;
        bool ran_to_end = false;
        for (word_splitter::step step; (step = splitter.next(pieces, word)) != word_splitter::step::end;) {
            if (step == word_splitter::step::whole_line) splitter.split_line();
            ran_to_end = splitter.ran_to_end();
        }
        EXPECT_EQ(ran_to_end, last_ran_to_end) << text;
    }
}

struct pattern_case {
    const char* written;  // in response-file words
    bool is_pattern;
};

TEST(patterns, are_words_with_an_unquoted_star_question_mark_or_bracket) {
    // The deciding character itself must be unquoted. "*".mp3? is a pattern through its question
    // mark, while '['ab].mp3 is none: its opening bracket is quoted, and the closing one alone
    // does not count.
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

namespace {

struct utf16_case {
    std::u16string units;
    std::string bytes;
};

// Pairs become their code point; a surrogate without its pair keeps its own
// number in three bytes, wherever it stands.
TEST(utf16, becomes_utf8_and_a_lone_surrogate_its_wtf8_form) {
    const utf16_case cases[] = {
        {u"", ""},
        {u"a.mp3", "a.mp3"},
        {u"\u00c9t\u00e9", "\xc3\x89t\xc3\xa9"},
        {u"\u97f3\u697d", "\xe9\x9f\xb3\xe6\xa5\xbd"},
        {u"\U0001F3B5", "\xf0\x9f\x8e\xb5"},
        {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
        {{char16_t{0xD83C}}, "\xed\xa0\xbc"},
        {{char16_t{0xDFB5}, u'x'}, "\xed\xbe\xb5x"},
        {{char16_t{0xD83C}, u'x'}, "\xed\xa0\xbcx"},
        {{char16_t{0xD83C}, char16_t{0xD83C}, char16_t{0xDFB5}}, "\xed\xa0\xbc\xf0\x9f\x8e\xb5"},
        {{char16_t{0xDFB5}, char16_t{0xD83C}}, "\xed\xbe\xb5\xed\xa0\xbc"},
        {{u'a', char16_t{0}, u'b'}, std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        const auto bytes = wtf8_from_utf16(std::u16string_view(c.units));
        EXPECT_EQ(bytes, c.bytes) << testing::PrintToString(c.units);
        EXPECT_TRUE(is_wtf8(bytes)) << bytes;
    }
}

TEST(utf16, the_check_for_utf8_takes_only_shortest_forms_up_to_10ffff) {
    // A lone surrogate's three bytes pass this check, unlike in strict UTF-8. \xf4\x8f\xbf\xbf is
    // 0x10FFFF, the last code point; \xf4\x90\x80\x80 below would be 0x110000.
    for (const char* valid : {"", "plain", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xb5", "\xed\xa0\xbc", "\xf4\x8f\xbf\xbf"})
        EXPECT_TRUE(is_wtf8(valid)) << valid;
    // cp437 and Latin-1 letters, a cut sequence, overlong forms, past 0x10FFFF, a stray continuation.
    for (const char* invalid : {"\x90t\x82.mp3", "\xc9t\xe9", "\xc3", "\xe2\x82", "\xc0\xaf", "\xe0\x80\xaf",
                                "\xf0\x80\x80\xaf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\x80", "a\xc3(b"})
        EXPECT_FALSE(is_wtf8(invalid)) << invalid;
}

TEST(list_marks, say_how_a_list_is_written) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view start;
        response_encoding encoding;
        std::size_t length;
    } cases[] = {
        {"\xef\xbb\xbf" "a"sv, response_encoding::utf8, 3},
        {"\xff\xfe" "a\0"sv, response_encoding::utf16_little_endian, 2},
        {"\xfe\xff\0a"sv, response_encoding::utf16_big_endian, 2},
        {"\xef\xbb" "a"sv, response_encoding::unmarked, 0},
        {"\xef\xbb"sv, response_encoding::unmarked, 0},
        {"\xff"sv, response_encoding::unmarked, 0},
        {""sv, response_encoding::unmarked, 0},
        {"a\xff\xfe"sv, response_encoding::unmarked, 0},
    };
    for (const auto& c : cases) {
        const auto mark = mark_of(c.start);
        EXPECT_EQ(mark.encoding, c.encoding) << testing::PrintToString(std::string(c.start));
        EXPECT_EQ(mark.length, c.length) << testing::PrintToString(std::string(c.start));
    }
}

struct decoded {
    std::string text;
    text_end end = text_end::none;
    bool operator==(const decoded&) const = default;
};

// Lets a failed EXPECT_EQ print readable bytes and the number of the end reason.
std::ostream& operator<<(std::ostream& os, const decoded& d) {
    return os << testing::PrintToString(d.text) << " ended " << static_cast<int>(d.end);
}

// A list's bytes after its mark, in pieces of `size` bytes.
decoded decode_in_pieces(std::string_view bytes, response_encoding encoding, bool ctrl_z_ends, std::size_t size) {
    response_text text(encoding, ctrl_z_ends);
    decoded result;
    const auto take = [&](const response_text::piece& piece) {
        result.text += piece.text;
        if (piece.end != text_end::none) result.end = piece.end;
    };
    for (std::size_t begin = 0; begin < bytes.size(); begin += size) take(text.decode(bytes.substr(begin, size)));
    take(text.finish());
    return result;
}

// A UTF-16 list cut at an odd byte: the stray byte belongs to no word, and
// the list tells it, so that the words before stand unchanged.
TEST(response_text, drops_an_odd_last_byte_of_utf16_and_tells_it) {
    using namespace std::string_view_literals;
    for (const auto& [bytes, half] : {std::pair{"a\0b"sv, true}, {"a\0"sv, false}, {"\0a\0"sv, true}, {""sv, false},
                                      {"a\0\0\0b"sv, false}}) {
        for (const auto encoding : {response_encoding::utf16_little_endian, response_encoding::utf16_big_endian}) {
            response_text text(encoding, false);
            const auto piece = text.decode(bytes);
            if (piece.end == text_end::none) text.finish();
            EXPECT_EQ(text.ended_in_half_a_character(), half) << testing::PrintToString(std::string(bytes));
        }
    }
}

TEST(response_text, is_decoded_the_same_in_pieces_of_any_size_and_ends_at_a_zero_or_ctrl_z) {
    using enum response_encoding;
    using namespace std::string_view_literals;
    const struct {
        std::string_view bytes;
        response_encoding encoding;
        bool ctrl_z_ends;
        decoded expected;
    } cases[] = {
        {"a b\r\n\xc3\xa9"sv, unmarked, false, {"a b\r\n\xc3\xa9"}},
        {"a\x1a" "b"sv, unmarked, false, {"a\x1a" "b"}},
        {"a\x1a" "b\0"sv, unmarked, true, {"a", text_end::ctrl_z}},
        {"a\0b\x1a"sv, utf8, true, {"a", text_end::zero_byte}},
        {"a \0b"sv, unmarked, false, {"a ", text_end::zero_byte}},
        {"\xc9\0t\0\xe9\0\r\0\n\0"sv, utf16_little_endian, false, {"\xc3\x89t\xc3\xa9\r\n"}},
        {"\0\xc9\0t"sv, utf16_big_endian, false, {"\xc3\x89t"}},
        {"\x3c\xd8\xb5\xdf"sv, utf16_little_endian, false, {"\xf0\x9f\x8e\xb5"}},
        {"\x3c\xd8"sv, utf16_little_endian, false, {"\xed\xa0\xbc"}},
        {"a\0b"sv, utf16_little_endian, false, {"a"}},
        {"a\0\0\0b\0"sv, utf16_little_endian, false, {"a", text_end::zero_byte}},
        {"a\0\x1a\0b\0"sv, utf16_little_endian, true, {"a", text_end::ctrl_z}},
        {"a\0\x1a\0b\0"sv, utf16_little_endian, false, {"a\x1a" "b"}},
    };
    for (const auto& c : cases) {
        for (std::size_t size = 1; size <= c.bytes.size(); ++size) {
            EXPECT_EQ(decode_in_pieces(c.bytes, c.encoding, c.ctrl_z_ends, size), c.expected)
                << testing::PrintToString(std::string(c.bytes)) << " in pieces of " << size;
        }
    }
}

// The room reserved holds every piece's text: a piece of UTF-16 grows the
// buffer no further (a long list then costs no more memory).
TEST(response_text, a_piece_never_decodes_past_its_room) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1024}}) {
        // U+FFFF units take three bytes each; one piece ends in a pair's high half.
        std::string bytes;
        for (std::size_t i = 0; i + 2 < size; i += 2) bytes += "\xff\xff";
        bytes += "\x3c\xd8";
        response_text text(response_encoding::utf16_little_endian, false);
        text.reserve(size);
        const auto first = text.decode(std::string_view(bytes).substr(0, size));
        const auto second = text.decode("\xb5\xdf");
        EXPECT_LE(first.text.size(), response_text::decoded_room(size));
        EXPECT_LE(second.text.size(), response_text::decoded_room(size));
    }
}

}  // namespace

namespace {

// Each run converted apart, its bytes keeping the mark of the run: a
// converter that makes every byte two, and tells where its runs began.
TEST(response_words, are_converted_run_by_run_keeping_what_quotes_enclosed) {
    std::size_t position = 0;
    response_word word;
    ASSERT_TRUE(next_response_word("ab\"c d\"e''f", position, word));
    // The converter changes lengths, so marks cannot be kept by position: each run's new bytes,
    // the added bar included, take the mark of that run. The empty quotes leave e and f in one
    // run, hence three bars and not four.
    convert_runs(word, [](std::string_view run) {
        std::string converted = "|";
        for (const char c : run) converted += std::string(2, c);
        return converted;
    });
    EXPECT_EQ(shown(word), "|aabb<|cc  dd>|eeff");  // an empty pair of quotes encloses nothing
}

}  // namespace
