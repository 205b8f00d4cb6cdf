#include "platform/text_file.hpp"

#include <windows.h>

#include "platform/windows/command_line.hpp"
#include "platform/windows/system_names.hpp"
#include "words/utf16.hpp"

namespace tunepeek {
namespace {

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A code page of the user's locale, by its number's locale information.
UINT users_code_page(LCTYPE which, UINT otherwise) {
    DWORD code_page = otherwise;
    if (::GetLocaleInfoW(LOCALE_USER_DEFAULT, which | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&code_page),
                         sizeof code_page / sizeof(wchar_t)) == 0 || code_page == 0)
        code_page = otherwise;
    return code_page;
}

std::string from_code_page(UINT code_page, std::string_view bytes) {
    if (bytes.empty() || bytes.size() > 0x7fffffff) return std::string(bytes);
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::string(bytes);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), length);
    return wtf8_from_utf16(std::wstring_view(wide));
}

// cmd writes "dir /b >" in the console's code page, at first the OEM code
// page of the user's locale (437 in the United States, 850 in Western Europe).
std::string from_oem_code_page(std::string_view bytes) {
    return from_code_page(users_code_page(LOCALE_IDEFAULTCODEPAGE, CP_OEMCP), bytes);
}

// Notepad's "ANSI" (its default before Windows 10 version 1903) and
// PowerShell 5's Set-Content write the ANSI code page of the user's locale
// (Windows-1252 in Western Europe); not GetACP, which the manifest makes UTF-8.
std::string from_ansi_code_page(std::string_view bytes) {
    return from_code_page(users_code_page(LOCALE_IDEFAULTANSICODEPAGE, 1252), bytes);
}

// The two code pages' bytes cannot be told apart: the OEM reading, which
// cmd's lists have, unless it names nothing and the ANSI reading does.
void read_unmarked_word(response_word& word, naming_check& check) {
    if (is_wtf8(word.text)) return;
    response_word ansi = word;
    convert_runs(word, from_oem_code_page);
    if (check.names_something(word)) return;
    convert_runs(ansi, from_ansi_code_page);
    if (ansi.text != word.text && check.names_something(ansi)) word = std::move(ansi);
}

}  // namespace

std::optional<text_file> text_file::open(const std::string& name) {
    const HANDLE handle = open_to_read(name);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION status{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &status)) {
        ::CloseHandle(handle);
        return std::nullopt;
    }
    const file_identity identity{status.dwVolumeSerialNumber,
                                 std::uint64_t{status.nFileIndexHigh} << 32 | status.nFileIndexLow};
    return text_file(reinterpret_cast<std::intptr_t>(handle), size_of(status), identity, true);
}

text_file::~text_file() {
    if (handle_ != closed) ::CloseHandle(handle_of(handle_));
}

std::size_t text_file::read_size() { return 65536; }

std::int64_t text_file::read(std::span<char> into) {
    if (handle_ == closed) return -1;
    const DWORD wanted = into.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(into.size());
    DWORD count = 0;
    if (!::ReadFile(handle_of(handle_), into.data(), wanted, &count, nullptr)) return -1;
    offset_ += count;
    return count;
}

// Only files on disk are opened as lists.
bool text_file::give_up_descriptor() {
    if (!regular_ || handle_ == closed) return false;
    ::CloseHandle(handle_of(handle_));
    handle_ = closed;
    return true;
}

bool text_file::seek_to(std::int64_t offset) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    return ::SetFilePointerEx(handle_of(handle_), distance, nullptr, FILE_BEGIN) != 0;
}

// Windows' editors and cmd's COPY end a text at Ctrl-Z, as MS-DOS did.
response_file_rules text_file_rules() { return {true, true, true, read_unmarked_word}; }

// The words by the C runtime's rules, as every Windows launcher quotes
// them, from the line in UTF-16: no code page stands between.
std::optional<std::string> command_line_text() { return std::nullopt; }
std::optional<std::vector<std::string>> command_line_words() {
    return split_command_line(from_system_name(::GetCommandLineW()));
}

}  // namespace tunepeek
