#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tunepeek {

// A pattern as it was written: its bytes, and which of them stood in
// quotes. A quoted byte stands only for itself, whatever it is.
struct written_pattern {
    // Nothing quoted.
    template <typename Text>
        requires std::convertible_to<const Text&, std::string_view>
    written_pattern(const Text& text) : text(text) {}
    written_pattern(std::string_view text, std::span<const std::uint8_t> quoted) : text(text), quoted(quoted) {}

    // Whether the byte at `i` is `c` and stood in no quotes.
    bool unquoted(std::size_t i, char c) const {
        return i < text.size() && text[i] == c && (i >= quoted.size() || quoted[i] == 0);
    }
    // The bytes from `from` on, `count` of them at most.
    written_pattern part(std::size_t from, std::size_t count = std::string_view::npos) const {
        const auto flags = from < quoted.size() ? quoted.subspan(from) : std::span<const std::uint8_t>{};
        const auto bytes = text.substr(from, count);
        return {bytes, flags.first(std::min(flags.size(), bytes.size()))};
    }

    std::string_view text;
    std::span<const std::uint8_t> quoted;  // a flag for each byte, or none where nothing was quoted
};

// True when the pattern holds an unquoted *, ? or [.
bool is_pattern(written_pattern pattern);

// Whether the characters at the start of `a` and of `b` are one letter
// regardless of case, with the byte length of each: the platform knows the
// encoding of its names and how its file system compares them.
using same_letter_fn = bool (*)(std::string_view a, std::string_view b, std::size_t& a_length, std::size_t& b_length);

// How a platform's own prompt matches names, where it differs from POSIX.
enum class name_dialect {
    posix,    // every character as written: "*.*" only names with a dot
    // MS-DOS, as DIR matches: "*.*" every name and "*." those without an
    // extension; "?" one byte, and a run of "?" that ends the name or the
    // extension part of the pattern also matches fewer bytes, down to none
    // ("SONG000?.MP3" finds "SONG000.MP3").
    ms_dos,
    // Windows, as FindFirstFileW matches: "*.*" every name and "*." those
    // without an extension; "?" one UTF-16 unit of the name, so one letter
    // of the Basic Multilingual Plane and half of one beyond it.
    windows,
};

// Whether `name`, one component of a path, matches the whole of `pattern`:
// * stands for any run of bytes, ? for any one byte, [...] for one byte of
// a set (single bytes and ranges such as a-z, negated by a leading ! or ^;
// a "[" without its "]" is a plain byte). Quoted bytes are plain bytes, in
// a set too. With `same_letter` (where names are found regardless of case,
// as on Windows) the pattern's other characters match by it, and ASCII
// letters in a set regardless of case; without it (nullptr) every byte
// matches only itself. `dialect` adds the platform prompt's own habits.
bool name_matches(written_pattern pattern, std::string_view name, same_letter_fn same_letter,
                  name_dialect dialect = name_dialect::posix);

}  // namespace tunepeek
