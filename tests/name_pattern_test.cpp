// The matching of one name against a pattern, as response files and the
// Windows command line expand patterns: letters folded where the platform's
// names ignore case, compared as they are on POSIX.

#include <fnmatch.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/folders.hpp"
#include "words/name_pattern.hpp"
#include "words/words.hpp"
#include "response_words.hpp"

using tunepeek::name_matches;
using tunepeek::same_ascii_letter;

namespace {

struct match_case {
    const char* pattern;
    const char* name;
    bool matches;
    bool matches_with_case = matches;  // when letters must agree in case too
};

TEST(name_pattern, matches_as_the_cases_say) {
    const match_case cases[] = {
        {"*.mp3", "a.mp3", true},
        {"*.mp3", "a.mp3x", false},
        {"*.mp3", ".mp3", true},  // hidden entries are left out by the caller
        {"*", "", true},
        {"?", "", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYcZ", false},
        {"*a*a", "aaa", true},
        {"s?ng", "song", true},
        {"s?ng", "sng", false},
        // Windows finds names regardless of case, so letters match so.
        {"*.MP3", "a.mp3", true, false},
        {"SONG.mp3", "song.MP3", true, false},
        {"[a-c]x", "Bx", true, false},
        {"[A-C]x", "bx", true, false},
        {"[!a-c]x", "Bx", false, true},
        {"[^a]x", "bx", true},
        {"[]a]", "]", true},
        {"[!]a]", "]", false},
        {"[a-]", "-", true},
        {"[x", "[x", true},  // no closing "]": a plain byte
        {"[x", "x", false},
        {"[a-", "[a-", true},
        {"\xc3\xa9*", "\xc3\xa9t\xc3\xa9.mp3", true},
        {"\xc9", "\xe9", false},  // only ASCII letters fold
    };
    for (const auto& c : cases) {
        EXPECT_EQ(name_matches(c.pattern, c.name, same_ascii_letter), c.matches) << c.pattern << " ~ " << c.name;
        EXPECT_EQ(name_matches(c.pattern, c.name, nullptr), c.matches_with_case) << c.pattern << " ~ " << c.name;
    }
}

// A platform's letters of more than one byte: as UTF-8, "\xc3\xa9" (e acute)
// is one letter with "\xc3\x89" (E acute), and the Kelvin sign
// "\xe2\x84\xaa" one with "k" and "K", of another length.
bool same_test_letter(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length) {
    const std::string_view letters[][3] = {{"\xc3\xa9", "\xc3\x89"}, {"k", "K", "\xe2\x84\xaa"}};
    for (const auto& forms : letters)
        for (const auto form_a : forms)
            for (const auto form_b : forms)
                if (!form_a.empty() && !form_b.empty() && a.starts_with(form_a) && b.starts_with(form_b)) {
                    a_length = form_a.size();
                    b_length = form_b.size();
                    return true;
                }
    return same_ascii_letter(a, b, a_length, b_length);
}

TEST(name_pattern, letters_of_several_bytes_match_by_the_platforms_comparison) {
    const match_case cases[] = {
        {"\xc3\xa9*", "\xc3\x89t\xc3\xa9.mp3", true},
        {"*T\xc3\x89.MP3", "\xc3\x89t\xc3\xa9.mp3", true},
        {"\xc3\x89t\xc3\xa9.mp3", "\xc3\xa9T\xc3\x89.MP3", true},
        {"\xc3\xa9", "\xc3\xa9\xc3\xa9", false},
        {"\xe2\x84\xaa*", "kelvin", true},
        {"*k", "\xe2\x84\xaa", true},
        {"?", "\xe2\x84\xaa", false},  // ? and [set] stand for one byte, as always
        {"???", "\xc3\x89t", true},
        {"[\xc3\xa9]t", "\xc3\x89t", false},
        {"\xc3[\x89\xa9]t", "\xc3\xa9t", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_matches(c.pattern, c.name, same_test_letter), c.matches) << c.pattern << " ~ " << c.name;
}

// A quoted metacharacter in a pattern stands only for itself, in a set too.
TEST(name_pattern, quoted_bytes_match_only_themselves) {
    const match_case cases[] = {
        {"\"*\".mp3", "*.mp3", true},   {"\"*\".mp3", "a.mp3", false},
        {"'?'*", "?x", true},           {"'?'*", "ax", false},
        {"*\"*\"", "x*", true},         {"*\"*\"", "x", false},
        {"\"a*b\"*", "a*bcd", true},    {"\"a*b\"*", "aXbcd", false},
        {"\"[\"ab]", "[ab]", true},     {"\"[\"ab]", "a", false},
        {"[a\"]\"]", "]", true},        {"[a\"]\"]", "a", true},       {"[a\"]\"]", "b", false},
        {"[\"!\"a]", "!", true},        {"[\"!\"a]", "b", false},
        {"[a\"-\"c]", "-", true},       {"[a\"-\"c]", "b", false},
        {"'S'*", "s", true, false},     // case is the file system's, quoted or not
    };
    for (const auto& c : cases) {
        std::size_t position = 0;
        tunepeek::response_word word;
        ASSERT_TRUE(tunepeek::next_response_word(c.pattern, position, word));
        EXPECT_EQ(name_matches(word.pattern(), c.name, same_ascii_letter), c.matches) << c.pattern << " ~ " << c.name;
        EXPECT_EQ(name_matches(word.pattern(), c.name, nullptr), c.matches_with_case) << c.pattern << " ~ " << c.name;
    }
}

using tunepeek::name_dialect;

// "*.*" is every name and "*." the names without an extension at the MS-DOS
// and Windows prompts; POSIX matches both as they are written.
TEST(name_pattern, star_dot_star_and_star_dot_as_each_prompt_matches_them) {
    struct dialect_case {
        const char* pattern;
        const char* name;
        bool posix, dos_and_windows;
    };
    const dialect_case cases[] = {
        {"*.*", "README", false, true},
        {"*.*", "A.MP3", true, true},
        {"*.*", "A.B.C", true, true},
        {"S*.*", "SONG", false, true},
        {"S*.*", "TUNE", false, false},
        {"*.", "README", false, true},
        {"*.", "A.MP3", false, false},
        {"SONG.", "SONG", false, true},
        {"*.MP3", "MP3", false, false},
        {"*.MP?", "A.MP", false, false},  // Windows: one unit; DOS: see below
        {"\"*.*\"", "README", false, false},  // quoted: a name
    };
    for (const auto& c : cases) {
        std::size_t position = 0;
        tunepeek::response_word word;
        ASSERT_TRUE(tunepeek::next_response_word(c.pattern, position, word));
        EXPECT_EQ(name_matches(word.pattern(), c.name, nullptr), c.posix) << c.pattern << " ~ " << c.name;
        EXPECT_EQ(name_matches(word.pattern(), c.name, same_ascii_letter, name_dialect::windows), c.dos_and_windows)
            << c.pattern << " ~ " << c.name << " (Windows)";
        if (std::string_view(c.pattern) != "*.MP?") {
            EXPECT_EQ(name_matches(word.pattern(), c.name, same_ascii_letter, name_dialect::ms_dos), c.dos_and_windows)
                << c.pattern << " ~ " << c.name << " (MS-DOS)";
        }
    }
}

// MS-DOS: "?" is one byte, and a run of them that ends the name or the
// extension of the pattern matches fewer bytes too, as DIR does.
TEST(name_pattern, ms_dos_question_marks_at_a_parts_end_match_nothing_too) {
    const match_case cases[] = {
        {"SONG000?.MP3", "SONG000.MP3", true},
        {"SONG000?.MP3", "SONG0001.MP3", true},
        {"SONG000?.MP3", "SONG00012.MP3", false},
        {"SONG????.MP3", "SONG.MP3", true},
        {"SONG????.MP3", "SONG12.MP3", true},
        {"A.MP?", "A.MP", true},
        {"A.MP?", "A.MP3", true},
        {"A.???", "A", true},  // "*.*" as for an extension left out
        {"A?", "A", true},
        {"A?B.MP3", "AB.MP3", false},  // not at a part's end
        {"A?B.MP3", "AXB.MP3", true},
        {"?", "", true},
        {"?.MP3", "\x82.MP3", true},  // a byte of the OEM code page: one byte
        {"?X", "\x82X", true},
        {"?X", "X", false},
        {"\"?\".MP3", ".MP3", false},  // quoted: itself
    };
    for (const auto& c : cases) {
        std::size_t position = 0;
        tunepeek::response_word word;
        ASSERT_TRUE(tunepeek::next_response_word(c.pattern, position, word));
        EXPECT_EQ(name_matches(word.pattern(), c.name, same_ascii_letter, name_dialect::ms_dos), c.matches)
            << c.pattern << " ~ " << c.name;
    }
}

// Windows: "?" is one UTF-16 unit of the name, so one letter of the Basic
// Multilingual Plane, whatever its UTF-8 length, and half of one beyond it.
TEST(name_pattern, windows_question_mark_is_one_utf16_unit) {
    const match_case cases[] = {
        {"?t?.mp3", "\xc3\x89t\xc3\xa9.mp3", true},   // Été.mp3
        {"?????.mp3", "\xc3\x89t\xc3\xa9.mp3", false},
        {"???.mp3", "\xc3\x89t\xc3\xa9.mp3", true},
        {"?", "\xe2\x84\xaa", true},                  // the Kelvin sign, three bytes
        {"?", "\xf0\x9f\x98\x80", false},              // U+1F600: two units
        {"??", "\xf0\x9f\x98\x80", true},
        {"???", "\xf0\x9f\x98\x80", false},
        {"*?", "\xf0\x9f\x98\x80", true},
        {"?*", "\xf0\x9f\x98\x80", true},
        {"*??", "\xc3\xa9", false},
        {"*\xc3\xa9", "a\xc3\xa9", true},
        {"a?b", "a\xed\xa0\x80" "b", true},            // a lone surrogate, as the converter writes it
        {"a??b", "a\xff\xfe" "b", true},                // bytes that begin no character: one unit each
        {"?", "", false},
        {"A?", "A", false},                            // no DOS rule here
    };
    for (const auto& c : cases)
        EXPECT_EQ(name_matches(c.pattern, c.name, same_ascii_letter, name_dialect::windows), c.matches)
            << c.pattern << " ~ " << c.name;
}

// Windows' matching on UTF-16 units, the reference: "*" any run of units,
// "?" one unit, every other unit itself.
bool units_match(std::u16string_view pattern, std::u16string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern[0] == u'*')
        return units_match(pattern.substr(1), name) || (!name.empty() && units_match(pattern, name.substr(1)));
    return !name.empty() && (pattern[0] == u'?' || pattern[0] == name[0]) &&
           units_match(pattern.substr(1), name.substr(1));
}

// Every pattern and name of a few characters of one, two, three and four
// UTF-8 bytes (one or two UTF-16 units): the matcher agrees with the
// reference on the units.
TEST(name_pattern, windows_matching_agrees_with_matching_utf16_units) {
    struct character {
        std::string utf8;
        std::u16string utf16;
    };
    const std::vector<character> letters = {
        {"a", u"a"}, {"\xc3\xa9", u"\u00e9"}, {"\xe2\x82\xac", u"\u20ac"}, {"\xf0\x9f\x98\x80", u"\U0001F600"}};
    const character star{"*", u"*"}, question{"?", u"?"};
    std::vector<std::vector<const character*>> patterns{{}}, names{{}};
    for (std::size_t length = 0; length < 3; ++length) {
        const auto shorter = patterns;
        for (const auto& p : shorter) {
            if (p.size() != length) continue;
            for (const auto* c : {&letters[0], &letters[1], &letters[3], &star, &question}) {
                auto longer = p;
                longer.push_back(c);
                patterns.push_back(longer);
            }
        }
    }
    for (std::size_t length = 0; length < 3; ++length) {
        const auto shorter = names;
        for (const auto& n : shorter) {
            if (n.size() != length) continue;
            for (const auto& c : letters) {
                auto longer = n;
                longer.push_back(&c);
                names.push_back(longer);
            }
        }
    }
    ASSERT_EQ(patterns.size(), 1u + 5 + 25 + 125);
    ASSERT_EQ(names.size(), 1u + 4 + 16 + 64);
    const auto join = [](const std::vector<const character*>& text) {
        std::string bytes;
        std::u16string units;
        for (const auto* c : text) {
            bytes += c->utf8;
            units += c->utf16;
        }
        return std::pair{bytes, units};
    };
    std::size_t disagreements = 0;
    for (const auto& p : patterns)
        for (const auto& n : names) {
            const auto [pattern, pattern_units] = join(p);
            const auto [name, name_units] = join(n);
            const bool expected = units_match(pattern_units, name_units);
            if (name_matches(pattern, name, same_ascii_letter, name_dialect::windows) != expected && ++disagreements <= 10)
                ADD_FAILURE() << '"' << pattern << "\" ~ \"" << name << "\": the units say " << expected;
        }
    EXPECT_EQ(disagreements, 0u);
}

// Every text up to `length` bytes long made of `alphabet`.
std::vector<std::string> all_texts(const std::string& alphabet, std::size_t length) {
    std::vector<std::string> texts{""};
    for (std::size_t begin = 0; texts.back().size() < length;) {
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i)
            for (char c : alphabet) texts.push_back(texts[i] + c);
        begin = end;
    }
    return texts;
}

// glibc's fnmatch matches nothing where a "[" without its "]" leaves a range
// open at the end ("[a-"); POSIX makes such a "[" a plain byte, as here.
bool leaves_a_range_open(const std::string& pattern) {
    const auto open = pattern.rfind('[');
    if (open == std::string::npos || !pattern.ends_with('-')) return false;
    auto first = open + 1;
    if (first < pattern.size() && (pattern[first] == '!' || pattern[first] == '^')) ++first;
    if (first < pattern.size() && pattern[first] == ']') ++first;
    return pattern.find(']', first) == std::string::npos;
}

// The matching is that of POSIX without escapes, letters folded to one case or not.
TEST(name_pattern, agrees_with_fnmatch_on_every_short_pattern) {
    const auto patterns = all_texts("aB-*?[]!", 4);
    const auto names = all_texts("Ab-[]!", 3);
    for (const bool ignore_case : {true, false}) {
        SCOPED_TRACE(ignore_case ? "ignoring case" : "with case");
        const int flags = FNM_NOESCAPE | (ignore_case ? FNM_CASEFOLD : 0);
        std::size_t disagreements = 0;
        for (const auto& pattern : patterns)
            for (const auto& name : names) {
                if (leaves_a_range_open(pattern)) continue;
                const bool expected = ::fnmatch(pattern.c_str(), name.c_str(), flags) == 0;
                if (name_matches(pattern, name, ignore_case ? same_ascii_letter : nullptr) != expected && ++disagreements <= 10)
                    ADD_FAILURE() << '"' << pattern << "\" ~ \"" << name << "\": fnmatch says " << expected;
            }
        EXPECT_EQ(disagreements, 0u);
    }
}

}  // namespace
