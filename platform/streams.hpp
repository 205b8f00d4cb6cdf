#pragma once

#include <string>
#include <string_view>

#include "report/sink.hpp"

namespace tunepeek {

// The program's two output streams, by their descriptors 1 and 2.
bool is_terminal(int stream);

// The characters of the terminals the program writes to. POSIX: those of
// the locale that the environment names (LC_ALL, LC_CTYPE, LANG), as other
// tools show names there.
terminal_charset terminal_characters();

// Writes all of `text`, each newline as the platform's text streams end a
// line: 0, or the system's error number of the write that failed.
int write_all(int stream, std::string_view text);

// A write that failed because the reader went away.
bool is_closed_pipe(int error);

// The system's own words for an error number.
std::string error_text(int error);

}  // namespace tunepeek
