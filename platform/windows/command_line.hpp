#pragma once

#include <string>
#include <string_view>
#include <vector>

// The Windows command line is one text, and every Windows launcher (cmd,
// PowerShell, Explorer, the process calls of scripts) quotes for the C
// runtime's way of taking it apart; the program takes it apart that way.

namespace tunepeek {

// The words of `line`, a whole command line (its bytes in UTF-8), after the
// program's name, by the Microsoft C runtime's rules: words are separated by
// blanks and tabs; double quotes group and are removed; a backslash is an
// ordinary character except before a double quote, where 2n backslashes give
// n and the quote groups, and 2n+1 give n and a literal quote; "" inside
// quotes is a literal quote. An apostrophe is an ordinary character. The
// program's name ends at the first blank or tab outside quotes, backslashes
// there being ordinary.
// The one word "/?", Windows' request for a command's help, gives no words,
// so that the usage text is printed, as for an empty command line: no
// Windows name can be "/?" (as one word of several it is a pattern).
std::vector<std::string> split_command_line(std::string_view line);

}  // namespace tunepeek
