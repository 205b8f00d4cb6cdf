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

// Writes all of `text`, each newline as the platform's text streams end a
// line: 0, or the system's error number of the write that failed.
int write_all(int stream, std::string_view text);

// A write that failed because the reader went away.
bool is_closed_pipe(int error);

// The system's own words for an error number.
std::string error_text(int error);

}  // namespace tunepeek
