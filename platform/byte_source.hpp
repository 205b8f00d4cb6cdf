#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tunepeek {

// The bytes of an open input file, as the per-file sequence sees them.
class byte_source {
public:
    virtual ~byte_source() = default;
    // The size found when the file was opened.
    virtual std::int64_t size() const = 0;
    // Reads up to `into.size()` bytes at `offset`; the count read, or -1 on an error.
    virtual std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) = 0;
};

}  // namespace tunepeek
