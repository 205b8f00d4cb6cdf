#pragma once

// The usage text as the black-box suites expect it, written out here rather
// than taken from the program's sources, so that a change to it shows.

#include <string>

namespace expected {

inline const std::string usage =
    "tunepeek " TUNEPEEK_VERSION " - lists MPEG audio files and their ID3 version 1 tags\n"
    "\n"
    "Usage: tunepeek [options] <filename(s)>\n"
    "\n"
    "Options are:\n"
    "-v         Verbose output\n"
    "\n"
    "Displays the ID3 tag in an MP3 file if present.\n"
    "Wildcards in the filename are allowed.\n";

}  // namespace expected
