/*
 * Prints the ID3 version 1 fields found in a file's last bytes, or a diagnostic when they can't be
 * read. Checks run from the file's size through the bytes obtained to the "TAG" mark, and each
 * failure ends the entry early. Text fields are cut as views into the caller's buffer, and blank
 * ones are left out.
 */
#include "id3/tag.hpp"

#include <algorithm>

#include "id3/genres.hpp"

namespace tunepeek {
namespace {

// Offsets in the tag: "TAG", title, artist, album, year, comment, genre.
constexpr std::size_t title_at = 3, artist_at = 33, album_at = 63, year_at = 93, comment_at = 97;
constexpr std::size_t text_size = 30, year_size = 4, genre_at = 127;
// A version 1.1 tag gives up the comment's last two bytes: a zero, then the track.
constexpr std::size_t track_marker_at = comment_at + 28, track_at = comment_at + 29;
constexpr unsigned no_genre = 255;

// A field's text ends at its first zero byte.
std::string_view field(std::span<const std::byte> tag, std::size_t at, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(tag.data()) + at, size);
    // With no zero byte, find gives npos and substr keeps the full width, so a 30-character title
    // needs no terminator. The caller must ensure that at + size lies within the tag.
    return bytes.substr(0, bytes.find('\0'));
}

void show_field(sink& out, std::string_view label, std::string_view text) {
    if (!is_blank(text)) line(out, label, tag_text{text});
}

}  // namespace

bool is_blank(std::string_view text) {
    // Empty text counts as blank too, which is how show_field drops a field starting with a zero
    // byte.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || (c >= '\t' && c <= '\r');
    });
}

void show_id3v1_tag(sink& out, sink& err, std::string_view file_name, std::int64_t file_size,
                    std::span<const std::byte> tail, bool begins_with_id3) {
    if (file_size < id3v1_tag_size) {
        warn(err, "file too short to contain ID3 V1.X tag: ", outside{file_name});
        return;
    }
    if (tail.size() < 3) {
        warn(err, "error whilst attempting to read tag: ", outside{file_name});
        return;
    }
    if (field(tail, 0, 3) != "TAG") {
        if (begins_with_id3)
            warn(err, "ID3 tag V2.X is not supported: ", outside{file_name});
        else
            line(out);
        return;
    }
    // Every fixed offset read below relies on this check: 128 bytes make index 127 the last valid
    // one.
    if (tail.size() <= genre_at) {
        warn(err, "error, premature end of TAG entry: ", outside{file_name});
        return;
    }
    show_field(out, "Artist : ", field(tail, artist_at, text_size));
    show_field(out, "Title  : ", field(tail, title_at, text_size));
    show_field(out, "Album  : ", field(tail, album_at, text_size));
    show_field(out, "Year   : ", field(tail, year_at, year_size));
    show_field(out, "Comment: ", field(tail, comment_at, text_size));
    const auto track = std::to_integer<unsigned>(tail[track_at]);
    // With a zero at offset 125, the comment text above has already stopped before the track byte
    // at 126.
    if (tail[track_marker_at] == std::byte{0} && track != 0) line(out, "Track  : ", track);
    const auto genre = std::to_integer<unsigned>(tail[genre_at]);
    // Numbers 148 to 254 print as unknown; 255 prints no genre line.
    if (genre < genre_names.size())
        line(out, "Genre  : ", genre_names[genre]);
    else if (genre != no_genre)
        line(out, "Genre  : unknown genre");
    line(out);
}

}  // namespace tunepeek
