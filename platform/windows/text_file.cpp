#include "platform/text_file.hpp"

#include <windows.h>

#include "platform/windows/command_line.hpp"
#include "platform/windows/system_names.hpp"

namespace tunepeek {
namespace {

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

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
    return text_file(reinterpret_cast<std::intptr_t>(handle), size_of(status), identity);
}

text_file::~text_file() {
    if (handle_ != closed) ::CloseHandle(handle_of(handle_));
}

std::size_t text_file::read_size() { return 65536; }

std::int64_t text_file::read(std::span<char> into) {
    const DWORD wanted = into.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(into.size());
    DWORD count = 0;
    if (!::ReadFile(handle_of(handle_), into.data(), wanted, &count, nullptr)) return -1;
    return count;
}

// The words by the C runtime's rules, as every Windows launcher quotes
// them, from the line in UTF-16: no code page stands between.
std::optional<std::string> command_line_text() { return std::nullopt; }
std::optional<std::vector<std::string>> command_line_words() {
    return split_command_line(from_system_name(::GetCommandLineW()));
}

}  // namespace tunepeek
