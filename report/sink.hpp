#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tunepeek {

// The character at the front of some text, as a terminal takes it: its
// length in bytes, whether the terminal shows it as what it is, and its
// Unicode code point where the terminal's charset tells it (0 otherwise).
struct leading_character {
    std::size_t length;
    bool printable;
    char32_t code_point = 0;
};

// The Unicode controls that set the direction of the text around them: the
// marks (U+061C, U+200E, U+200F), embeddings and overrides (U+202A to
// U+202E) and isolates (U+2066 to U+2069). Locales call them printable, yet
// in a name or a tag they make a terminal show its letters in another
// order than they are ("song", U+202E, "3pm.exe" shows as "songexe.mp3"),
// so on a terminal they are masked like any unprintable character.
constexpr bool sets_text_direction(char32_t code_point) {
    return code_point == 0x061C || code_point == 0x200E || code_point == 0x200F ||
           (code_point >= 0x202A && code_point <= 0x202E) || (code_point >= 0x2066 && code_point <= 0x2069);
}

// Characters that show nothing, so that two names that differ only by them
// look the same: the zero width space (U+200B), word joiner and invisible
// operators (U+2060 to U+2064), the byte order mark as a zero width
// no-break space (U+FEFF), the Mongolian vowel separator (U+180E) and the
// soft hyphen (U+00AD), which a terminal shows as nothing or as a hyphen
// of its own. On a terminal they are masked as the direction controls are.
constexpr bool is_invisible(char32_t code_point) {
    return code_point == 0x200B || (code_point >= 0x2060 && code_point <= 0x2064) || code_point == 0xFEFF ||
           code_point == 0x180E || code_point == 0x00AD;
}

// The zero width non-joiner and joiner (U+200C, U+200D): invisible too, but
// between two visible characters they shape them (Persian and Indic words,
// emoji sequences), and only there are they shown.
constexpr bool joins_neighbours(char32_t code_point) { return code_point == 0x200C || code_point == 0x200D; }

// A terminal's characters: tells the one at the front of `text` (never
// empty). The platform knows them (on POSIX by the locale); the console
// hands them down.
using terminal_charset = leading_character (*)(std::string_view text);

// One byte a character, each shown as it is but the C0 controls and DEL: a
// terminal that has a glyph for every other byte.
leading_character bytes_but_controls(std::string_view text);

// A character of a legacy code page (Windows-1252 and the like), for the
// bytes of a tag's text that are no UTF-8: its length in bytes (1, or 2 for
// a double-byte code page's pair) and its code point, 0 where the code page
// assigns none. The platform knows the code page.
struct legacy_character {
    std::size_t length;
    char32_t code_point;
};
using legacy_code_page = legacy_character (*)(std::string_view text);

struct sink;

// Takes a sink's text when it cannot grow: writes out what it holds, then
// `more`, at once, so that a want of memory changes only when the text is
// written, never what is written.
class spill_target {
public:
    virtual void spill(sink& full, std::string_view more) = 0;

protected:
    ~spill_target() = default;
};

// Text bound for standard output or standard error. Lines collect in `text`
// until the console writes them; `to_terminal` tells whether that stream is a
// terminal, where text from outside must not be able to send control
// sequences, and `charset` which characters that terminal shows. Adding to
// it never throws: text that finds no memory goes to `overflow` (none: it
// is dropped, as by a sink whose text nobody reads).
struct sink {
    std::string text;
    bool to_terminal = false;
    terminal_charset charset = bytes_but_controls;
    spill_target* overflow = nullptr;
    bool spilling = false;  // the line being written has gone to `overflow`
    // Where the terminal takes UTF-8 and the program shows a tag's other
    // bytes as letters of a legacy code page itself; null: it does not.
    legacy_code_page tag_letters = nullptr;
};

// Makes `to` show text as `like` does: the same terminal, charset and
// letters for a tag's bytes (a worker's sinks, as the console's).
inline void show_as(sink& to, const sink& like) {
    to.to_terminal = like.to_terminal;
    to.charset = like.charset;
    to.tag_letters = like.tag_letters;
}

// Adds `piece` to the sink's text, or spills it where there is no memory for it.
void append(sink& to, std::string_view piece);

// Text that came from outside the program (a file name, a tag field).
struct outside {
    std::string_view text;
};

// Text of an ID3 version 1 tag: bytes of no named character set, most often
// Windows-1252 (a superset of the tag's own ISO 8859-1), sometimes UTF-8.
struct tag_text {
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

void put(sink& to, std::string_view literal);
void end_line(sink& to);

// Outside text goes byte for byte to a file or pipe; on a terminal every
// character that the sink's charset does not call printable (a control, a
// byte that begins no valid character), every one that sets the text's
// direction and every invisible one is shown as one '?'.
void put(sink& to, outside text);
// A tag's text likewise; but where the sink has `tag_letters`, each byte
// that begins no valid UTF-8 is first the letter of that code page (one
// that it assigns none is '?'), then masked as any character.
void put(sink& to, tag_text text);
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
    end_line(to);
}

// One diagnostic: the program's name, the message, a newline.
template <typename... Parts>
void warn(sink& err, const Parts&... parts) {
    line(err, "tunepeek: ", parts...);
}

// The diagnostic of a word (a name, a pattern, a response file) that the
// program had no memory to take: the run goes on with the next.
inline void warn_no_memory_for(sink& err, std::string_view word) {
    warn(err, "not enough memory for: ", outside{word});
}

}  // namespace tunepeek
