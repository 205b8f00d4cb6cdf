#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Names inside the program are bytes in the active code page, which the
// program's manifest makes UTF-8 (where Windows knows the setting); the
// system's own names are UTF-16. These turn one into the other at the
// system's door, so that a name of any length and script gets through.

namespace tunepeek {

struct system_name {
    std::wstring text;  // for the W functions; empty when the name cannot be converted
    bool device;        // leads to a device, not into a file system: never to be opened as a file
};

// `name` as the W functions take it. A name whose full path is too long for
// MAX_PATH becomes that full path behind "\\?\" (or "\\?\UNC\" for
// "\\server\share\"), which takes up to 32,767 characters on every Windows.
system_name to_system_name(const std::string& name);

// Opens the file `name` for reading, a device refused by its name unopened
// (opening "COM1" sets a serial line, opening "\\.\pipe\x" takes the pipe's
// connection): INVALID_HANDLE_VALUE if it does not open. Others may go on
// reading, writing or renaming the file meanwhile, as they may on POSIX.
HANDLE open_to_read(const std::string& name);

// The length of the UTF-8 sequence that `lead` begins (1 for a byte that begins none).
inline std::size_t utf8_sequence_length(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
}

// A name the system gave, as bytes in the active code page.
std::string from_system_name(std::wstring_view name);

}  // namespace tunepeek
