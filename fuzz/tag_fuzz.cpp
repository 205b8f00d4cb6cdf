// The tag step on any tail of up to 128 bytes. The first input byte picks
// the circumstances: whether the file begins with "ID3", whether standard
// output is a terminal, and the file's size. Every line printed must be
// one of the tag's own fields, at most 30 bytes (4 for the year) taken
// from the tail at that field's place, in the report's order, with the
// track and genre lines exactly when their rules say.

#include <string>

#include "check.hpp"
#include "id3/genres.hpp"
#include "id3/tag.hpp"

using namespace tunepeek;

namespace {

bool blank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') return false;
    return true;
}

struct field_place {
    const char* label;
    std::size_t at, size;
};

// In the report's order: artist before title.
constexpr field_place fields[] = {
    {"Artist : ", 33, 30}, {"Title  : ", 3, 30}, {"Album  : ", 63, 30}, {"Year   : ", 93, 4}, {"Comment: ", 97, 30},
};

// Checks that `out` holds `expected` at `cursor`, and moves past it.
void expect_at(const std::string& out, std::size_t& cursor, const std::string& expected) {
    FUZZ_REQUIRE(out.compare(cursor, expected.size(), expected) == 0);
    cursor += expected.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 1 + id3v1_tag_size) return -1;
    const unsigned circumstances = data[0];
    const bool begins_with_id3 = circumstances & 1;
    const bool terminal = circumstances & 2;
    // Below 128 only when the file shrank after its first read.
    const std::int64_t file_size = (circumstances & 4) ? circumstances >> 3 : 128 + (circumstances >> 3) * 4096;
    const auto tail = fuzz::bytes_of(data + 1, size - 1);
    const std::string_view tail_text(reinterpret_cast<const char*>(tail.data()), tail.size());

    sink out, err;
    out.to_terminal = terminal;
    show_id3v1_tag(out, err, "f.mp3", file_size, tail, begins_with_id3);

    if (file_size < id3v1_tag_size) {
        FUZZ_REQUIRE(out.text.empty() && err.text == "tunepeek: file too short to contain ID3 V1.X tag: f.mp3\n");
        return 0;
    }
    if (tail.size() < 3) {
        FUZZ_REQUIRE(out.text.empty() && err.text == "tunepeek: error whilst attempting to read tag: f.mp3\n");
        return 0;
    }
    if (!tail_text.starts_with("TAG")) {
        if (begins_with_id3)
            FUZZ_REQUIRE(out.text.empty() && err.text == "tunepeek: ID3 tag V2.X is not supported: f.mp3\n");
        else
            FUZZ_REQUIRE(out.text == "\n" && err.text.empty());
        return 0;
    }
    if (tail.size() < id3v1_tag_size) {
        FUZZ_REQUIRE(out.text.empty() && err.text == "tunepeek: error, premature end of TAG entry: f.mp3\n");
        return 0;
    }

    FUZZ_REQUIRE(err.text.empty());
    std::size_t cursor = 0;
    for (const auto& f : fields) {
        const auto stored = tail_text.substr(f.at, f.size);
        const auto text = stored.substr(0, stored.find('\0'));
        if (blank(text)) continue;
        std::string shown(text);
        if (terminal)
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        expect_at(out.text, cursor, f.label);
        const auto line_end = cursor + shown.size();
        FUZZ_REQUIRE(shown.size() <= f.size && line_end < out.text.size());
        expect_at(out.text, cursor, shown + "\n");
        FUZZ_REQUIRE(out.text[line_end] == '\n');
    }
    const unsigned track = fuzz::byte_value(tail, 126);
    if (fuzz::byte_value(tail, 125) == 0 && track != 0) expect_at(out.text, cursor, "Track  : " + std::to_string(track) + "\n");
    const unsigned genre = fuzz::byte_value(tail, 127);
    if (genre < 148)
        expect_at(out.text, cursor, "Genre  : " + std::string(genre_names[genre]) + "\n");
    else if (genre != 255)
        expect_at(out.text, cursor, "Genre  : unknown genre\n");
    expect_at(out.text, cursor, "\n");
    FUZZ_REQUIRE(cursor == out.text.size());
    return 0;
}
