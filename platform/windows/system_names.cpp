#include "platform/windows/system_names.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"
#include "words/utf16.hpp"

namespace tunepeek {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool starts_with(std::wstring_view text, std::wstring_view start) { return text.substr(0, start.size()) == start; }
bool same_ignoring_case(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Whether a full path in the "\\.\" or "\\?\" form goes on into a file
// system ("C:\...", "UNC\...", "Volume{...}\..."), not to a device such as
// "\\.\COM1", "\\.\pipe\x" or the volume "\\.\C:" itself.
bool into_file_system(std::wstring_view rest) {
    if (rest.size() >= 3 && rest[1] == L':' && is_separator(rest[2])) return true;
    const auto first = rest.substr(0, rest.find_first_of(L"\\/"));
    if (first.size() == rest.size()) return false;
    return same_ignoring_case(first, L"UNC") || (first.size() > 7 && same_ignoring_case(first.substr(0, 7), L"Volume{"));
}

}  // namespace

system_name to_system_name(const std::string& name) {
    system_name result{{}, false};
    if (name.empty() || name.size() > 0x7fffffff || name.find('\0') != std::string::npos) return result;
    std::wstring given;
    if (!append_utf16(name, given)) return result;  // no name the system could have
    // The console's own names open the console whatever the folder.
    if (same_ignoring_case(given, L"CONIN$") || same_ignoring_case(given, L"CONOUT$")) {
        result.device = true;
        return result;
    }
    // The full path is what the system makes of the name: "COM1", "nul.mp3"
    // (where Windows reads that as a device) or "\\.\pipe\x" come out as "\\.\...".
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD needed = ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (needed == 0) {
            result.text = std::move(given);
            return result;
        }
        if (needed < full.size()) {
            full.resize(needed);
            break;
        }
        full.resize(needed);
    }
    if (starts_with(full, L"\\\\.\\") || starts_with(full, L"\\\\?\\")) {
        result.device = !into_file_system(std::wstring_view(full).substr(4));
        result.text = std::move(given);
    } else if (full.size() < MAX_PATH) {
        result.text = std::move(given);  // as written: the system reads it as it always has
    } else if (starts_with(full, L"\\\\")) {
        result.text = L"\\\\?\\UNC\\" + full.substr(2);
    } else {
        result.text = L"\\\\?\\" + full;
    }
    return result;
}

HANDLE open_to_read(const std::string& name, DWORD flags) {
    const auto system = to_system_name(name);
    if (system.text.empty() || system.device) return INVALID_HANDLE_VALUE;
    // A folder does not open without backup semantics.
    return ::CreateFileW(system.text.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

std::string from_system_name(std::wstring_view name) {
    return wtf8_from_utf16(name);
}

}  // namespace tunepeek
