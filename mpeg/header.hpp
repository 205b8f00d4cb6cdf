#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "report/sink.hpp"

namespace tunepeek {

// How much of a file the header search looks at.
inline constexpr std::size_t frame_read_size = 16384;

// The fields of the first acceptable frame header that the report shows.
struct mpeg_header {
    int version_major = 0;  // 1 or 2
    int version_minor = 0;  // 0, or 5 for version 2.5
    int layer = 0;          // 1, 2 or 3
    unsigned sample_rate = 0;  // Hz
    int bitrate = 0;        // kbit/s; 0 means that no acceptable header was found
    int channel_mode = 0;   // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
    std::int64_t offset = 0;  // where in the file the header begins
    bool operator==(const mpeg_header&) const = default;
};

// Searches `bytes`, which stand at `file_offset` in the file, for the first
// position whose four bytes form an acceptable header. With `verbose` every
// rejected sync candidate is reported to `err`; offsets count from the file's
// first byte.
mpeg_header find_mpeg_header(std::span<const std::byte> bytes, std::string_view file_name,
                             bool verbose, sink& err, std::int64_t file_offset = 0);

}  // namespace tunepeek
