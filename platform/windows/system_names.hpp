#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

// Names inside the program are bytes, UTF-8 (platform/windows/wide_text.hpp);
// the system's own names are UTF-16. These turn one into the other at the
// system's door, so that a name of any length and script gets through,
// whatever the code page.

namespace tunepeek {

struct system_name {
    std::wstring text;  // for the W functions; empty when the name cannot be converted
    bool device;        // leads to a device, not into a file system: never to be opened as a file
};

// `name` as the W functions take it; none (an empty text) for bytes that are no UTF-8. A name whose full path is too long for
// MAX_PATH becomes that full path behind "\\?\" (or "\\?\UNC\" for
// "\\server\share\"), which takes up to 32,767 characters on every Windows.
system_name to_system_name(const std::string& name);

// Opens the file `name` for reading, a device refused by its name unopened
// (opening "COM1" sets a serial line, opening "\\.\pipe\x" takes the pipe's
// connection): INVALID_HANDLE_VALUE if it does not open. Others may go on
// reading, writing or renaming the file meanwhile, as they may on POSIX.
// `flags`: how it will be read (FILE_FLAG_RANDOM_ACCESS, ...).
HANDLE open_to_read(const std::string& name, DWORD flags = 0);

// The size of the file that `status` describes.
inline std::int64_t size_of(const BY_HANDLE_FILE_INFORMATION& status) {
    return static_cast<std::int64_t>(std::uint64_t{status.nFileSizeHigh} << 32 | status.nFileSizeLow);
}

// A name the system gave, as the program's bytes.
std::string from_system_name(std::wstring_view name);

}  // namespace tunepeek
