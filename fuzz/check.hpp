#pragma once

// What the fuzz targets share: a check that stops the run on a broken
// invariant (libFuzzer then keeps the input), and the bytes as a span.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
    std::abort();
}

inline std::span<const std::byte> bytes_of(const std::uint8_t* data, std::size_t size) {
    return std::as_bytes(std::span<const std::uint8_t>(data, size));
}

inline unsigned byte_value(std::span<const std::byte> bytes, std::size_t i) {
    return std::to_integer<unsigned>(bytes[i]);
}

}  // namespace fuzz

#define FUZZ_REQUIRE(condition) ((condition) ? void(0) : ::fuzz::failed(#condition, __FILE__, __LINE__))
