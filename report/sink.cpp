/*
 * Formats values as text and adds it to a sink, with append as the one place where the text grows.
 * A piece goes into the sink's own string while memory lasts, else to its overflow target. From
 * then on pieces skip the string until one ends in a newline.
 */
#include "report/sink.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "report/memory.hpp"

namespace tunepeek {

leading_character bytes_but_controls(std::string_view text) {
    // Unsigned, since a signed char would put 0xE9 below 0x20 and mask it.
    const auto byte = static_cast<unsigned char>(text.front());
    return {1, byte >= 0x20 && byte != 0x7F};
}

void append(sink& to, std::string_view piece) {
    // Once a line has gone out for want of memory, the rest of it follows
    // at once, so that no other text comes into it.
    if (!to.spilling) {
        const auto growth = string_growth(to.text, to.text.size() + piece.size());
        if (growth == 0) {
            to.text += piece;  // it fits: no memory asked for
            return;
        }
        if (with_memory([&] { to.text += piece; }, growth)) return;
    }
    // The piece is lost here without setting spilling, so the next one tries the string again.
    if (!to.overflow) return;
    to.spilling = !piece.ends_with('\n');
    to.overflow->spill(to, piece);
}

void put(sink& to, std::string_view literal) { append(to, literal); }

void end_line(sink& to) { append(to, "\n"); }

void put(sink& to, outside text) {
    if (!to.to_terminal) {
        append(to, text.text);
        return;
    }
    for (auto rest = text.text; !rest.empty();) {
        const auto character = to.charset(rest);
        // At least 1 so the loop advances, at most what is left.
        const auto length = std::clamp<std::size_t>(character.length, 1, rest.size());
        const bool shown = character.printable && !sets_text_direction(character.code_point);
        append(to, shown ? rest.substr(0, length) : std::string_view("?"));
        rest.remove_prefix(length);
    }
}

void put_decimal(sink& to, std::int64_t number) {
    // Room for the longest value, 20 characters with its sign, so to_chars cannot fail.
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
    append(to, {digits.data(), end});
}

void put(sink& to, hex number) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number.value, 16).ptr;
    const auto length = static_cast<int>(end - digits.data());
    // 0x1f at width 4 gets two zeros; a longer number is not cut.
    for (int zeros = number.width - length; zeros > 0; --zeros) append(to, "0");
    append(to, {digits.data(), end});
}

void put(sink& to, minutes_seconds time) {
    put_decimal(to, time.seconds / 60);
    // 250 seconds gives 4, then ":10".
    const auto seconds = time.seconds % 60;
    const char digits[] = {':', static_cast<char>('0' + seconds / 10), static_cast<char>('0' + seconds % 10)};
    append(to, {digits, sizeof digits});
}

}  // namespace tunepeek
