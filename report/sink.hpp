#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace tunepeek {

// Text bound for standard output or standard error. Lines collect in `text`
// until the console writes them; `to_terminal` tells whether that stream is a
// terminal, where text from outside must not be able to send control sequences.
struct sink {
    std::string text;
    bool to_terminal = false;
};

// Text that came from outside the program (a file name, a tag field).
struct outside {
    std::string_view text;
};

// A number in lower-case hexadecimal, zero-padded to `width` digits.
struct hex {
    std::uint64_t value;
    int width = 0;
};

// A number of seconds as minutes and two-digit seconds: "4:10".
struct minutes_seconds {
    std::int64_t seconds;
};

inline void put(sink& to, std::string_view literal) { to.text += literal; }

// Outside text goes byte for byte to a file or pipe; on a terminal every byte
// below 0x20 and 0x7F is shown as '?'.
void put(sink& to, outside text);
void put(sink& to, hex number);
void put(sink& to, minutes_seconds time);
void put_decimal(sink& to, std::int64_t number);

template <std::integral Number>
void put(sink& to, Number number) {
    put_decimal(to, static_cast<std::int64_t>(number));
}

template <typename... Parts>
void line(sink& to, const Parts&... parts) {
    (put(to, parts), ...);
    to.text += '\n';
}

// One diagnostic: the program's name, the message, a newline.
template <typename... Parts>
void warn(sink& err, const Parts&... parts) {
    line(err, "tunepeek: ", parts...);
}

}  // namespace tunepeek
