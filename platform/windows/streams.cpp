#include "platform/streams.hpp"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "platform/windows/console_handle.hpp"
#include "platform/windows/wide_text.hpp"
#include "words/utf16.hpp"

// The Windows program writes its two streams with WriteFile, each newline
// as CR LF, and so learns the system's own error: the C runtime's write
// turns a closed pipe into EINVAL. A console gets characters instead
// (WriteConsoleW), so that it shows them whatever its code page (chcp):
// a file or a pipe gets the bytes unchanged.

namespace tunepeek {
namespace {

HANDLE handle_of(int stream) { return ::GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

// The code page in which the user's Windows wrote texts that are no UTF-8,
// ID3 tags among them: the ANSI code page of the user's locale (Windows-1252
// in Western Europe, 1251 for Cyrillic), not GetACP, which the manifest makes
// UTF-8. A locale that has none (Unicode only) leaves it to the system's.
UINT user_ansi_code_page() {
    const wchar_t* const locales[] = {LOCALE_NAME_USER_DEFAULT, LOCALE_NAME_SYSTEM_DEFAULT};
    for (const wchar_t* locale : locales) {
        DWORD code_page = 0;
        const auto number = reinterpret_cast<wchar_t*>(&code_page);
        if (::GetLocaleInfoEx(locale, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER, number,
                              sizeof code_page / sizeof(wchar_t)) != 0 &&
            code_page != CP_ACP && code_page != CP_UTF8)
            return code_page;
    }
    return 1252;
}

// A character of the program's bytes as the console is given it.
struct console_character {
    std::size_t length;  // of the bytes
    wchar_t wide[2];
    int count;  // of `wide`; 0 where the bytes are no character
};

// The character that `text` begins with: UTF-8 where the bytes are that,
// else a character of the user's ANSI code page (a double-byte one's pair
// together: its second byte is never a control or a blank).
console_character console_character_at(std::string_view text) {
    console_character c{1, {}, 0};
    const auto utf8 = utf8_character_at(text, true);
    if (utf8.code >= 0xD800 && utf8.code <= 0xDFFF) {
        // A surrogate that pairs with nothing, as an NTFS name may hold it
        // (WTF-8): no character, so one '?', not three ANSI letters.
        c.length = utf8.length;
        return c;
    }
    if (utf8.length != 0) {
        std::wstring wide;
        append_utf16(text.substr(0, utf8.length), wide);
        c.length = utf8.length;
        c.count = static_cast<int>(wide.size());
        wide.copy(c.wide, wide.size());
        return c;
    }
    static const UINT code_page = user_ansi_code_page();
    const auto lead = static_cast<unsigned char>(text[0]);
    if (text.size() >= 2 && static_cast<unsigned char>(text[1]) >= 0x40 && ::IsDBCSLeadByteEx(code_page, lead)) {
        c.count = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), 2, c.wide, 2);
        if (c.count > 0) {
            c.length = 2;
            return c;
        }
    }
    c.count = std::max(0, ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), 1, c.wide, 2));
    return c;
}

// Whether the console shows `c` as what it is. Not so: the controls, C0
// (a carriage return could overwrite the line), DEL and C1 alike.
bool shown_on_console(const console_character& c) {
    WORD types[2] = {};
    return c.count > 0 && ::GetStringTypeW(CT_CTYPE1, c.wide, c.count, types) && (types[0] & C1_CNTRL) == 0;
}

// Writes `text` to the console as its characters, in pieces of a bounded
// size, each newline as CR LF. The console counts what it took in UTF-16
// units, as they were handed to it.
int write_console(HANDLE handle, std::string_view text) {
    wchar_t piece[8 * 1024];
    std::size_t next = 0;
    while (next < text.size()) {
        DWORD length = 0;
        while (next < text.size() && length + 2 <= std::size(piece)) {
            if (text[next] == '\n') {
                piece[length++] = L'\r';
                piece[length++] = L'\n';
                ++next;
                continue;
            }
            // Bytes that are no character reach here only in the program's own texts, which are ASCII.
            const auto c = console_character_at(text.substr(next));
            for (int i = 0; i < c.count; ++i) piece[length++] = c.wide[i];
            if (c.count == 0) piece[length++] = L'?';
            next += c.length;
        }
        for (DWORD written = 0; written < length;) {
            DWORD count = 0;
            if (!::WriteConsoleW(handle, piece + written, length - written, &count, nullptr) || count == 0) {
                const DWORD error = ::GetLastError();
                return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_WRITE_FAULT);
            }
            written += count;
        }
    }
    return 0;
}

}  // namespace

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

bool is_terminal(int stream) { return is_console(handle_of(stream)); }

output_buffer output_buffer_size() { return {64 * 1024, 128 * 1024}; }

// The console's characters, as write_console hands them over: whatever its
// code page, it shows a character that is no control.
terminal_character terminal_character_at(std::string_view text) {
    const auto c = console_character_at(text);
    // Its code point, so that the report masks the controls of the text's direction too.
    const auto unit = [&](int i) { return static_cast<std::uint16_t>(c.wide[i]); };
    const char32_t code_point = c.count == 0 ? 0 : c.count == 2 ? paired_code_point(unit(0), unit(1)) : unit(0);
    return {c.length, shown_on_console(c), code_point};
}

// The console is handed them as ANSI characters as it is written (console_character_at).
bool terminal_shows_legacy_text() { return false; }
legacy_character_of_terminal legacy_character_at(std::string_view) { return {1, 0}; }

int write_all(int stream, std::string_view text) {
    const HANDLE handle = handle_of(stream);
    if (is_console(handle)) return write_console(handle, text);
    // Lines go out in pieces of a bounded size, each newline made CR LF on the way.
    char piece[16 * 1024];
    std::size_t next = 0;
    while (next < text.size()) {
        DWORD length = 0;
        while (next < text.size() && length + 2 <= sizeof piece) {
            if (text[next] == '\n') piece[length++] = '\r';
            piece[length++] = text[next++];
        }
        for (DWORD written = 0; written < length;) {
            DWORD count = 0;
            if (!::WriteFile(handle, piece + written, length - written, &count, nullptr)) {
                const DWORD error = ::GetLastError();
                return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_WRITE_FAULT);
            }
            written += count;
        }
    }
    return 0;
}

// The pipe's reader is gone: 232 (the pipe is being closed), 233 (no
// process at its other end) or 109 (the pipe has been ended).
bool is_closed_pipe(int error) {
    return error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_BROKEN_PIPE;
}

// The system's message, as the program's bytes (UTF-8), without its closing
// period and line end.
std::string error_text(int error) {
    wchar_t* message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = length > 0 ? wtf8_from_utf16(std::wstring_view(message, length)) : "error " + std::to_string(error);
    if (message != nullptr) ::LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace tunepeek
