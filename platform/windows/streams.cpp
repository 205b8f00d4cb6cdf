#include "platform/streams.hpp"

#include <windows.h>

// The Windows program writes its two streams with WriteFile, each newline
// as CR LF, and so learns the system's own error: the C runtime's write
// turns a closed pipe into EINVAL.

namespace tunepeek {
namespace {

HANDLE handle_of(int stream) { return ::GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

}  // namespace

// A terminal is a console. The C runtime's isatty() says yes for every
// character device, "NUL" among them, and a file or pipe is never a console.
bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

bool is_terminal(int stream) { return is_console(handle_of(stream)); }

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

// The system's message, in the active code page, without its closing period and line end.
std::string error_text(int error) {
    char* message = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&message), 0, nullptr);
    std::string text = length > 0 ? std::string(message, length) : "error " + std::to_string(error);
    if (message != nullptr) ::LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace tunepeek
