#include "platform/streams.hpp"

#include <ctype.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/posix/code_pages.hpp"

namespace tunepeek {

bool is_terminal(int stream) { return ::isatty(stream) == 1; }

output_buffer output_buffer_size() { return {64 * 1024, 128 * 1024}; }

namespace {

// The locale that the environment names for characters, made at its first
// use (none while every byte is plain ASCII); the C locale when the one named
// does not exist. Only the masking uses it: all else stays byte for byte.
locale_t terminal_locale() {
    static const locale_t locale = [] {
        const locale_t named = ::newlocale(LC_CTYPE_MASK, "", locale_t{});
        return named != locale_t{} ? named : ::newlocale(LC_CTYPE_MASK, "C", locale_t{});
    }();
    return locale;
}

// A wide character's code point: the C library's wide characters are
// Unicode's where it says so (glibc's are, in every locale).
char32_t unicode_of(wchar_t wide) {
#ifdef __STDC_ISO_10646__
    return static_cast<char32_t>(wide);
#else
    return wide < 0x80 ? static_cast<char32_t>(wide) : 0;
#endif
}

}  // namespace

// As other tools show names on a terminal: a byte that begins no valid
// character is one character that is not printable; a character cut short
// by the end of the text takes the rest.
terminal_character terminal_character_at(std::string_view text) {
    const auto first = static_cast<unsigned char>(text.front());
    if (first >= 0x20 && first < 0x7F) return {1, true};  // printable in every locale
    const locale_t locale = terminal_locale();
    if (locale == locale_t{}) return {1, false};
    const locale_t before = ::uselocale(locale);
    terminal_character character{1, false};
    if (MB_CUR_MAX == 1) {
        character.printable = ::isprint_l(first, locale) != 0;
        character.code_point = unicode_of(static_cast<wchar_t>(::btowc(first)));  // ISO 8859-8 has U+200E and U+200F
    } else {
        std::mbstate_t state{};
        wchar_t wide = 0;
        const auto length = std::mbrtowc(&wide, text.data(), text.size(), &state);
        if (length == static_cast<std::size_t>(-2)) {
            character.length = text.size();
        } else if (length != static_cast<std::size_t>(-1) && length != 0) {
            character = {length, ::iswprint_l(static_cast<wint_t>(wide), locale) != 0, unicode_of(wide)};
        }
    }
    ::uselocale(before);
    return character;
}

namespace {

// The name of the locale that the environment names for characters, in
// the order the C library takes them.
std::string_view named_locale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
    return "C";
}

}  // namespace

bool terminal_shows_legacy_text() {
    const locale_t locale = terminal_locale();
    return locale != locale_t{} && std::strcmp(::nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
}

legacy_character_of_terminal legacy_character_at(std::string_view text) {
    static const unsigned code_page = ansi_code_page_of(named_locale());
    const auto character = code_page_character_at(code_page, text);
    return {character.length, character.code_point};
}

int write_all(int stream, std::string_view text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const auto written = ::write(stream, next, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            // A parent may hand down a non-blocking stream: wait, without
            // spinning, until it takes more.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd writable{stream, POLLOUT, 0};
                if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return errno;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

bool is_closed_pipe(int error) { return error == EPIPE; }

std::string error_text(int error) { return std::strerror(error); }

}  // namespace tunepeek
