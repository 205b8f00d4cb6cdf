#include "cli/windows_file.hpp"

#include <windows.h>

namespace tunepeek {

std::optional<windows_file> windows_file::open(const std::string& name) {
    if (name.find('\0') != std::string::npos) return std::nullopt;
    // Others may go on reading, writing or renaming the file meanwhile, as they may on POSIX.
    const HANDLE handle = ::CreateFileA(name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    LARGE_INTEGER size{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size)) {
        ::CloseHandle(handle);
        return std::nullopt;
    }
    return windows_file(handle, size.QuadPart);
}

windows_file::~windows_file() {
    if (handle_ != nullptr) ::CloseHandle(handle_);
}

std::int64_t windows_file::read_at(std::int64_t offset, std::span<std::byte> into) {
    // The offset rides in the OVERLAPPED block: one call, no seek.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const DWORD wanted = into.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(into.size());
    DWORD count = 0;
    if (::ReadFile(handle_, into.data(), wanted, &count, &at)) return count;
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace tunepeek
