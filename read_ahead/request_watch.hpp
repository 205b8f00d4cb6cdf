#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "platform/byte_source.hpp"
#include "platform/threads.hpp"

namespace tunepeek {

// What one thread's requests for a file showed: whether they waited (on a
// disk, a share, a stick) and whether one failed for want of a resource
// rather than for what the file is. Judged by wall time, which every file
// system shows and which the monotonic clock gives without a system call.
struct request_watch {
    // The cache answers an open or a read in a few microseconds; a request
    // to a device or over a network takes a hundred and more. One request in
    // a thousand takes longer from the cache too, while many threads open
    // files in the same folders at once; two in one file almost never do.
    static constexpr std::chrono::microseconds slow_from{50};
    static constexpr int slow_when_waited = 2;

    int slow_requests = 0;
    bool short_of_resources = false;

    bool waited() const { return slow_requests >= slow_when_waited; }

    // Runs the request, which failed when its result tests false (an open)
    // or is negative (a read).
    template <typename Request>
    auto operator()(Request&& request) {
        forget_last_failure();
        const auto start = std::chrono::steady_clock::now();
        auto result = request();
        if (std::chrono::steady_clock::now() - start >= slow_from) ++slow_requests;
        if (!succeeded(result) && failed_for_want_of_resources()) short_of_resources = true;
        return result;
    }

private:
    template <typename Result>
    static bool succeeded(const Result& result) {
        return static_cast<bool>(result);
    }
    static bool succeeded(std::int64_t count) { return count >= 0; }
};

// A file whose reads are watched.
class watched_file final : public byte_source {
public:
    watched_file(byte_source& file, request_watch& watch) : file_(file), watch_(watch) {}
    std::int64_t size() const override { return file_.size(); }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override {
        return watch_([&] { return file_.read_at(offset, into); });
    }

private:
    byte_source& file_;
    request_watch& watch_;
};

}  // namespace tunepeek
