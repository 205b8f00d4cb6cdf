// Runs the tunepeek.exe beside this program (or PROGRAM_BESIDE) with the
// command line given as this program's one argument, character for
// character. Wine builds a command line from POSIX arguments by quoting
// each of them, so a test could not hand tunepeek a line as cmd,
// PowerShell or Explorer make it; this program's own C runtime undoes
// exactly that quoting, and its one argument is the line the test wrote.
// The line is handed on in UTF-16, as Windows keeps it.
// TUNEPEEK_CONSOLE_CODE_PAGE, where set, is the console's code page for
// the run, as "chcp" sets it.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

// The program it runs; the build makes one of these for each program.
#ifndef PROGRAM_BESIDE
#define PROGRAM_BESIDE L"tunepeek.exe"
#endif

// No pattern expansion in this program's own start-up: the pattern belongs to tunepeek.
extern "C" {
int _dowildcard = 0;
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 125;
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return 126;
    std::wstring program(self, length);
    program.replace(program.find_last_of(L"\\/") + 1, std::wstring::npos, PROGRAM_BESIDE);
    std::wstring command_line = std::wstring(L"tunepeek ") + argv[1];
    wchar_t code_page[16];
    const DWORD code_page_length = ::GetEnvironmentVariableW(L"TUNEPEEK_CONSOLE_CODE_PAGE", code_page, 16);
    if (code_page_length > 0 && code_page_length < 16) {
        const auto number = static_cast<UINT>(std::wcstoul(code_page, nullptr, 10));
        if (!::SetConsoleOutputCP(number) || !::SetConsoleCP(number)) return 124;
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        // Said, so that a test that meets it tells a start that failed from the program's own status.
        std::fwprintf(stderr, L"run_with_command_line: CreateProcess failed, error %lu\n", ::GetLastError());
        return 126;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 126;
    if (!::GetExitCodeProcess(process.hProcess, &status))
        std::fwprintf(stderr, L"run_with_command_line: no exit code, error %lu\n", ::GetLastError());
    ::CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
