#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "words/utf16.hpp"

// Names and texts inside the program are bytes, UTF-8 where they came from
// the system; the system's own are UTF-16. These turn the program's bytes
// into UTF-16 by the program's own rules, whatever code page Windows runs
// the program in (words/utf16.hpp turns UTF-16 into them): a lone
// surrogate, which NTFS names may hold, crosses in the three-byte form that
// UTF-8 would give it (WTF-8), so that every name the system gives goes
// back to it unchanged. Pure code, of any 16-bit character type (the tests
// build it where wchar_t is wider).

namespace tunepeek {

// `bytes` as UTF-16, appended to `wide`: false where they are no UTF-8 (a
// lone surrogate's form taken, a pair written as two such forms not, since
// that one names the character of four bytes).
template <typename Wide>
bool append_utf16(std::string_view bytes, std::basic_string<Wide>& wide) {
    static_assert(sizeof(Wide) >= 2);
    bool after_high_surrogate = false;
    while (!bytes.empty()) {
        const auto c = utf8_character_at(bytes, true);
        if (c.length == 0) return false;
        if (after_high_surrogate && c.code >= 0xDC00 && c.code <= 0xDFFF) return false;
        after_high_surrogate = c.code >= 0xD800 && c.code <= 0xDBFF;
        if (c.code >= 0x10000) {
            wide += static_cast<Wide>(0xD800 + ((c.code - 0x10000) >> 10));
            wide += static_cast<Wide>(0xDC00 + ((c.code - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<Wide>(c.code);
        }
        bytes.remove_prefix(c.length);
    }
    return true;
}

}  // namespace tunepeek
