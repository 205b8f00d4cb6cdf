#pragma once

// Builds the bytes of MPEG audio files for the samples and the tests: frames
// of silence, ID3 version 1 and version 2 tags.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace mp3_bytes {

using bytes = std::vector<std::byte>;

inline bytes of(std::initializer_list<int> values) {
    bytes out;
    for (int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
}

inline bytes text(std::string_view s) {
    bytes out;
    for (char c : s) out.push_back(static_cast<std::byte>(c));
    return out;
}

inline bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline bytes filled(std::size_t count, int value) { return bytes(count, static_cast<std::byte>(value)); }

// The bytes in lower-case hexadecimal, two digits each: names test cases.
inline std::string hex_text(const bytes& content) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const auto b : content) {
        text += digits[std::to_integer<unsigned>(b) >> 4];
        text += digits[std::to_integer<unsigned>(b) & 0xF];
    }
    return text;
}

inline bool write_file(const std::filesystem::path& path, const bytes& content) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
    return bool(file);
}

// A stream format, given by its header fields and what they stand for.
struct stream_format {
    int version_bits;    // 3 MPEG-1, 2 MPEG-2, 0 version 2.5
    int layer;           // 1, 2 or 3
    int bitrate_index;
    int bitrate_kbps;    // what the index stands for in this version and layer
    int frequency_index;
    int sample_rate;     // what the index stands for in this version
    int channel_mode;    // 0 stereo, 1 joint stereo, 2 dual channel, 3 single channel
};

// The formats most samples and fixtures are made in.
inline constexpr stream_format mpeg1_layer3{3, 3, 9, 128, 0, 44100, 1};     // joint stereo, 128 kbit/s
inline constexpr stream_format mpeg2_layer3_mono{2, 3, 8, 64, 0, 22050, 3};  // 64 kbit/s
inline constexpr stream_format v25_layer3_mono{0, 3, 2, 16, 2, 8000, 3};     // 16 kbit/s

inline bytes frame_header(const stream_format& f, bool padding) {
    const unsigned h = 0xFFE00000u | unsigned(f.version_bits) << 19 | unsigned(4 - f.layer) << 17 |
                       1u << 16 /* no CRC */ | unsigned(f.bitrate_index) << 12 |
                       unsigned(f.frequency_index) << 10 | unsigned(padding) << 9 |
                       unsigned(f.channel_mode) << 6;
    return of({int(h >> 24), int(h >> 16 & 0xFF), int(h >> 8 & 0xFF), int(h & 0xFF)});
}

// Whole frames of silence, about `seconds` long: each frame is its header
// followed by zero bytes, which is side information and main data that
// decode to silence.
inline bytes silent_frames(const stream_format& f, int seconds) {
    const bool lower = f.version_bits != 3;
    const int samples = f.layer == 1 ? 384 : (f.layer == 3 && lower) ? 576 : 1152;
    const int slot = f.layer == 1 ? 4 : 1;
    // Bytes per frame are samples / 8 * bit rate / frequency, in slots; padding
    // slots keep the average exact.
    const long long numerator = (long long)samples / 8 * f.bitrate_kbps * 1000 / slot;
    const long long frames = ((long long)seconds * f.sample_rate + samples - 1) / samples;
    bytes out;
    long long rest = 0;
    for (long long i = 0; i < frames; ++i) {
        rest += numerator % f.sample_rate;
        const bool padding = rest >= f.sample_rate;
        if (padding) rest -= f.sample_rate;
        const auto length = std::size_t((numerator / f.sample_rate + (padding ? 1 : 0)) * slot);
        out = out + frame_header(f, padding) + filled(length - 4, 0);
    }
    return out;
}

struct id3v1_fields {
    std::string title, artist, album, year, comment;
    int track = 0;  // 0: a version 1.0 tag, whose comment may use all 30 bytes
    int genre = 255;
};

inline bytes padded(std::string_view s, std::size_t size) {
    bytes out = text(s.substr(0, std::min(s.size(), size)));
    out.resize(size, std::byte{0});
    return out;
}

inline bytes id3v1_tag(const id3v1_fields& t) {
    bytes comment = padded(t.comment, 30);
    if (t.track != 0) {
        comment[28] = std::byte{0};
        comment[29] = static_cast<std::byte>(t.track);
    }
    return text("TAG") + padded(t.title, 30) + padded(t.artist, 30) + padded(t.album, 30) +
           padded(t.year, 4) + comment + of({t.genre});
}

// An ID3 version 2 tag header for `size` bytes of tag body (syncsafe).
inline bytes id3v2_header(int version, int flags, std::uint32_t size) {
    return text("ID3") + of({version, 0, flags, int(size >> 21 & 0x7F), int(size >> 14 & 0x7F),
                              int(size >> 7 & 0x7F), int(size & 0x7F)});
}

// A version 2.3 tag with a title frame in UTF-16 with byte-order mark, as
// common encoders write it, and `padding` zero bytes.
inline bytes id3v2_title_tag(std::string_view title, std::size_t padding) {
    bytes value = of({1, 0xFF, 0xFE});
    for (char c : title) value = value + of({c, 0});
    const auto n = std::uint32_t(value.size());
    const bytes frame = text("TIT2") + of({int(n >> 24), int(n >> 16 & 0xFF), int(n >> 8 & 0xFF),
                                           int(n & 0xFF), 0, 0}) + value;
    return id3v2_header(3, 0, std::uint32_t(frame.size() + padding)) + frame + filled(padding, 0);
}

}  // namespace mp3_bytes
