#include "mpeg/header.hpp"

#include <array>
#include <cstring>

namespace tunepeek {
namespace {

// Bit rates in kbit/s by version group, layer and bit-rate index. Index 0
// (free format) and 15 are rejected before the table is read.
constexpr int mpeg1_group = 0;
constexpr int lower_frequency_group = 1;  // MPEG-2 and version 2.5
constexpr std::array<std::array<std::array<int, 15>, 3>, 2> bitrate_table{{
    {{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
    }},
    {{
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},  // MPEG-2/2.5 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // MPEG-2/2.5 layer II
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},       // MPEG-2/2.5 layer III
    }},
}};

// Sampling frequencies in Hz by version and frequency index; index 3 is rejected.
constexpr std::array<std::array<unsigned, 3>, 3> sample_rate_table{{
    {44100, 48000, 32000},  // MPEG-1
    {22050, 24000, 16000},  // MPEG-2
    {11025, 12000, 8000},   // version 2.5
}};

// Fields of the header word h, the first byte in bits 31-24:
//   AAAAAAAA AAABBCCD EEEEFFGH IIJJKLMM
//   A sync, B version, C layer, D protection, E bit-rate index,
//   F frequency index, G padding, H private, I channel mode, J-M not used here.
constexpr unsigned version_bits(std::uint32_t h) { return (h >> 19) & 0x3; }
constexpr unsigned layer_bits(std::uint32_t h) { return (h >> 17) & 0x3; }
constexpr unsigned bitrate_index(std::uint32_t h) { return (h >> 12) & 0xF; }
constexpr unsigned frequency_index(std::uint32_t h) { return (h >> 10) & 0x3; }
constexpr int channel_mode_bits(std::uint32_t h) { return static_cast<int>((h >> 6) & 0x3); }

constexpr unsigned byte_at(std::span<const std::byte> bytes, std::size_t i) {
    return std::to_integer<unsigned>(bytes[i]);
}

// Eight positions at a time: three 64-bit words hold, lane by lane, the
// first, second and third bytes of a header at each of eight positions.
// Every lane is tested on its own, so the machine's byte order is of no account.
constexpr std::uint64_t in_every_lane(unsigned byte) { return 0x0101010101010101ULL * byte; }

// 0x80 in each lane of `word` that is zero, 0 in every other; no lane carries into the next.
constexpr std::uint64_t zero_lanes(std::uint64_t word) {
    constexpr std::uint64_t low_bits = in_every_lane(0x7F);
    return ~(((word & low_bits) + low_bits) | word | low_bits);
}

// 0x80 in each lane of `word` that is not zero, 0 in every other, where every
// lane is below 0x80: adding 0x7F then reaches a lane's top bit, never the next lane.
constexpr std::uint64_t nonzero_small_lanes(std::uint64_t word) {
    return (word + in_every_lane(0x7F)) & in_every_lane(0x80);
}

std::uint64_t eight_bytes_at(std::span<const std::byte> bytes, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    return word;
}

// Whether an acceptable header may begin at one of the eight positions from
// `at` on: the search's own tests, which never look at the fourth byte.
// Needs ten bytes from `at` on. If find_mpeg_header's tests change, this
// filter must change with them: it may let through a position that fails
// them, never pass over one that succeeds (the header tests compare the
// search with and without reports, which takes no shortcut).
bool eight_may_begin_header(std::span<const std::byte> bytes, std::size_t at) {
    const auto first = eight_bytes_at(bytes, at);
    const auto second = eight_bytes_at(bytes, at + 1);
    const auto third = eight_bytes_at(bytes, at + 2);
    const auto sync = zero_lanes(~first | (~second & in_every_lane(0xE0)));
    // Each field shifted to the bottom of its lane, or its complement where
    // the rejected value is all ones.
    const auto layer = (second >> 1) & in_every_lane(0x3);
    const auto frequency_complement = (~third >> 2) & in_every_lane(0x3);
    const auto bitrate = (third >> 4) & in_every_lane(0xF);
    const auto bitrate_complement = (~third >> 4) & in_every_lane(0xF);
    return (sync & nonzero_small_lanes(layer) & nonzero_small_lanes(frequency_complement) &
            nonzero_small_lanes(bitrate) & nonzero_small_lanes(bitrate_complement)) != 0;
}

mpeg_header decode(std::uint32_t h) {
    mpeg_header header;
    header.layer = 4 - static_cast<int>(layer_bits(h));
    int version_row = 0;
    switch (version_bits(h)) {
        case 0x3: header.version_major = 1; version_row = 0; break;
        case 0x2: header.version_major = 2; version_row = 1; break;
        default:  // bit 20 clear; the reserved code with bit 19 set counts as 2.5 too
            header.version_major = 2;
            header.version_minor = 5;
            version_row = 2;
            break;
    }
    header.sample_rate = sample_rate_table[version_row][frequency_index(h)];
    const int group = header.version_major == 1 ? mpeg1_group : lower_frequency_group;
    header.bitrate = bitrate_table[group][header.layer - 1][bitrate_index(h)];
    header.channel_mode = channel_mode_bits(h);
    return header;
}

}  // namespace

mpeg_header find_mpeg_header(std::span<const std::byte> bytes, std::string_view file_name,
                             bool verbose, sink& err, std::int64_t file_offset) {
    // Unless rejected candidates are to be reported, runs of eight positions
    // where no acceptable header can begin are passed over at once: a
    // hostile file of sync patterns then costs about what any other does.
    std::size_t start = 0;
    if (!verbose)
        while (start + 10 <= bytes.size() && !eight_may_begin_header(bytes, start)) start += 8;
    // A header needs all four of its bytes among those read.
    for (std::size_t p = start; p + 3 < bytes.size(); ++p) {
        if (byte_at(bytes, p) != 0xFF || (byte_at(bytes, p + 1) & 0xE0) != 0xE0) continue;
        const std::uint32_t h = byte_at(bytes, p) << 24 | byte_at(bytes, p + 1) << 16 |
                                byte_at(bytes, p + 2) << 8 | byte_at(bytes, p + 3);
        const auto position = static_cast<std::uint64_t>(file_offset) + p;
        if (frequency_index(h) == 3 || layer_bits(h) == 0) {
            if (verbose)
                warn(err, "invalid mpeg header (0x", hex{h, 8}, ") at: 0x", hex{position},
                     " in: ", outside{file_name});
            continue;
        }
        if (bitrate_index(h) == 0 || bitrate_index(h) == 15) {
            if (verbose)
                warn(err, "invalid bitrate index: 0x", hex{bitrate_index(h)}, " at: 0x",
                     hex{position}, " in: ", outside{file_name});
            continue;
        }
        mpeg_header header = decode(h);
        header.offset = static_cast<std::int64_t>(position);
        return header;
    }
    return {};
}

}  // namespace tunepeek
