// type_a_key.exe <process id>: attaches to the console of that process (a
// program that waits for a key in a console of its own), writes what its
// screen shows up to the cursor on standard output, as UTF-8, and types a
// space into it. Exit status 0 when the key was typed. A program of its
// own, so that the test that runs it keeps its console (leaving a console
// that no other process holds closes it).

#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::FreeConsole();
    if (!::AttachConsole(static_cast<DWORD>(std::wcstoul(argv[1], nullptr, 10)))) return 3;
    const HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring shown;
    if (::GetConsoleScreenBufferInfo(screen, &info)) {
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwCursorPosition.Y + 1);
        shown.resize(cells);
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen, shown.data(), cells, {0, 0}, &read);
        shown.resize(read);
    }
    std::string bytes(static_cast<std::size_t>(
                          ::WideCharToMultiByte(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), nullptr, 0,
                                                nullptr, nullptr)),
                      '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), bytes.data(),
                          static_cast<int>(bytes.size()), nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);

    const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD key{};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
    key.Event.KeyEvent.uChar.UnicodeChar = L' ';
    return ::WriteConsoleInputW(input, &key, 1, &written) && written == 1 ? 0 : 4;
}
