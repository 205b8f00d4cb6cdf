// The MS-DOS program's own runtime pieces, built for this machine and held
// against its C library and its own 64-bit arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos/runtime/bytes.hpp"
#include "platform/dos/runtime/heap.hpp"
#include "platform/dos/runtime/long_division.hpp"

using namespace tunepeek::dos;

namespace {

// --- byte routines

std::vector<unsigned char> counting(std::size_t size) {
    // Values run 1, 2, 3 and so on, so in the sizes used here (64 and 32) no two bytes are equal
    // and none is zero; a byte that lands one place off shows up in a comparison.
    std::vector<unsigned char> bytes(size);
    std::iota(bytes.begin(), bytes.end(), static_cast<unsigned char>(1));
    return bytes;
}

// Offsets into a 64-byte buffer: both `to` + `count` and `from` + `count` must stay within 64, as
// "one_byte_over" does exactly (1 + 63).
struct move_case {
    const char* name;
    std::size_t to, from, count;
};

// What a case means, in place of its bytes (pointers that differ in every build).
void PrintTo(const move_case& c, std::ostream* out) {
    *out << c.count << " bytes from " << c.from << " to " << c.to;
}

class move_bytes_test : public testing::TestWithParam<move_case> {};

// Runs the same move on two equal buffers and compares them whole, so a byte written outside the
// target range fails as well as a wrong byte inside it.
TEST_P(move_bytes_test, gives_what_memmove_gives) {
    const auto& c = GetParam();
    auto ours = counting(64), theirs = counting(64);
    EXPECT_EQ(move_bytes(ours.data() + c.to, ours.data() + c.from, c.count), ours.data() + c.to);
    std::memmove(theirs.data() + c.to, theirs.data() + c.from, c.count);
    EXPECT_EQ(ours, theirs);
}

// The two overlapping cases need opposite copy directions. Moving 30 bytes from 0 to 5 front to
// back would overwrite byte 5 before it is read; moving from 5 to 0 back to front would spoil the
// source in the same way. The names become part of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ranges, move_bytes_test,
                         testing::Values(move_case{"apart", 40, 0, 20}, move_case{"target_after_overlapping", 5, 0, 30},
                                         move_case{"target_before_overlapping", 0, 5, 30},
                                         move_case{"same_place", 8, 8, 16}, move_case{"nothing", 3, 9, 0},
                                         move_case{"one_byte_over", 1, 0, 63}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(copy_bytes, copies_exactly_the_count) {
    const auto from = counting(32);
    // One guard byte stands on either side of the 32 copied ones; 0xEE does not occur among the
    // source values 1 to 32.
    std::vector<unsigned char> to(34, 0xEE);
    EXPECT_EQ(copy_bytes(to.data() + 1, from.data(), 32), to.data() + 1);
    EXPECT_EQ(to.front(), 0xEE);
    EXPECT_EQ(to.back(), 0xEE);
    EXPECT_TRUE(std::equal(from.begin(), from.end(), to.begin() + 1));
}

TEST(fill_bytes, takes_the_low_byte_of_the_value) {
    std::vector<unsigned char> bytes(10, 0);
    EXPECT_EQ(fill_bytes(bytes.data() + 2, 0x1AB, 6), bytes.data() + 2);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0, 0, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0, 0}));
}

TEST(compare_bytes, orders_by_the_first_difference_taken_unsigned) {
    // Only the sign of a memcmp result is defined, not its size, so both results are reduced to
    // -1, 0 or 1 before they are compared.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"abc", "abc"}, {"abc", "abd"}, {"abd", "abc"}, {"\x80", "\x01"}, {"a\xff", "a\x7f"}, {"", ""}};
    // The length of `a` serves for both strings, so the two in a pair must be equally long. The
    // pair 0x80 and 0x01 tells the byte types apart: unsigned it is 128 against 1, signed it would
    // be -128 against 1.
    for (const auto& [a, b] : pairs)
        EXPECT_EQ(sign(compare_bytes(a.data(), b.data(), a.size())), sign(std::memcmp(a.data(), b.data(), a.size())))
            << a << " / " << b;
}

TEST(find_byte, finds_the_first_and_takes_the_value_as_a_byte) {
    const std::string text = "tunepeek\xe9k";
    EXPECT_EQ(find_byte(text.data(), 'e', text.size()), text.data() + 3);
    // Only the low byte 0xE9 of the value counts, and it stands at index 8, after the eight
    // letters.
    EXPECT_EQ(find_byte(text.data(), 0x1e9, text.size()), text.data() + 8);
    // The first 'k' is at index 7, just past the seven bytes searched (0 to 6).
    EXPECT_EQ(find_byte(text.data(), 'k', 7), nullptr);
    EXPECT_EQ(find_byte(text.data(), 't', 0), nullptr);
}

TEST(string_length, counts_to_the_zero_byte) {
    EXPECT_EQ(string_length(""), 0u);
    EXPECT_EQ(string_length("TUNEPEEK.EXE"), 12u);
    EXPECT_EQ(string_length("a\0b"), 1u);
}

// --- 64-bit division

constexpr auto max_u = std::numeric_limits<std::uint64_t>::max();
constexpr auto min_s = std::numeric_limits<std::int64_t>::min();
constexpr auto max_s = std::numeric_limits<std::int64_t>::max();

TEST(divide_unsigned, gives_what_the_operators_give) {
    // The pairs gather around the 32-bit boundary and the top bit, where carries between halves
    // matter: 0x100000000 / 0xFFFFFFFF gives 1, remainder 1. No divisor is zero, since the
    // operators that supply the expected values are undefined there.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs = {{0, 1},
                                                                        {7, 7},
                                                                        {6, 7},
                                                                        {1000, 3},
                                                                        {0xFFFFFFFF, 0xFFFFFFFF},
                                                                        {0xFFFFFFFF, 1},
                                                                        {0x100000000, 0xFFFFFFFF},
                                                                        {0x100000000, 1},
                                                                        {5368709120, 16000},
                                                                        {max_u, 1},
                                                                        {max_u, 2},
                                                                        {max_u, max_u},
                                                                        {max_u - 1, max_u},
                                                                        {max_u, 0x100000000},
                                                                        {0x8000000000000000, 0x8000000000000001},
                                                                        {123456789012345678, 987654321},
                                                                        {3, 0x100000000}};
    for (const auto& [n, d] : pairs) {
        const auto got = divide_unsigned(n, d);
        EXPECT_EQ(got.quotient, n / d) << n << " / " << d;
        EXPECT_EQ(got.remainder, n % d) << n << " % " << d;
    }
}

TEST(divide_signed, rounds_toward_zero_with_the_dividends_sign_in_the_remainder) {
    // For example -7 / 2 gives -3, remainder -1, while 7 / -2 gives -3, remainder 1. `min_s` / -1
    // must stay out of the list: its quotient, 2 to the 63rd, does not fit, and the operators
    // would be undefined. `min_s` + 1 is the nearest dividend that can be used with -1.
    const std::vector<std::pair<std::int64_t, std::int64_t>> pairs = {
        {7, 2},          {-7, 2},    {7, -2},        {-7, -2},       {0, -5},
        {min_s, 1},      {min_s, 3}, {min_s, max_s}, {max_s, min_s}, {-5368709120, 16000},
        {min_s + 1, -1}, {-1, max_s}};
    for (const auto& [n, d] : pairs) {
        const auto got = divide_signed(n, d);
        EXPECT_EQ(got.quotient, n / d) << n << " / " << d;
        EXPECT_EQ(got.remainder, n % d) << n << " % " << d;
    }
}

TEST(divide_unsigned, agrees_with_the_operators_on_random_pairs) {
    // The fixed seed gives the same pairs on each run, so a failure can be repeated.
    std::mt19937_64 random(14);
    for (int i = 0; i < 20000; ++i) {
        // The random shift of 0 to 63 places varies the operands' lengths; unshifted numbers would
        // nearly all be close to 64 bits long and give tiny quotients.
        const std::uint64_t n = random() >> (random() % 64);
        // Setting the lowest bit keeps the divisor from being zero after the shift.
        const std::uint64_t d = (random() >> (random() % 64)) | 1;
        const auto got = divide_unsigned(n, d);
        ASSERT_EQ(got.quotient, n / d) << n << " / " << d;
        ASSERT_EQ(got.remainder, n % d) << n << " % " << d;
    }
}

// --- heap

struct arena {
    // The heap gets `size` bytes from offset 3, so the 64 extra bytes keep the end of that region
    // inside the vector.
    explicit arena(std::size_t size) : bytes(size + 64) {}
    void* begin() { return bytes.data() + 3; }  // unaligned on purpose
    std::vector<unsigned char> bytes;
};

bool aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0; }

TEST(heap, hands_out_aligned_blocks_that_do_not_overlap_until_it_is_full) {
    arena room(4096);
    heap h(room.begin(), 4096);
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    // The sizes go 1, 4, 13, 40, 121, 164, 93 and on, always between 1 and 200, so the loop ends
    // only when the heap refuses a request.
    for (std::size_t size = 1;; size = size * 3 % 200 + 1) {
        auto* block = static_cast<unsigned char*>(h.allocate(size));
        if (block == nullptr) break;
        EXPECT_TRUE(aligned(block));
        EXPECT_GE(block, room.bytes.data());
        EXPECT_LE(block + size, room.bytes.data() + 3 + 4096);
        // Each block is filled with its own index, so that the check below, made after the last
        // allocation, finds a block that a later one overlapped.
        std::memset(block, static_cast<int>(blocks.size()), size);
        blocks.emplace_back(block, size);
    }
    // Without this, a heap that refused the first request would pass with nothing checked.
    ASSERT_GT(blocks.size(), 10u);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::size_t j = 0; j < blocks[i].second; ++j)
            ASSERT_EQ(blocks[i].first[j], static_cast<unsigned char>(i)) << "block " << i << " was overwritten";
}

TEST(heap, released_neighbours_join_again_in_any_order) {
    arena room(8192);
    heap h(room.begin(), 8192);
    // Measured before the first allocation, so it already allows for the heap's own bookkeeping;
    // each round must come back to exactly this figure.
    const std::size_t whole = h.largest_free();
    for (const auto order : {"forward", "backward", "odd_then_even"}) {
        std::vector<void*> blocks;
        while (void* block = h.allocate(100)) blocks.push_back(block);
        std::vector<std::size_t> indices(blocks.size());
        std::iota(indices.begin(), indices.end(), 0);
        if (std::string(order) == "backward") std::reverse(indices.begin(), indices.end());
        if (std::string(order) == "odd_then_even")
            std::stable_partition(indices.begin(), indices.end(), [](std::size_t i) { return i % 2 == 1; });
        // In the odd-then-even order, the odd blocks are released between blocks still in use, and
        // the even ones must then join with free room on both sides.
        for (const auto i : indices) h.release(blocks[i]);
        EXPECT_EQ(h.largest_free(), whole) << order;
    }
}

TEST(heap, a_freed_block_is_used_again_and_large_requests_fail_cleanly) {
    arena room(40000);
    heap h(room.begin(), 40000);
    // The two blocks take 34818 of the 40000 bytes, so at most 5182 are left and a second request
    // for 16386 has to fail.
    void* frame = h.allocate(16386);
    void* out = h.allocate(18432);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(h.allocate(16386), nullptr);
    // Rounding up or adding a header to the largest possible size would wrap round to a small
    // number, which must not be taken for a request that fits.
    EXPECT_EQ(h.allocate(std::numeric_limits<std::size_t>::max()), nullptr);
    h.release(frame);
    EXPECT_EQ(h.allocate(16386), frame);
    h.release(nullptr);
    // Two empty requests must give different addresses; two null pointers would be equal and fail.
    EXPECT_NE(h.allocate(0), h.allocate(0));
}

// Growth keeps the bytes; it is in place while the room after the block is
// free (so that one growing block can take all that is left), else a move.
TEST(heap, a_block_grows_in_place_into_free_room_else_moves_with_its_bytes) {
    arena room(8192);
    heap h(room.begin(), 8192);
    const auto fill = [](void* block, std::size_t size) { std::memset(block, 0x5A, size); };
    const auto kept = [](const void* block, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(block);
        return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0x5A; });
    };
    void* block = h.reallocate(nullptr, 100);
    ASSERT_NE(block, nullptr);
    fill(block, 100);
    EXPECT_EQ(h.reallocate(block, 50), block);
    void* grown = h.reallocate(block, 1000);
    EXPECT_EQ(grown, block);
    // All 100 bytes are checked although the block was cut to 50 in between, so neither the
    // shrinking nor the growth may touch bytes 50 to 99.
    EXPECT_TRUE(kept(grown, 100));
    fill(grown, 1000);
    // All the rest of the heap, then more than the heap holds.
    EXPECT_EQ(h.reallocate(grown, h.largest_free() + 1000), grown);
    EXPECT_EQ(h.largest_free(), 0u);
    // A refused growth returns null but leaves the old block valid, with its bytes; that is why
    // `grown` can still be read and released afterwards.
    EXPECT_EQ(h.reallocate(grown, 8192), nullptr);
    EXPECT_TRUE(kept(grown, 1000));
    h.release(grown);

    void* first = h.allocate(100);
    // This block takes the room after `first`, so `first` cannot grow where it is and has to move.
    void* neighbour = h.allocate(100);
    fill(first, 100);
    void* moved = h.reallocate(first, 2000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, first);
    EXPECT_TRUE(kept(moved, 100));
    EXPECT_EQ(h.allocate(100), first);  // given back
    EXPECT_EQ(h.reallocate(neighbour, 100000), nullptr);
}

// The free room above the highest block in use can be given away (to DOS,
// for the names of a pattern) and taken back, free again.
TEST(heap, its_idle_top_is_given_away_and_taken_back) {
    arena room(8192);
    heap h(room.begin(), 8192);
    const auto end = h.end();
    const auto start = h.top_in_use();  // nothing in use: the region's start
    const std::size_t whole = h.largest_free();
    void* low = h.allocate(1000);
    void* high = h.allocate(1000);
    ASSERT_NE(high, nullptr);
    const auto in_use = h.top_in_use();
    EXPECT_GE(in_use, reinterpret_cast<std::uintptr_t>(high) + 1000);
    EXPECT_LT(in_use, reinterpret_cast<std::uintptr_t>(high) + 1000 + 32);
    const auto new_end = (in_use + 1024 + 15) / 16 * 16;
    h.shrink_to(new_end);
    EXPECT_EQ(h.end(), new_end);
    EXPECT_EQ(h.allocate(2000), nullptr);
    void* small = h.allocate(500);
    ASSERT_NE(small, nullptr);
    EXPECT_LE(reinterpret_cast<std::uintptr_t>(small) + 500, new_end);
    h.release(small);
    h.shrink_to(end);  // no growth this way
    EXPECT_EQ(h.end(), new_end);
    h.shrink_to(in_use - 16);  // never below a block in use
    EXPECT_EQ(h.end(), new_end);
    h.grow_to(end);
    EXPECT_EQ(h.end(), end);
    void* big = h.allocate(5000);
    EXPECT_NE(big, nullptr);
    h.release(big);
    // Down to the top in use, then back: the room comes back as a block of its own.
    h.shrink_to(in_use);
    EXPECT_EQ(h.end(), in_use);
    EXPECT_EQ(h.allocate(16), nullptr);
    h.grow_to(end);
    h.release(low);
    h.release(high);
    EXPECT_EQ(h.top_in_use(), start);
    EXPECT_EQ(h.largest_free(), whole);
}

TEST(heap, a_region_too_small_for_a_block_gives_nothing) {
    arena room(16);
    heap h(room.begin(), 16);
    EXPECT_EQ(h.allocate(1), nullptr);
    EXPECT_EQ(h.largest_free(), 0u);
}

}  // namespace
