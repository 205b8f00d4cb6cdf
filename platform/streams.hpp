#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tunepeek {

// The program's two output streams, by their descriptors 1 and 2.
bool is_terminal(int stream);

// How standard output is buffered when it is not a terminal: the report is
// written in blocks of at least `block` bytes, and `reserve` bytes are set
// aside for the block and the longest entry that can follow it before the
// next sync, so that the text moves to a larger buffer only that once.
struct output_buffer {
    std::size_t block;
    std::size_t reserve;
};
output_buffer output_buffer_size();

// A character as the terminals the program writes to take it: its length
// in bytes, whether they show it as what it is, and its Unicode code point
// where the platform decodes it (0 otherwise), by which the report masks
// the controls of the text's direction.
struct terminal_character {
    std::size_t length;
    bool printable;
    char32_t code_point = 0;
};

// The character at the front of `text` (never empty), each platform by its
// own terminals. POSIX: by the locale that the environment names (LC_ALL,
// LC_CTYPE, LANG), as other tools show names there. Windows: as the
// console is handed characters, UTF-8 or else the user's ANSI code page,
// whatever the console's own code page.
terminal_character terminal_character_at(std::string_view text);

// A character of the legacy code page in which the terminals are shown a
// tag's bytes that are no UTF-8: its length (1, or 2 for a double-byte
// pair) and code point, 0 where the code page assigns none.
struct legacy_character_of_terminal {
    std::size_t length;
    char32_t code_point;
};

// Whether the program itself shows those bytes so: POSIX where the locale
// (as for terminal_character_at) is UTF-8, in the code page that Windows
// gives the locale's language (platform/posix/code_pages.hpp). Not on
// Windows, whose console is handed such bytes as ANSI characters anyway
// (terminal_character_at), nor on MS-DOS, whose console shows bytes.
bool terminal_shows_legacy_text();
// That code page's character at the front of `text` (never empty).
legacy_character_of_terminal legacy_character_at(std::string_view text);

// Writes all of `text`, each newline as the platform's text streams end a
// line: 0, or the system's error number of the write that failed.
int write_all(int stream, std::string_view text);

// A write that failed because the reader went away.
bool is_closed_pipe(int error);

// The system's own words for an error number.
std::string error_text(int error);

}  // namespace tunepeek
