// The Windows member of the platform layer, on the handles and names that
// Windows has (run under Wine by .ci/run): what is a terminal, which write
// errors mean a closed pipe, which names lead to devices and which are too
// long for MAX_PATH, and how letters of names compare.

#include <gtest/gtest.h>

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/folders.hpp"
#include "platform/input_file.hpp"
#include "platform/streams.hpp"
#include "platform/windows/console_handle.hpp"
#include "platform/windows/console_wait.hpp"
#include "platform/windows/system_names.hpp"

using namespace tunepeek;

namespace {

TEST(windows_terminal, is_a_console_and_never_nul_a_file_or_a_pipe) {
    const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(is_console(nul));
    ::CloseHandle(nul);

    wchar_t folder[MAX_PATH], file_name[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, folder), 0u);
    ASSERT_NE(::GetTempFileNameW(folder, L"tp", 0, file_name), 0u);
    const HANDLE file = ::CreateFileW(file_name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(is_console(file));
    ::CloseHandle(file);
    ::DeleteFileW(file_name);

    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 0));
    EXPECT_FALSE(is_console(write_end));
    ::CloseHandle(read_end);
    ::CloseHandle(write_end);
}

// In the UTF-8 code page a character is decoded with its code point, by
// which the report masks the controls of the text's direction (U+202E),
// also past the 16-bit units (U+1F600, two of them).
TEST(windows_terminal, characters_of_the_utf8_code_page_come_with_their_code_point) {
    // The code page is read at the first character, so it is set before.
    // Wine gives a console only on a terminal (.ci/run runs this under one).
    if (!::SetConsoleOutputCP(CP_UTF8) || ::GetConsoleOutputCP() != CP_UTF8) GTEST_SKIP() << "no console";
    const auto override = terminal_character_at(
        "\xe2\x80\xae"
        "ab");
    EXPECT_EQ(override.length, 3u);
    EXPECT_EQ(override.code_point, U'\u202E');
    const auto face = terminal_character_at("\xf0\x9f\x98\x80");
    EXPECT_EQ(face.length, 4u);
    EXPECT_TRUE(face.printable);
    EXPECT_EQ(face.code_point, U'\U0001F600');
}

TEST(windows_write_errors, a_closed_pipe_is_told_from_a_failure) {
    for (const int gone : {ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED, ERROR_BROKEN_PIPE}) EXPECT_TRUE(is_closed_pipe(gone));
    for (const int failure : {ERROR_DISK_FULL, ERROR_WRITE_FAULT, ERROR_INVALID_PARAMETER})
        EXPECT_FALSE(is_closed_pipe(failure));
    // The system's words, without the period and line end that end its messages.
    const std::string text = error_text(ERROR_DISK_FULL);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
}

TEST(windows_names, that_lead_to_devices_are_told_by_name) {
    for (const char* device : {"COM1", "nul", "Folder\\NUL", "CONOUT$", "conin$", "\\\\.\\pipe\\x", "\\\\.\\COM9",
                               "\\\\.\\C:", "\\\\?\\pipe\\x"})
        EXPECT_TRUE(to_system_name(device).device) << device;
    for (const char* file : {"a.mp3", "C:\\Music\\a.mp3", "\\\\.\\C:\\a.mp3", "\\\\?\\C:\\a.mp3",
                             "\\\\?\\UNC\\server\\share\\a.mp3", "\\\\server\\share\\a.mp3", "COM1x"})
        EXPECT_FALSE(to_system_name(file).device) << file;
}

TEST(windows_names, too_long_for_max_path_are_handed_over_whole) {
    EXPECT_EQ(to_system_name("a.mp3").text, L"a.mp3");  // as written
    const std::string long_name = std::string(200, 'a') + "\\" + std::string(200, 'b') + "/c.mp3";
    const auto system = to_system_name(long_name);
    ASSERT_GT(system.text.size(), 4u);
    EXPECT_EQ(system.text.substr(0, 4), L"\\\\?\\");
    EXPECT_EQ(system.text.find(L'/'), std::wstring::npos);  // the "\\?\" form takes no "/"
    EXPECT_EQ(system.text.substr(system.text.size() - 6), L"\\c.mp3");
    EXPECT_EQ(to_system_name("\\\\server\\share\\" + long_name).text.substr(0, 8), L"\\\\?\\UNC\\");
    EXPECT_TRUE(to_system_name(std::string("a\0b", 3)).text.empty());
}

// The console is handed characters: UTF-8 where the bytes are that, else
// the user's ANSI code page's (Windows-1252 under Wine's English locale);
// controls are not shown, whichever way they came.
TEST(windows_terminal, shows_characters_but_controls_after_decoding) {
    DWORD code_page = 0;
    ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<wchar_t*>(&code_page), sizeof code_page / sizeof(wchar_t));
    if (code_page != 1252) GTEST_SKIP() << "the cases are Windows-1252's; this user's code page is " << code_page;
    const struct {
        std::string text;
        std::size_t length;
        bool shown;
    } cases[] = {
        {"a", 1, true},
        {"\x1b[", 1, false},         {"\r", 1, false},  {"\x7f", 1, false},
        {"\xc3\xa9t", 2, true},       // e acute in UTF-8
        {"\xe9\x9f\xb3", 3, true},    // a CJK character
        {"\xc2\x9b[", 2, false},      // CSI in UTF-8
        {"\xf6rk", 1, true},          // o umlaut in Windows-1252
        {"\x9b[", 1, true},           // a single guillemet there, no CSI
        {"\xc3", 1, true},            // UTF-8 cut short: A tilde
    };
    for (const auto& c : cases) {
        const auto character = terminal_character_at(c.text);
        EXPECT_EQ(character.length, c.length) << testing::PrintToString(c.text);
        EXPECT_EQ(character.printable, c.shown) << testing::PrintToString(c.text);
    }
}

// A file whose data is elsewhere (a cloud file's placeholder, a file in
// remote storage) is not opened to be listed: reading would fetch it.
TEST(windows_files, whose_data_is_not_here_are_not_opened) {
    wchar_t folder[MAX_PATH], file_name[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, folder), 0u);
    ASSERT_NE(::GetTempFileNameW(folder, L"tp", 0, file_name), 0u);
    const std::string name = from_system_name(file_name);
    EXPECT_TRUE(input_file::open(name).has_value());
    const bool kept = ::SetFileAttributesW(file_name, FILE_ATTRIBUTE_OFFLINE) &&
                      (::GetFileAttributesW(file_name) & FILE_ATTRIBUTE_OFFLINE) != 0;
    if (kept) {
        EXPECT_FALSE(input_file::open(name).has_value());
    }
    ::SetFileAttributesW(file_name, FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(file_name);
    if (!kept) GTEST_SKIP() << "this system keeps no offline attribute (Wine)";
}

TEST(windows_names, compare_letters_of_every_script_regardless_of_case) {
    const auto same_letter = file_name_rules().same_letter;
    ASSERT_NE(same_letter, nullptr);
    // Whatever the code page: names are the program's UTF-8.
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"a", "A", true},       {"a", "b", false},
        {"\xc3\xa9", "\xc3\x89", true},   // e acute
        {"\xd0\xbf", "\xd0\x9f", true},   // Cyrillic pe
        {"\xcf\x83", "\xce\xa3", true},   // Greek sigma
        {"\xc3\xa9", "e", false},
        {"\xe9\x9f\xb3", "\xe9\x9f\xb3", true},  // a CJK character, which has no case
        {"\xff", "\xff", true},  {"\xff", "\xfe", false},  // no character: bytes
    };
    for (const auto& c : cases) {
        std::size_t a_length = 0, b_length = 0;
        EXPECT_EQ(same_letter(c.a, c.b, a_length, b_length), c.same) << c.a << " ~ " << c.b;
        if (c.same) {
            EXPECT_EQ(a_length, c.a.size());
            EXPECT_EQ(b_length, c.b.size());
        }
    }
}

// The window waits for a key only where the program's console is its own
// (Explorer's: one process on it) and it reads and writes there; a shell on
// the console (cmd, PowerShell, a script's host) makes two, and a file, a
// pipe or NUL on either stream means someone else reads or types.
TEST(windows_console_wait, only_in_a_console_of_its_own_that_it_reads_and_writes) {
    EXPECT_TRUE(waits_for_a_key(1, true, true));    // Explorer: dropped files, a double click
    EXPECT_FALSE(waits_for_a_key(2, true, true));   // from cmd or PowerShell
    EXPECT_FALSE(waits_for_a_key(3, true, true));   // from a script run by cmd
    EXPECT_FALSE(waits_for_a_key(0, true, true));   // no console, or the count failed
    EXPECT_FALSE(waits_for_a_key(1, false, true));  // input from a file or pipe
    EXPECT_FALSE(waits_for_a_key(1, true, false));  // the report to a file, a pipe or NUL
    EXPECT_FALSE(waits_for_a_key(1, false, false));
    static_assert(std::string_view(console_wait_prompt) == "tunepeek: press a key to close this window");
}

// tunepeek.exe, beside this program's folder, run in `folder` with
// `arguments` as its command line after its name: both streams through
// pipes, standard input NUL.
struct run_result {
    std::string out, err;
    DWORD status = 255;
};
std::wstring program_beside() {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    path.erase(path.find_last_of(L"\\/"));       // the tests' folder
    path.erase(path.find_last_of(L"\\/") + 1);   // the build's
    return path + L"tunepeek.exe";
}
run_result run_program(const std::wstring& program, std::wstring line, const std::wstring& folder, DWORD flags = 0) {
    run_result result;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    if (!::CreatePipe(&out_read, &out_write, &inherit, 1 << 20) || !::CreatePipe(&err_read, &err_write, &inherit, 1 << 20))
        return result;
    ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
                         &process)) {
        ::CloseHandle(process.hThread);
        ::WaitForSingleObject(process.hProcess, 30000);
        ::GetExitCodeProcess(process.hProcess, &result.status);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(out_write);
    ::CloseHandle(err_write);
    ::CloseHandle(nul);
    for (const auto& [from, into] : {std::pair{out_read, &result.out}, std::pair{err_read, &result.err}}) {
        char piece[4096];
        DWORD read = 0;
        while (::ReadFile(from, piece, sizeof piece, &read, nullptr) && read > 0) into->append(piece, read);
        ::CloseHandle(from);
    }
    return result;
}

// A folder of its own under the temporary folder, with empty files of these
// names (UTF-16), removed at the end.
class scratch_folder {
public:
    explicit scratch_folder(std::initializer_list<const wchar_t*> names) {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"tunepeek-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(path_.c_str(), nullptr);
        for (const wchar_t* name : names) {
            files_.push_back(path_ + L"\\" + name);
            ::CloseHandle(::CreateFileW(files_.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        }
    }
    ~scratch_folder() {
        for (const auto& file : files_) ::DeleteFileW(file.c_str());
        ::RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

run_result run_tunepeek(const std::wstring& arguments, const std::wstring& folder) {
    return run_program(program_beside(), L"tunepeek " + arguments, folder);
}

std::string too_short(const std::string& name) { return "tunepeek: file too short to be an MP3: " + name + "\r\n"; }
std::string cannot_open(const std::string& name) { return "tunepeek: unable to open input file: " + name + "\r\n"; }

// "*.*" is every name at the Windows prompt, with a dot or not, and "*."
// those without one.
TEST(windows_program, star_dot_star_matches_every_name) {
    const scratch_folder folder{L"README", L"a.mp3"};
    auto got = run_tunepeek(L"*.*", folder.path());
    EXPECT_EQ(got.err, too_short("README") + too_short("a.mp3"));
    EXPECT_EQ(got.status, 0u);
    got = run_tunepeek(L"*.", folder.path());
    EXPECT_EQ(got.err, too_short("README"));
}

// "?" is one UTF-16 unit, as Windows' own matching takes it: one letter,
// whatever its UTF-8 length.
TEST(windows_program, question_mark_matches_one_letter) {
    const scratch_folder folder{L"\u00c9t\u00e9.mp3"};
    const std::string ete = "\xc3\x89t\xc3\xa9.mp3";
    EXPECT_EQ(run_tunepeek(L"?t?.mp3", folder.path()).err, too_short(ete));
    EXPECT_EQ(run_tunepeek(L"?????.mp3", folder.path()).err, cannot_open("?????.mp3"));
}

// "/?" alone is the usage text, even where the drive's root holds a folder
// of one letter that the pattern would find; as one word of several it is
// a pattern.
TEST(windows_program, slash_question_mark_alone_prints_the_usage_text) {
    const scratch_folder folder{};
    const std::wstring root_folder = folder.path().substr(0, 3) + L"q";
    const bool made = ::CreateDirectoryW(root_folder.c_str(), nullptr) != 0;
    auto got = run_tunepeek(L"/?", folder.path());
    EXPECT_TRUE(got.out.starts_with("tunepeek ")) << got.out;
    EXPECT_NE(got.out.find("\r\nUsage: tunepeek"), std::string::npos) << got.out;
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0u);
    got = run_tunepeek(L"\"/?\"", folder.path());
    EXPECT_NE(got.out.find("\r\nUsage: tunepeek"), std::string::npos) << got.out;
    if (made) {
        got = run_tunepeek(L"/? x.mp3", folder.path());
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err, cannot_open("/q") + cannot_open("x.mp3"));
        ::RemoveDirectoryW(root_folder.c_str());
    }
}

// The wait itself: tunepeek.exe in a console of its own, as Explorer starts
// it, shows the prompt after the usage text and ends only after a key,
// which the test types into that console once the program waits (it
// counts the processes on its console as it ends, before the test
// attaches).
TEST(windows_console_wait, a_console_of_its_own_shows_the_prompt_and_closes_after_a_key) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    std::wstring line = L"tunepeek";
    const std::wstring program = program_beside();
    ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                                 nullptr, &startup, &process));
    ::CloseHandle(process.hThread);
    // Three seconds to start, list nothing and begin to wait.
    const bool ended_at_once = ::WaitForSingleObject(process.hProcess, 3000) == WAIT_OBJECT_0;
    if (ended_at_once) {
        DWORD status = 255;
        ::GetExitCodeProcess(process.hProcess, &status);
        ::CloseHandle(process.hProcess);
        // Wine opens a new console in a window: without a display it fails.
        if (status != 0) GTEST_SKIP() << "no console window could be opened (Wine without a display)";
        FAIL() << "it did not wait";
    }
    // Another program attaches to its console, reads the screen and types a
    // key (type_a_key.exe, beside this one).
    std::wstring helper = program_beside();
    helper.replace(helper.find_last_of(L"\\/") + 1, std::wstring::npos, L"tests\\type_a_key.exe");
    const auto typing = run_program(helper, L"type_a_key " + std::to_wstring(process.dwProcessId), L"", DETACHED_PROCESS);
    const bool typed = typing.status == 0;
    const std::string& screen = typing.out;
    const bool ended = ::WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(process.hProcess, 1);
    DWORD status = 255;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    EXPECT_TRUE(typed);
    EXPECT_TRUE(ended) << "a key did not end it";
    EXPECT_EQ(status, 0u);
    EXPECT_NE(screen.find("Usage: tunepeek"), std::string::npos) << screen;
    EXPECT_NE(screen.find("tunepeek: press a key to close this window"), std::string::npos) << screen;
}

}  // namespace
