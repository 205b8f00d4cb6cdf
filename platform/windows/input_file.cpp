#include "platform/input_file.hpp"

#include <windows.h>

#include "platform/windows/system_names.hpp"

// The Win32 API knows no text mode: bytes arrive exactly as stored.

namespace tunepeek {
namespace {

HANDLE handle_of(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A file whose data is not on this computer (a cloud file's placeholder, a
// file moved to remote storage) is one that cannot be opened: reading it
// would fetch it, and listing a synced folder would download it whole.
// (FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS, of Windows 10 1709, is not in
// every MinGW's headers.)
constexpr DWORD recall_on_data_access = 0x00400000;
constexpr DWORD data_elsewhere = recall_on_data_access | FILE_ATTRIBUTE_OFFLINE;

}  // namespace

std::optional<input_file> input_file::open(const std::string& name) {
    // Read at its two ends, not through: the counterpart of POSIX_FADV_RANDOM.
    const HANDLE handle = open_to_read(name, FILE_FLAG_RANDOM_ACCESS);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    // What was opened is checked again: a name can lead elsewhere by now.
    BY_HANDLE_FILE_INFORMATION status{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &status) ||
        (status.dwFileAttributes & data_elsewhere) != 0) {
        ::CloseHandle(handle);
        return std::nullopt;
    }
    return input_file(reinterpret_cast<std::intptr_t>(handle), size_of(status));
}

input_file::~input_file() {
    if (handle_ != closed) ::CloseHandle(handle_of(handle_));
}

std::int64_t input_file::read_at(std::int64_t offset, std::span<std::byte> into) {
    // The offset rides in the OVERLAPPED block: one call, no seek.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const DWORD wanted = into.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(into.size());
    DWORD count = 0;
    if (::ReadFile(handle_of(handle_), into.data(), wanted, &count, &at)) return count;
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

bool open_lacked_descriptor() { return ::GetLastError() == ERROR_TOO_MANY_OPEN_FILES; }

// A name that no file can bear (a tab in it, too long a part) names
// nothing either.
bool open_found_nothing() {
    const auto error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_PATHNAME || error == ERROR_FILENAME_EXCED_RANGE;
}

}  // namespace tunepeek
