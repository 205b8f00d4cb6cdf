#pragma once

// A file held in memory for the per-file sequence, that can misbehave as
// real files do after they were opened: a read that fails, reads that come
// up short, a size found at open that no longer holds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "mp3_bytes.hpp"
#include "platform/byte_source.hpp"

namespace mp3_bytes {

class memory_file final : public tunepeek::byte_source {
public:
    explicit memory_file(bytes content) : content_(std::move(content)), size_(std::int64_t(content_.size())) {}

    // The read (1 for the first) that fails; 0 for none.
    int failing_read = 0;
    // The content is cut to this many bytes after the first read, its size staying as found.
    std::size_t size_after_first_read = SIZE_MAX;
    // Each read delivers this many bytes fewer than it could.
    std::size_t short_by = 0;
    // Each read delivers at most this many bytes, as a network file system may.
    std::size_t most_per_read = SIZE_MAX;
    // Offset and size of every read asked for, in order.
    std::vector<std::pair<std::int64_t, std::size_t>> reads;

    // The size as found at open, which may differ from the content's.
    void set_size(std::int64_t size) { size_ = size; }
    std::int64_t size() const override { return size_; }

    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override {
        reads.emplace_back(offset, into.size());
        if (reads.size() == std::size_t(failing_read)) return -1;
        if (reads.size() == 2) content_.resize(std::min(content_.size(), size_after_first_read));
        if (offset >= std::int64_t(content_.size())) return 0;
        auto count = std::min<std::size_t>(into.size(), content_.size() - std::size_t(offset));
        count -= std::min(count, short_by);
        count = std::min(count, most_per_read);
        std::copy_n(content_.begin() + offset, count, into.begin());
        return std::int64_t(count);
    }

private:
    bytes content_;
    std::int64_t size_;
};

}  // namespace mp3_bytes
