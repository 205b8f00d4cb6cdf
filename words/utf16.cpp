/*
 * Converts UTF-16 units to bytes and checks bytes for that same form. put holds back a high
 * surrogate until the next unit shows whether it pairs, so finish has to follow the last unit or a
 * waiting one is lost. Both write through append_wtf8, which encodes a lone surrogate like any
 * other number below 0x10000.
 */
#include "words/utf16.hpp"

namespace tunepeek {
namespace {

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void append_wtf8(std::uint32_t code_point, std::string& to) {
    const auto byte = [&](std::uint32_t value) { to += static_cast<char>(value); };
    if (code_point < 0x80) {
        byte(code_point);
    } else if (code_point < 0x800) {
        byte(0xC0 | code_point >> 6);
        byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        // The lead byte takes the top four bits and each following byte six: 0x20AC gives E2 82
        // AC.
        byte(0xE0 | code_point >> 12);
        byte(0x80 | (code_point >> 6 & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    } else {
        byte(0xF0 | code_point >> 18);
        byte(0x80 | (code_point >> 12 & 0x3F));
        byte(0x80 | (code_point >> 6 & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    }
}

void utf16_to_wtf8::put(std::uint16_t unit, std::string& to) {
    if (high_ != 0) {
        if (is_low_surrogate(unit)) {
            append_wtf8(paired_code_point(high_, unit), to);
            high_ = 0;
            return;
        }
        // The waiting surrogate goes out alone, ahead of this unit, and high_ is cleared because
        // this unit may be a high one that waits in turn.
        finish(to);
    }
    if (is_high_surrogate(unit)) {
        high_ = unit;
    } else {
        append_wtf8(unit, to);
    }
}

void utf16_to_wtf8::finish(std::string& to) {
    if (high_ != 0) append_wtf8(high_, to);
    high_ = 0;
}

bool is_wtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        std::uint32_t code_point = lead, least = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code_point = lead & 0x07, least = 0x10000;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code_point = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code_point = lead & 0x1F, least = 0x80;
        } else if (lead >= 0x80) {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code_point = code_point << 6 | (next & 0x3F);
        }
        // Refuses longer forms and numbers out of range: E0 80 80 gives 0, below 0x800, and F4 90
        // 80 80 gives 0x110000.
        if (code_point < least || code_point > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

}  // namespace tunepeek
