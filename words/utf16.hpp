#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "report/utf8.hpp"

namespace tunepeek {

// UTF-16 to the program's bytes: UTF-8, and a surrogate that pairs with
// nothing in the three-byte form that UTF-8 would give its number (WTF-8).
// Every sequence of units, any NTFS name among them, so has one form, and
// the form leads back to the same units.

// The code point of a high surrogate and the low one that follows it.
constexpr std::uint32_t paired_code_point(std::uint16_t high, std::uint16_t low) {
    return 0x10000 + ((high - 0xD800u) << 10) + (low - 0xDC00u);
}

// Takes UTF-16 one unit at a time, as it arrives.
class utf16_to_wtf8 {
public:
    void put(std::uint16_t unit, std::string& to);
    // After the last unit: a high surrogate still waiting for its pair goes alone.
    void finish(std::string& to);

private:
    std::uint16_t high_ = 0;  // a high surrogate waiting for the low one
};

// A whole text of UTF-16 units (wchar_t on Windows, char16_t elsewhere).
template <typename Unit>
std::string wtf8_from_utf16(std::basic_string_view<Unit> units) {
    static_assert(sizeof(Unit) == 2);
    std::string bytes;
    utf16_to_wtf8 converter;
    for (const Unit unit : units) converter.put(static_cast<std::uint16_t>(unit), bytes);
    converter.finish(bytes);
    return bytes;
}

// Whether `text` is UTF-8 as the converter writes it: shortest forms of
// code points up to 0x10FFFF, surrogates allowed.
bool is_wtf8(std::string_view text);

}  // namespace tunepeek
