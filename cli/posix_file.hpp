#pragma once

#include <optional>
#include <string>

#include "cli/input.hpp"

namespace tunepeek {

// A regular file opened for reading; closed when the object goes.
class posix_file final : public input {
public:
    // Opens `name` without ever blocking; nothing when it cannot be opened or
    // is not, after symbolic links, a regular file.
    static std::optional<posix_file> open(const std::string& name);

    posix_file(posix_file&& other) noexcept : fd_(other.fd_), size_(other.size_) { other.fd_ = -1; }
    posix_file& operator=(posix_file&&) = delete;
    ~posix_file() override;

    std::int64_t size() const override { return size_; }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override;

private:
    posix_file(int fd, std::int64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::int64_t size_;
};

}  // namespace tunepeek
