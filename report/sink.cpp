#include "report/sink.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "report/memory.hpp"
#include "report/utf8.hpp"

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

namespace {

// A character of outside text as a terminal is to show it: `shown` is what
// is written for it when it is not masked.
struct character_on_terminal {
    std::size_t length;  // in the text
    bool printable;
    char32_t code_point;
    std::string_view shown;
};

class terminal_reading {
public:
    terminal_reading(const sink& to, bool tag) : charset_(to.charset), letters_(tag ? to.tag_letters : nullptr) {}

    // The character at the front of `text` (never empty).
    character_on_terminal at(std::string_view text) {
        if (letters_ != nullptr && utf8_character_at(text, false).length == 0) {
            // A byte of a legacy code page: its letter, as the terminal's charset has it.
            const auto letter = letters_(text);
            const auto length = std::clamp<std::size_t>(letter.length, 1, text.size());
            if (letter.code_point == 0) return {length, false, 0, {}};
            const std::string_view utf8(letter_, utf8_bytes(letter.code_point, letter_));
            const auto character = charset_(utf8);
            return {length, character.printable && character.length == utf8.size(), letter.code_point, utf8};
        }
        const auto character = charset_(text);
        const auto length = std::clamp<std::size_t>(character.length, 1, text.size());
        return {length, character.printable, character.code_point, text.substr(0, length)};
    }

private:
    terminal_charset charset_;
    legacy_code_page letters_;
    char letter_[4] = {};  // a letter's UTF-8
};

bool shown_as_it_is(const character_on_terminal& c) {
    return c.printable && !sets_text_direction(c.code_point) && !is_invisible(c.code_point);
}

// Shown, and no white space: what a joiner may stand between.
bool visible(const character_on_terminal& c) {
    return shown_as_it_is(c) && !joins_neighbours(c.code_point) && c.code_point != ' ' && c.shown != " ";
}

void put_on_terminal(sink& to, std::string_view text, bool tag) {
    // The character after a joiner is read apart, so that the joiner's own letter stays.
    terminal_reading reading(to, tag), next(to, tag);
    bool after_visible = false;
    for (auto rest = text; !rest.empty();) {
        const auto c = reading.at(rest);
        rest.remove_prefix(c.length);
        bool shown = shown_as_it_is(c);
        if (shown && joins_neighbours(c.code_point)) shown = after_visible && !rest.empty() && visible(next.at(rest));
        after_visible = shown && visible(c);
        append(to, shown ? c.shown : std::string_view("?"));
    }
}

}  // namespace

void put(sink& to, outside text) {
    if (to.to_terminal)
        put_on_terminal(to, text.text, false);
    else
        append(to, text.text);
}

void put(sink& to, tag_text text) {
    if (to.to_terminal)
        put_on_terminal(to, text.text, true);
    else
        append(to, text.text);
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
