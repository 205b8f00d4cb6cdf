// The header search on any buffer of up to 16,384 bytes, with and without
// verbose reporting. The result must be "not found" or the first position
// whose four bytes pass every test, decoded into legal fields; with verbose
// on, each rejected candidate before it gives exactly its one diagnostic.

#include <array>
#include <cstdio>
#include <string>

#include "check.hpp"
#include "id3/id3v2.hpp"
#include "mpeg/header.hpp"

using namespace tunepeek;

namespace {

// Four bytes of the buffer read as a possible header. The sync test is kept apart from `h` because
// the two tests for bad fields look only at other bits.
struct candidate {
    bool sync = false;
    std::uint32_t h = 0;
};

// Reads four bytes with no bounds check, so callers must ensure p + 3 < size. The first byte
// becomes the highest: FF FB 90 00 gives sync and h = 0xFFFB9000.
candidate at(std::span<const std::byte> bytes, std::size_t p) {
    candidate c;
    c.sync = fuzz::byte_value(bytes, p) == 0xFF && (fuzz::byte_value(bytes, p + 1) & 0xE0) == 0xE0;
    for (std::size_t i = 0; i < 4; ++i) c.h = c.h << 8 | fuzz::byte_value(bytes, p + i);
    return c;
}

// Sampling rate index 3 and layer code 0 are reserved. Version code 1 is reserved too but is not
// rejected: check_fields expects it to be reported as 2.5.
bool bad_frame_fields(std::uint32_t h) { return (h >> 10 & 3) == 3 || (h >> 17 & 3) == 0; }
bool bad_bitrate(std::uint32_t h) { return (h >> 12 & 0xF) == 0 || (h >> 12 & 0xF) == 0xF; }

// The diagnostic for a rejected candidate, formatted here independently of the program's sink.
std::string rejection(std::uint32_t h, std::uint64_t position) {
    // The frame fields are tested first, so a candidate that fails both tests yields only the
    // header message.
    std::array<char, 128> text;
    if (bad_frame_fields(h))
        std::snprintf(text.data(), text.size(), "tunepeek: invalid mpeg header (0x%08x) at: 0x%llx in: f.mp3\n",
                      unsigned(h), static_cast<unsigned long long>(position));
    else
        std::snprintf(text.data(), text.size(), "tunepeek: invalid bitrate index: 0x%x at: 0x%llx in: f.mp3\n",
                      unsigned(h >> 12 & 0xF), static_cast<unsigned long long>(position));
    return text.data();
}

bool same(const mpeg_header& a, const mpeg_header& b) {
    return a.version_major == b.version_major && a.version_minor == b.version_minor && a.layer == b.layer &&
           a.sample_rate == b.sample_rate && a.bitrate == b.bitrate && a.channel_mode == b.channel_mode &&
           a.offset == b.offset;
}

// Requires an `h` that passed both tests for bad fields: a rate index of 3 would read past the end
// of a row in `rates`. For 0xFFFB9000 the version code is 3, the layer code 1 and the rate index
// 0: MPEG 1.0, layer 3, 44100 Hz.
void check_fields(const mpeg_header& header, std::uint32_t h) {
    const unsigned version_code = h >> 19 & 3;
    const bool mpeg1 = version_code == 3, mpeg2 = version_code == 2;
    FUZZ_REQUIRE(header.version_major == (mpeg1 ? 1 : 2));
    FUZZ_REQUIRE(header.version_minor == (mpeg1 || mpeg2 ? 0 : 5));
    FUZZ_REQUIRE(header.layer == 4 - static_cast<int>(h >> 17 & 3));
    FUZZ_REQUIRE(header.layer >= 1 && header.layer <= 3);
    constexpr unsigned rates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    FUZZ_REQUIRE(header.sample_rate == rates[mpeg1 ? 0 : mpeg2 ? 1 : 2][h >> 10 & 3]);
    FUZZ_REQUIRE(header.bitrate >= 8 && header.bitrate <= 448 && header.bitrate % 8 == 0);
    if (!mpeg1) FUZZ_REQUIRE(header.bitrate <= 256);
    FUZZ_REQUIRE(header.channel_mode == static_cast<int>(h >> 6 & 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Returning -1 tells libFuzzer to keep this input out of the corpus.
    if (size > frame_read_size) return -1;
    const auto bytes = fuzz::bytes_of(data, size);

    sink quiet, loud, shifted_err;
    const auto found = find_mpeg_header(bytes, "f.mp3", false, quiet);
    const auto reported = find_mpeg_header(bytes, "f.mp3", true, loud);
    // The bytes stand far into the file: only the offsets change.
    constexpr std::int64_t far = std::int64_t{1} << 33;
    // 2^33 does not fit in 32 bits, so an offset cut short on the way would show up here.
    auto shifted = find_mpeg_header(bytes, "f.mp3", false, shifted_err, far);
    FUZZ_REQUIRE(quiet.text.empty() && shifted_err.text.empty());
    FUZZ_REQUIRE(same(found, reported));
    // Only a found header carries the base; "not found" keeps offset 0 and must match as it is.
    if (found.bitrate != 0) shifted.offset -= far;
    FUZZ_REQUIRE(same(found, shifted));

    const std::size_t end = found.bitrate != 0 ? static_cast<std::size_t>(found.offset) : size;
    std::string expected_report;
    // Written as p + 3 < size because size - 3 would wrap around for buffers shorter than three
    // bytes.
    for (std::size_t p = 0; p + 3 < size && p < end; ++p) {
        const auto c = at(bytes, p);
        if (!c.sync) continue;
        // An acceptable header before the one reported would have been missed.
        FUZZ_REQUIRE(bad_frame_fields(c.h) || bad_bitrate(c.h));
        expected_report += rejection(c.h, p);
    }
    FUZZ_REQUIRE(loud.text == expected_report);

    // Bitrate 0 can stand for "not found" because no accepted header decodes to it.
    if (found.bitrate == 0) {
        FUZZ_REQUIRE(found.offset == 0);
    } else {
        FUZZ_REQUIRE(found.offset >= 0 && static_cast<std::size_t>(found.offset) + 3 < size);
        const auto c = at(bytes, static_cast<std::size_t>(found.offset));
        FUZZ_REQUIRE(c.sync && !bad_frame_fields(c.h) && !bad_bitrate(c.h));
        check_fields(found, c.h);
    }

    const auto tag_length = id3v2_tag_length(bytes);
    if (tag_length != 0) {
        FUZZ_REQUIRE(size >= 10 && fuzz::byte_value(bytes, 0) == 'I' && fuzz::byte_value(bytes, 1) == 'D' &&
                     fuzz::byte_value(bytes, 2) == '3');
        // A ten-byte header, a size of four 7-bit groups (at most 0x0FFFFFFF) and perhaps a
        // ten-byte footer. The length may exceed the buffer, so it is not compared with `size`.
        FUZZ_REQUIRE(tag_length >= 10 && tag_length <= 10 + 0x0FFFFFFF + 10);
    }
    return 0;
}
