#include "platform/windows/console_wait.hpp"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/windows/console_handle.hpp"

namespace tunepeek {
namespace {

unsigned long console_processes() {
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2);
}

// The prompt and its newline, to standard error as characters where it is
// the console, else as bytes: false when it could not be written.
bool write_prompt() {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return false;
    const std::string_view prompt = console_wait_prompt;
    DWORD written = 0;
    if (is_console(error)) {
        wchar_t wide[sizeof console_wait_prompt + 2];
        std::size_t length = 0;
        for (const char c : prompt) wide[length++] = static_cast<wchar_t>(c);  // ASCII
        wide[length++] = L'\r';
        wide[length++] = L'\n';
        return ::WriteConsoleW(error, wide, static_cast<DWORD>(length), &written, nullptr) && written == length;
    }
    const std::string line = std::string(prompt) + "\r\n";
    return ::WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

// A key pressed from now on: what was typed before (during the listing)
// does not count. Ends too if the console's input cannot be read.
void wait_for_a_key(HANDLE input) {
    ::FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record{};
        DWORD read = 0;
        if (!::ReadConsoleInputW(input, &record, 1, &read) || read == 0) return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
    }
}

void at_exit() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!waits_for_a_key(console_processes(), is_console(input), is_console(output))) return;
    if (write_prompt()) wait_for_a_key(input);
}

// Registered before main runs, so that every end through exit() passes by it.
[[maybe_unused]] const bool registered = [] {
    wait_for_a_key_at_exit();
    return true;
}();

}  // namespace

void wait_for_a_key_at_exit() {
    static bool done = false;
    if (done) return;
    done = true;
    std::atexit(at_exit);
}

}  // namespace tunepeek
