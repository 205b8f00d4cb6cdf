#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "report/sink.hpp"

namespace tunepeek {

// An ID3 version 1 tag fills the last 128 bytes of a file.
inline constexpr std::int64_t id3v1_tag_size = 128;

// True when every byte of `text` is a tab, line feed, vertical tab, form
// feed, carriage return or blank; bytes 0x80 to 0xFF are never white space.
bool is_blank(std::string_view text);

// Shows the ID3 version 1 tag of a file of `file_size` bytes whose last
// bytes, as far as they could be read, are `tail` (at most 128). Ends the
// file's entry with an empty line, or with a diagnostic and no empty line.
void show_id3v1_tag(sink& out, sink& err, std::string_view file_name, std::int64_t file_size,
                    std::span<const std::byte> tail, bool begins_with_id3);

}  // namespace tunepeek
