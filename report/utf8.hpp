#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tunepeek {

// UTF-8 as the program reads and writes it: the one decoder and encoder of
// names, lists and the terminal's text. Pure code.

struct utf8_character {
    char32_t code;
    std::size_t length;  // 0: `bytes` begins with no character
};

// The character that `bytes` begins with: a well-formed UTF-8 sequence (no
// stray or overlong byte, none cut short, nothing past U+10FFFF), with
// `surrogates` the three-byte form of U+D800 to U+DFFF too (WTF-8).
constexpr utf8_character utf8_character_at(std::string_view bytes, bool surrogates) {
    if (bytes.empty()) return {0, 0};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF5 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || bytes.size() < length) return {0, 0};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 0};
        code = code << 6 | (byte(i) & 0x3F);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < least[length] || code > 0x10FFFF || (surrogate && !surrogates)) return {0, 0};
    return {code, length};
}

// Writes `code_point` (at most 0x10FFFF, a lone surrogate included) in the
// form utf8_character_at reads into `to`: the count of its bytes, 1 to 4.
constexpr std::size_t utf8_bytes(char32_t code_point, char (&to)[4]) {
    if (code_point < 0x80) {
        to[0] = static_cast<char>(code_point);
        return 1;
    }
    const std::size_t length = code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
    for (std::size_t i = length - 1; i > 0; --i, code_point >>= 6) to[i] = static_cast<char>(0x80 | (code_point & 0x3F));
    to[0] = static_cast<char>((0xF00u >> length) | code_point);
    return length;
}

inline void append_utf8(char32_t code_point, std::string& to) {
    char bytes[4] = {};
    to.append(bytes, utf8_bytes(code_point, bytes));
}

}  // namespace tunepeek
