#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "cli/console.hpp"
#include "mpeg/header.hpp"
#include "mpeg/stream.hpp"
#include "platform/byte_source.hpp"

namespace tunepeek {

// The block the program has always obtained for its reads: frame_read_size
// bytes and two spare ones, room for a search that would look past the
// bytes read at the last positions. This search never does (a header needs
// all four of its bytes among those read), so the two are never touched;
// the fuzz target of the sequence checks that they stay so.
inline constexpr std::size_t frame_buffer_size = 16386;

// The head is read in two steps: this many bytes (a page, which holds the
// first frame header of most files), and the rest of the frame_read_size
// bytes only when no header is found in them.
inline constexpr std::size_t first_read_size = 4096;

// The entry of one open file: the stream lines, the tag, or the diagnostic
// that says why not. Which bytes it reads depends on the bytes read only,
// never on `verbose` or on the streams. Gives the header found (a bit rate
// of 0 for none); the search looked at no byte of the head beyond
// search_reach past its offset.
mpeg_header list_file(byte_source& file, std::string_view file_name, bool verbose,
               std::span<std::byte, frame_buffer_size> frame_buffer, run_totals& totals,
               console& streams);

}  // namespace tunepeek
