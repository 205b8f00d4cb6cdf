#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "cli/console.hpp"
#include "platform/byte_source.hpp"
#include "mpeg/stream.hpp"

namespace tunepeek {

// The first read fills at most frame_read_size bytes; the two beyond are never read into.
inline constexpr std::size_t frame_buffer_size = 16386;

// The entry of one open file: the stream lines, the tag, or the diagnostic
// that says why not.
void list_file(byte_source& file, std::string_view file_name, bool verbose,
               std::span<std::byte, frame_buffer_size> frame_buffer, run_totals& totals,
               console& streams);

}  // namespace tunepeek
