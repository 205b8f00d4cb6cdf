#pragma once

#include <array>
#include <string_view>

namespace tunepeek {

inline constexpr std::array<std::string_view, 9> usage_lines{
    "tunepeek " TUNEPEEK_VERSION " - lists MPEG audio files and their ID3 version 1 tags",
    "",
    "Usage: tunepeek [options] <filename(s)>",
    "",
    "Options are:",
    "-v         Verbose output",
    "",
    "Displays the ID3 tag in an MP3 file if present.",
    "Wildcards in the filename are allowed.",
};

}  // namespace tunepeek
