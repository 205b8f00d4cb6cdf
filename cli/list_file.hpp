#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "mpeg/header.hpp"
#include "platform/byte_source.hpp"
#include "report/output.hpp"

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
// that says why not, synced after each step. Which bytes it reads depends
// on the bytes read only, never on `verbose` or on the output.
void list_file(byte_source& file, std::string_view file_name, bool verbose,
               std::span<std::byte, frame_buffer_size> frame_buffer, run_totals& totals,
               entry_output& streams);

}  // namespace tunepeek
