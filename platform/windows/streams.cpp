#include "platform/streams.hpp"

#include <windows.h>

#include "platform/windows/console_handle.hpp"
#include "platform/windows/wide_text.hpp"

// The Windows program writes its two streams with WriteFile, each newline
// as CR LF, and so learns the system's own error: the C runtime's write
// turns a closed pipe into EINVAL.

namespace tunepeek {
namespace {

HANDLE handle_of(int stream) { return ::GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

}  // namespace

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

bool is_terminal(int stream) { return is_console(handle_of(stream)); }

output_buffer output_buffer_size() { return {64 * 1024, 128 * 1024}; }

// The console's own characters: those of its output code page. In UTF-8
// (chcp 65001) a valid sequence of a character that is no control is shown
// as it is; in any other code page each byte (or double-byte character) has
// a glyph, but the C0 controls and DEL.
terminal_character terminal_character_at(std::string_view text) {
    static const UINT code_page = ::GetConsoleOutputCP();
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {1, lead >= 0x20 && lead != 0x7F};
    if (code_page != CP_UTF8) {
        const std::size_t length = code_page != 0 && ::IsDBCSLeadByteEx(code_page, lead) && text.size() >= 2 ? 2 : 1;
        return {length, true};
    }
    const auto character = utf8_character_at(text, false);
    std::wstring wide;
    if (character.length == 0 || !append_utf16(text.substr(0, character.length), wide)) return {1, false};  // a stray byte
    WORD types[2] = {};
    const bool control = ::GetStringTypeW(CT_CTYPE1, wide.data(), static_cast<int>(wide.size()), types) &&
                         (types[0] & C1_CNTRL) != 0;
    return {character.length, !control};
}

int write_all(int stream, std::string_view text) {
    const HANDLE handle = handle_of(stream);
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
    std::string text;
    if (length > 0) append_utf8(std::wstring_view(message, length), text);
    else text = "error " + std::to_string(error);
    if (message != nullptr) ::LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace tunepeek
