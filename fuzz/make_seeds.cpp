// Writes the seed inputs of the fuzz targets into <out>/<target>/: the
// sample files and files made the way the tests make their fixtures, each
// cut and framed as its target reads input.
//   make_seeds <samples folder> <out folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "mp3_bytes.hpp"

using namespace mp3_bytes;
namespace fs = std::filesystem;

namespace {

// One count runs across the target folders: each file in main takes 11 numbers (1 header, 3 tag, 7
// list_file), so header gets seed-1, seed-12, seed-23.
int written = 0;

void write_seed(const fs::path& folder, const bytes& content) {
    fs::create_directories(folder);
    write_file(folder / ("seed-" + std::to_string(++written)), content);
}

bytes read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    // Qualified because the local string hides the function of the same name.
    return mp3_bytes::text(text);
}

bytes first(const bytes& b, std::size_t n) { return bytes(b.begin(), b.begin() + std::ptrdiff_t(std::min(n, b.size()))); }
bytes last(const bytes& b, std::size_t n) { return bytes(b.end() - std::ptrdiff_t(std::min(n, b.size())), b.end()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_seeds <samples folder> <out folder>\n", stderr);
        return 2;
    }
    const fs::path out = argv[2];
    const stream_format mpeg1 = mpeg1_layer3;
    const stream_format mpeg2_mono = mpeg2_layer3_mono;
    const stream_format v25 = v25_layer3_mono;
    const stream_format layer1{3, 1, 14, 448, 1, 48000, 2};
    const id3v1_fields tag_1_1{"Quiet Morning", "The Zeros", "Silence Sampler", "2026", "seed", 7, 52};
    // Edges of the report: a title of 30 bytes with no zero to end it, a blank artist that gets no
    // line, a tab that a terminal is shown as ?, and 148, the first genre number past the table.
    const id3v1_fields tag_1_0{"thirty bytes of title text....", "  ", "\xE9t\xE9", "99", "x\ty", 0, 148};

    std::vector<bytes> files;
    for (const auto& entry : fs::directory_iterator(argv[1]))
        if (entry.path().extension() == ".mp3") files.push_back(read_file(entry.path()));
    files.push_back(silent_frames(mpeg1, 1) + id3v1_tag(tag_1_1));
    files.push_back(silent_frames(mpeg2_mono, 1) + id3v1_tag(tag_1_0));
    // At offset 0 the header search sees FF FF FB 90 and rejects bit-rate index 15; one byte on,
    // FF FB 90 64 passes.
    files.push_back(of({0xFF, 0xFF, 0xFB, 0x90, 0x64}) + silent_frames(v25, 1));
    // Three sync patterns, rejected in turn for frequency index 3, layer bits 0 and bit-rate index
    // 0, stand before the frame.
    files.push_back(of({0xFF, 0xFB, 0x9C, 0x64, 0xFF, 0xF9, 0x90, 0x64, 0xFF, 0xFB, 0x00, 0x64}) +
                    silent_frames(layer1, 1));
    files.push_back(id3v2_title_tag("Hi", 100) + silent_frames(mpeg1, 1) + filled(128, 0));
    files.push_back(id3v2_title_tag("Long", 19977) + silent_frames(mpeg1, 1) + id3v1_tag(tag_1_1));
    files.push_back(id3v2_title_tag("Edge", 16351) + of({0xFF, 0xFB, 0x00, 0x64, 0, 0}) + silent_frames(mpeg1, 1) +
                    filled(128, 0));
    // Version 4 with flag 0x10 and size 50 makes a tag of 10 + 50 + 10 = 70 bytes. The footer's
    // place holds FF E3 50 44, which the header search would accept if the skip left the footer
    // out.
    files.push_back(id3v2_header(4, 0x10, 50) + filled(50, 0) + of({0xFF, 0xE3, 0x50, 0x44}) + filled(6, 0) +
                    silent_frames(mpeg1, 1));
    // The header target's cut leaves 16384 - 16381 = 3 bytes of the frame, one too few for a
    // header.
    files.push_back(filled(16381, 0) + silent_frames(mpeg1, 1));
    files.push_back(filled(129, 0));

    for (const auto& file : files) {
        write_seed(out / "header", first(file, 16384));
        for (int circumstances : {0, 1, 3})
            write_seed(out / "tag", of({circumstances}) + last(file, 128));
        for (int behaviour : {0, 1, 0x05, 0x09, 0x20, 0x30, 0x43})
            write_seed(out / "list_file", of({behaviour, 100}) + first(file, 48000));
    }
    for (const auto& tag : {id3v1_tag(tag_1_1), id3v1_tag(tag_1_0), id3v1_tag({"", "", "", "", "", 0, 255})}) {
        write_seed(out / "tag", of({2}) + tag);
        write_seed(out / "tag", of({0}) + first(tag, 100));
    }
    // Bit 2 makes the file size 4 >> 3 = 0, so the too-short diagnostic comes before the tail is
    // looked at.
    write_seed(out / "tag", of({4}) + text("TAG"));
    for (const char* words : {"a.mp3 b.mp3\n\tc.mp3\r\n", "\"my song.mp3\" 'its \"title\".mp3'", "@list -v *.mp3",
                              "open \"quote", "x'y z'w \"\" ''", "[ab]?.mp3 \v\f @\"@\""})
        write_seed(out / "words", text(words));
    // Lists as editors and shells write them: marked UTF-8 (Notepad),
    // UTF-16 of both orders (PowerShell 5), a pair and a lone surrogate, a
    // unit cut short, a zero byte, Ctrl-Z.
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero bytes, where a const char* would end at the first. Some
    // literals are split so that the next character does not join the escape, as 3 would after \0.
    for (const auto list : {"\xef\xbb\xbf\xc3\x89t\xc3\xa9.mp3\r\n\"a b.mp3\"\r\n"sv,
                            "\xff\xfe\xc9\0t\0\xe9\0.\0m\0p\0" "3\0\r\0\n\0\"\0a\0 \0b\0\"\0"sv,
                            "\xfe\xff\0a\0 \0'\0b\0'\xd8\x3c\xdf\xb5"sv, "\xff\xfe\x3c\xd8x\0\xb5\xdf\x3c\xd8"sv,
                            "\xff\xfe" "a\0b"sv, "a.mp3\nb.mp3\0rest"sv, "\xff\xfe" "a\0\0\0b\0"sv,
                            "a.mp3\r\n\x1a junk"sv, "\xff\xfe" "a\0\x1a\0"sv, "\x90t\x82.mp3\r\n"sv})
        write_seed(out / "words", text(list));
    return 0;
}
