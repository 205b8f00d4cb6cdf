/*
 * Turns a list's bytes into text piece by piece and cuts it at its first end. mark_of picks the
 * encoding; decode then takes the pieces in file order, and finish comes once after the last.
 * UTF-16 is joined into units and converted before the search for an end, so the zero half of a
 * unit such as 0x0041 ends nothing.
 */
#include "words/response_text.hpp"

namespace tunepeek {

response_mark mark_of(std::string_view start) {
    if (start.starts_with("\xEF\xBB\xBF")) return {response_encoding::utf8, 3};
    if (start.starts_with("\xFF\xFE")) return {response_encoding::utf16_little_endian, 2};
    if (start.starts_with("\xFE\xFF")) return {response_encoding::utf16_big_endian, 2};
    return {response_encoding::unmarked, 0};
}

void response_text::reserve(std::size_t piece_size) {
    if (is_utf16(encoding_)) decoded_.reserve(decoded_room(piece_size));
}

response_text::piece response_text::ended_at_first_end(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0' || (ctrl_z_ends_ && text[i] == '\x1A')) {
            ended_ = true;
            return {text.substr(0, i), text[i] == '\0' ? text_end::zero_byte : text_end::ctrl_z};
        }
    }
    return {text, text_end::none};
}

response_text::piece response_text::decode(std::string_view bytes) {
    if (ended_) return {{}, text_end::none};
    if (!is_utf16(encoding_)) return ended_at_first_end(bytes);
    const bool big_endian = encoding_ == response_encoding::utf16_big_endian;
    decoded_.clear();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // -1 stands for no held byte, since 0 is a valid first byte; one left over at a piece's
        // end waits here for the next call.
        if (held_byte_ < 0) {
            held_byte_ = byte;
            continue;
        }
        const auto first = static_cast<unsigned>(held_byte_);
        held_byte_ = -1;
        // Bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian.
        units_.put(static_cast<std::uint16_t>(big_endian ? first << 8 | byte : byte << 8 | first), decoded_);
    }
    return ended_at_first_end(decoded_);
}

response_text::piece response_text::finish() {
    if (ended_) return {{}, text_end::none};
    decoded_.clear();
    units_.finish(decoded_);
    // A stray byte is no part of any name: the words before it stand as they are.
    half_a_character_ = held_byte_ >= 0;
    held_byte_ = -1;
    return ended_at_first_end(decoded_);
}

}  // namespace tunepeek
