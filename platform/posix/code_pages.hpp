#pragma once

#include <cstddef>
#include <string_view>

// The code pages of the texts that Windows programs wrote where they wrote
// no Unicode, ID3 version 1 tags among them: on POSIX a UTF-8 terminal
// shows a tag's bytes that are no UTF-8 as letters of the one that Windows
// gives the user's language. POSIX only: the Windows console has its own
// (platform/windows/streams.cpp), MS-DOS shows bytes.

namespace tunepeek {

// The ANSI code page that Windows gives the language of the locale named
// `locale` ("ru_RU.UTF-8", "sr_RS@latin", "C.UTF-8"): 1251 for Russian,
// 1250 for Polish, 932 for Japanese; 1252, the superset of ID3 version 1's
// ISO 8859-1, for every other language and for C and POSIX.
unsigned ansi_code_page_of(std::string_view locale);

// A character of code page `number` at the front of `text` (never empty):
// its length (1, or 2 for a double-byte code page's pair) and code point, 0
// where the code page assigns none.
struct code_page_character {
    std::size_t length;
    char32_t code_point;
};
code_page_character code_page_character_at(unsigned number, std::string_view text);

// The single-byte code pages: their letters for the bytes 0x80 to 0xFF, 0
// where they assign none; null for a double-byte one or one not known.
const char16_t* upper_half_of(unsigned number);

}  // namespace tunepeek
