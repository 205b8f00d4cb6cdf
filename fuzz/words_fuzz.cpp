// Word splitting by the start-up's rules on any text. Each call must move forward,
// stop at unquoted white space, and give the bytes it passed over less the
// quotes that it took as delimiters, each marked quoted when it stood
// inside them; no word is left when only white space is. The text taken in
// pieces (of a size the first byte chooses) gives the same words. A word
// without an unquoted pattern character matches its own bytes and nothing
// longer. Taken apart by its lines, as a response file is, no word holds a
// line end or is longer than the longest, and pieces give the same words.
//
// The same input as a response file's bytes: its mark read, its text
// decoded whole and in pieces gives the same text and the same end. That
// text holds no zero byte (nor Ctrl-Z where that ends a list) and ends only
// at one; UTF-8 and unmarked lists give their bytes, UTF-16 gives WTF-8
// that leads back to the same units, an odd last byte dropped and told.

#include <algorithm>
#include <vector>

#include "check.hpp"
#include "words/response_text.hpp"
#include "words/name_pattern.hpp"
#include "words/utf16.hpp"
#include "words/words.hpp"
#include "response_words.hpp"

using namespace tunepeek;

namespace {

bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::vector<response_word> in_pieces(std::string_view text, std::size_t piece_size) {
    std::vector<response_word> words;
    word_splitter splitter(64 * 1024, true, false);
    text_in_pieces pieces(text, piece_size);
    response_word word;
    while (splitter.next(pieces, word) == word_splitter::step::word) words.push_back(word);
    return words;
}

// A response file's words by its lines, each line offered whole taken or
// not by `take_whole`: none holds a line end, none is longer than the
// longest, a line taken is all quoted; in pieces of any size the same.
std::vector<response_word> listed_words(std::string_view text, std::size_t piece_size, bool take_whole) {
    constexpr std::size_t longest = 40;
    word_splitter splitter(longest, true);
    text_in_pieces pieces(text, piece_size);
    std::vector<response_word> words;
    response_word word;
    for (;;) {
        const auto step = splitter.next(pieces, word);
        if (step == word_splitter::step::end || step == word_splitter::step::too_long) break;
        FUZZ_REQUIRE(word.text.find('\n') == std::string::npos && word.text.size() <= longest);
        FUZZ_REQUIRE(word.quoted.size() == word.text.size());
        if (step == word_splitter::step::whole_line) {
            FUZZ_REQUIRE(std::all_of(word.quoted.begin(), word.quoted.end(), [](std::uint8_t q) { return q == 1; }));
            if (!take_whole) {
                splitter.split_line();
                continue;
            }
        }
        words.push_back(word);
    }
    return words;
}

struct list_read {
    std::string text;
    text_end end = text_end::none;
    bool half_a_character = false;
};

list_read read_list(std::string_view bytes, response_encoding encoding, bool ctrl_z_ends, std::size_t piece_size) {
    response_text text(encoding, ctrl_z_ends);
    list_read read;
    const auto take = [&](const response_text::piece& piece) {
        FUZZ_REQUIRE(read.end == text_end::none || (piece.text.empty() && piece.end == text_end::none));
        read.text += piece.text;
        if (read.end == text_end::none) read.end = piece.end;
    };
    for (std::size_t begin = 0; begin < bytes.size(); begin += piece_size)
        take(text.decode(bytes.substr(begin, piece_size)));
    if (read.end == text_end::none) take(text.finish());
    read.half_a_character = text.ended_in_half_a_character();
    return read;
}

// WTF-8 back to UTF-16 units (the text is checked to be WTF-8 first).
std::u16string utf16_of(std::string_view text) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::uint32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code_point = code_point << 6 | (text[i + k] & 0x3F);
        i += length;
        if (code_point >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code_point);
        }
    }
    return units;
}

void check_as_list(std::string_view bytes, bool ctrl_z_ends, std::size_t piece_size) {
    const auto mark = mark_of(bytes.substr(0, longest_mark));
    FUZZ_REQUIRE(mark.length <= bytes.size());
    const auto after_mark = bytes.substr(mark.length);
    const auto whole = read_list(after_mark, mark.encoding, ctrl_z_ends, after_mark.size() + 1);
    const auto pieces = read_list(after_mark, mark.encoding, ctrl_z_ends, piece_size);
    FUZZ_REQUIRE(pieces.text == whole.text && pieces.end == whole.end);
    FUZZ_REQUIRE(whole.text.find('\0') == std::string::npos);
    FUZZ_REQUIRE(!ctrl_z_ends || whole.text.find('\x1A') == std::string::npos);
    FUZZ_REQUIRE(whole.end != text_end::ctrl_z || ctrl_z_ends);
    const bool big_endian = mark.encoding == response_encoding::utf16_big_endian;
    if (!big_endian && mark.encoding != response_encoding::utf16_little_endian) {
        // The bytes themselves, up to the first end.
        const auto end = whole.end == text_end::none ? after_mark.size() : whole.text.size();
        FUZZ_REQUIRE(whole.text == after_mark.substr(0, end));
        FUZZ_REQUIRE(end == after_mark.size() || after_mark[end] == (whole.end == text_end::zero_byte ? '\0' : '\x1A'));
        return;
    }
    std::u16string units;
    for (std::size_t i = 0; i + 1 < after_mark.size(); i += 2) {
        const auto first = static_cast<unsigned char>(after_mark[i]), second = static_cast<unsigned char>(after_mark[i + 1]);
        units += static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
    }
    FUZZ_REQUIRE(whole.half_a_character == (after_mark.size() % 2 != 0 && whole.end == text_end::none));
    if (whole.end != text_end::none) {
        const auto end = units.find(whole.end == text_end::zero_byte ? u'\0' : u'\x1A');
        FUZZ_REQUIRE(end != std::u16string::npos);
        units.resize(end);
    }
    FUZZ_REQUIRE(is_wtf8(whole.text));
    FUZZ_REQUIRE(utf16_of(whole.text) == units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t position = 0;
    response_word word;
    std::vector<response_word> words;
    for (;;) {
        const auto before = position;
        const bool more = next_response_word(text, position, word);
        if (!more) {
            FUZZ_REQUIRE(position >= before && position <= size);
            for (auto i = before; i < size; ++i) FUZZ_REQUIRE(space(text[i]));
            break;
        }
        FUZZ_REQUIRE(position > before && position <= size);
        auto start = before;
        while (space(text[start])) ++start;
        FUZZ_REQUIRE(start < position);
        // Walks the word's bytes again: outside quotes white space ends it,
        // a quote opens a group that the same quote closes.
        std::string expected;
        std::vector<std::uint8_t> quoted;
        char quote = 0;
        for (auto i = start; i < position; ++i) {
            const char c = text[i];
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else {
                FUZZ_REQUIRE(quote != 0 || !space(c));
                expected += c;
                quoted.push_back(quote != 0);
            }
        }
        // The word ends at white space outside quotes, or at the end of the text.
        FUZZ_REQUIRE(position == size || (quote == 0 && space(text[position])));
        FUZZ_REQUIRE(word.text == expected);
        FUZZ_REQUIRE(word.quoted == quoted);
        if (!is_pattern(word.pattern())) {
            FUZZ_REQUIRE(name_matches(word.pattern(), word.text, nullptr));
            FUZZ_REQUIRE(!name_matches(word.pattern(), word.text + "x", nullptr));
        }
        words.push_back(word);
    }
    const auto pieces = in_pieces(text, size == 0 ? 1 : 1 + data[0] % 32);
    FUZZ_REQUIRE(pieces.size() == words.size());
    for (std::size_t i = 0; i < words.size(); ++i)
        FUZZ_REQUIRE(pieces[i].text == words[i].text && pieces[i].quoted == words[i].quoted);
    check_as_list(text, size != 0 && data[0] % 2 != 0, size == 0 ? 1 : 1 + data[size - 1] % 64);
    const bool take_whole = size != 0 && data[0] % 4 >= 2;
    const auto listed = listed_words(text, text.size() + 1, take_whole);
    const auto listed_in_pieces = listed_words(text, size == 0 ? 1 : 1 + data[size - 1] % 32, take_whole);
    FUZZ_REQUIRE(listed.size() == listed_in_pieces.size());
    for (std::size_t i = 0; i < listed.size(); ++i)
        FUZZ_REQUIRE(listed[i].text == listed_in_pieces[i].text && listed[i].quoted == listed_in_pieces[i].quoted);
    return 0;
}
