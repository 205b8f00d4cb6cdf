/*
 * Joins surrogate pairs across calls, writes a surrogate without a partner by itself, and checks
 * text for that same form.
 */
#include "words/utf16.hpp"

namespace tunepeek {
namespace {

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void utf16_to_wtf8::put(std::uint16_t unit, std::string& to) {
    if (high_ != 0) {
        if (is_low_surrogate(unit)) {
            append_utf8(paired_code_point(high_, unit), to);
            high_ = 0;
            return;
        }
        // The waiting surrogate has no partner, so it goes out first to keep the order; this unit
        // may still open a pair: D800 D801 DC00 gives D800 alone, then 0x10400.
        finish(to);
    }
    if (is_high_surrogate(unit)) {
        high_ = unit;
    } else {
        append_utf8(unit, to);
    }
}

void utf16_to_wtf8::finish(std::string& to) {
    if (high_ != 0) append_utf8(high_, to);
    high_ = 0;
}

bool is_wtf8(std::string_view text) {
    for (std::size_t length = 0; !text.empty(); text.remove_prefix(length)) {
        length = utf8_character_at(text, true).length;
        if (length == 0) return false;
    }
    return true;
}

}  // namespace tunepeek
