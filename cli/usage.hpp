#pragma once

#include <string_view>

namespace tunepeek {

// Written as it stands, so that it needs no memory.
inline constexpr std::string_view usage_text =
    "tunepeek " TUNEPEEK_VERSION " - lists MPEG audio files and their ID3 version 1 tags\n"
    "\n"
    "Usage: tunepeek [options] <filename(s)>\n"
    "\n"
    "Options are:\n"
    "-v         Verbose output\n"
    "\n"
    "Displays the ID3 tag in an MP3 file if present.\n"
    "Wildcards in the filename are allowed.\n";

}  // namespace tunepeek
