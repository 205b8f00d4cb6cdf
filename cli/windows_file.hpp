#pragma once

#include <optional>
#include <string>

#include "cli/input.hpp"

namespace tunepeek {

// A file on disk opened for reading through the Win32 API, which knows no
// text mode: bytes arrive exactly as stored. Closed when the object goes.
class windows_file final : public input {
public:
    // Opens `name`, taken as bytes in the active code page; nothing when it
    // cannot be opened or is not a file on disk (a folder, device or pipe).
    static std::optional<windows_file> open(const std::string& name);

    windows_file(windows_file&& other) noexcept : handle_(other.handle_), size_(other.size_) {
        other.handle_ = nullptr;
    }
    windows_file& operator=(windows_file&&) = delete;
    ~windows_file() override;

    std::int64_t size() const override { return size_; }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override;

private:
    windows_file(void* handle, std::int64_t size) : handle_(handle), size_(size) {}
    void* handle_;  // a HANDLE, kept out of this header so that <windows.h> stays in one file
    std::int64_t size_;
};

}  // namespace tunepeek
