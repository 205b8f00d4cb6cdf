#pragma once

#include <string>
#include <vector>

namespace launcher {

// The Windows command line that the program takes apart into `args`, quoted
// as the C runtime's rules read it back (the rules every Windows launcher
// quotes for): a word with white space or a double quote, and the empty
// word, stands in double quotes; backslashes before a double quote, and
// before the closing one, are doubled, and a double quote gets one of its
// own. Windows has no quoting that keeps a "*" or "?" from being a
// wildcard: names there hold neither.
inline std::string windows_command_line(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& a : args) {
        if (!line.empty()) line += ' ';
        if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += a;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (char c : a) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            line += c;
            backslashes = 0;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

}  // namespace launcher
