#pragma once

#include <cstdint>
#include <string_view>

#include "mpeg/header.hpp"
#include "report/output.hpp"
#include "report/sink.hpp"

namespace tunepeek {

// Whole seconds of a file played at `bitrate` kbit/s (125 bytes a second per
// kbit/s) from its first byte to its last, tags included.
constexpr std::int64_t playing_seconds(std::int64_t size, int bitrate) {
    return size / (std::int64_t{bitrate} * 125);
}

// Adds the file to `totals` and prints its File and Info lines.
void report_stream(sink& out, std::string_view file_name, std::int64_t size,
                   const mpeg_header& header, run_totals& totals);

void report_totals(sink& out, const run_totals& totals);

}  // namespace tunepeek
