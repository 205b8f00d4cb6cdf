/*
 * Works out from a file's first bytes how far the header search may jump: the mark is tested, the
 * tag header measured, and a length beyond the file's end dropped.
 */
#include "id3/id3v2.hpp"

namespace tunepeek {
namespace {

constexpr unsigned byte_at(std::span<const std::byte> bytes, std::size_t i) {
    return std::to_integer<unsigned>(bytes[i]);
}

}  // namespace

bool begins_with_id3(std::span<const std::byte> head) {
    return head.size() >= 3 && byte_at(head, 0) == 'I' && byte_at(head, 1) == 'D' && byte_at(head, 2) == '3';
}

std::int64_t id3v2_tag_length(std::span<const std::byte> head) {
    // "ID3", version, revision, flags, four size bytes of seven bits each.
    constexpr std::size_t tag_header_size = 10;
    if (head.size() < tag_header_size || !begins_with_id3(head)) return 0;
    const unsigned version = byte_at(head, 3);
    const unsigned flags = byte_at(head, 5);
    if (version == 0xFF || byte_at(head, 4) == 0xFF) return 0;
    std::int64_t size = 0;
    for (std::size_t i = 6; i < tag_header_size; ++i) {
        // A size byte with its top bit set makes the whole header count as no tag.
        if (byte_at(head, i) >= 0x80) return 0;
        // Highest byte first: 00 00 02 01 gives 2 * 128 + 1 = 257.
        size = size << 7 | byte_at(head, i);
    }
    constexpr unsigned footer_present = 0x10;  // version 4 only
    const std::int64_t footer = (version == 4 && (flags & footer_present)) ? 10 : 0;
    return static_cast<std::int64_t>(tag_header_size) + size + footer;
}

std::int64_t id3v2_skip(std::span<const std::byte> head, std::int64_t file_size) {
    const auto length = id3v2_tag_length(head);
    // A tag exactly as long as the file is still skipped whole.
    return length <= file_size ? length : 0;
}

}  // namespace tunepeek
