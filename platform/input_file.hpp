#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/byte_source.hpp"

namespace tunepeek {

// A regular file opened by name for reading its bytes exactly as stored;
// closed when the object goes. Each platform opens it its own way
// (platform/<name>/input_file.cpp).
class input_file final : public byte_source {
public:
    // Nothing when `name` cannot be opened or is not a regular file (a
    // folder, a device, a pipe). Opening never blocks.
    static std::optional<input_file> open(const std::string& name);

    input_file(input_file&& other) noexcept : handle_(other.handle_), size_(other.size_) { other.handle_ = closed; }
    input_file& operator=(input_file&&) = delete;
    ~input_file() override;

    std::int64_t size() const override { return size_; }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override;

private:
    // The platform's handle (a descriptor, a HANDLE), kept as a number so
    // that no system header reaches this one.
    static constexpr std::intptr_t closed = -1;
    input_file(std::intptr_t handle, std::int64_t size) : handle_(handle), size_(size) {}
    std::intptr_t handle_;
    std::int64_t size_;
};

// Whether the calling thread's last open that failed (of a file or a
// response file) did so for want of a descriptor: the process's limit
// (EMFILE) or the system's (ENFILE) reached.
bool open_lacked_descriptor();

// Whether the calling thread's last open that failed did so because the
// name leads to no entry at all (no such file, or a folder on its way that
// is missing or no folder).
bool open_found_nothing();

}  // namespace tunepeek
