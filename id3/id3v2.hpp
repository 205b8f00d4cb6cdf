#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// What the program knows of ID3 version 2 tags: their mark and their length.
// Their frames are never read.

namespace tunepeek {

// Whether a file's first bytes begin with "ID3", well-formed tag or not.
bool begins_with_id3(std::span<const std::byte> head);

// The length, footer included, of the ID3 version 2 tag that `head` begins
// with, or 0 when it does not begin with a well-formed tag header.
std::int64_t id3v2_tag_length(std::span<const std::byte> head);

// How many bytes the header search passes over: a tag in front of the
// stream, whose text and pictures hold sync patterns that are no frame
// headers. 0 when there is no such tag, or it claims more than the file's
// `file_size` bytes (the file is then searched from its first byte).
std::int64_t id3v2_skip(std::span<const std::byte> head, std::int64_t file_size);

}  // namespace tunepeek
