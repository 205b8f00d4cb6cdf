#include "cli/list_file.hpp"

#include <array>
#include <cstring>
#include <optional>

#include "id3/id3v2.hpp"
#include "id3/tag.hpp"
#include "mpeg/header.hpp"
#include "mpeg/stream.hpp"

namespace tunepeek {
namespace {

// Some file systems (network, FUSE, /proc) return fewer bytes than asked
// before the end, so a read goes on until the bytes asked are in or the
// file ends as its size at open says; a read that brings nothing ends it
// (the file shrank). A local file gives all in one read. Nothing when a
// read failed, whatever came before it.
std::optional<std::span<const std::byte>> read_span(byte_source& file, std::int64_t offset,
                                                    std::span<std::byte> into) {
    std::size_t got = 0;
    const auto at = [&] { return offset + static_cast<std::int64_t>(got); };
    do {
        const auto count = file.read_at(at(), into.subspan(got));
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    } while (got < into.size() && at() < file.size());
    return into.first(got);
}

// A read of the head that failed: a damaged disk or a file gone away,
// told apart from a file that is short or holds no header.
void warn_read_error(sink& err, std::string_view file_name) {
    warn(err, "error whilst attempting to read file: ", outside{file_name});
}

struct search_result {
    mpeg_header header;
    std::size_t searched = 0;  // the bytes searched, from the start of the search
    bool read_failed = false;  // a read the search needed failed: it has no verdict
};

// Searches the frame_read_size bytes of the file from `start` (fewer at its
// end) for the first acceptable header. The first `held` of them are at the
// front of `frame` already; `more` tells whether the file may go on past
// them. The rest is read in steps, each only when the bytes before it hold
// no header: up to first_read_size, then all. Each step tests the positions
// the one before could not (a header needs its four bytes), so the
// positions tested and reported are those of one search over all the bytes.
search_result search_from(byte_source& file, std::int64_t start, std::size_t held, bool more,
                          std::span<std::byte> frame, std::string_view file_name, bool verbose, sink& err) {
    search_result result;
    std::size_t tested = 0;  // the positions before this one have been tested
    const auto read_to = [&](std::size_t end) {
        if (!more || start + static_cast<std::int64_t>(held) >= file.size()) return;
        const auto wanted = end - held;
        const auto read = read_span(file, start + static_cast<std::int64_t>(held), frame.subspan(held, wanted));
        result.read_failed = !read;
        const auto count = read ? read->size() : 0;
        held += count;
        // A read that brings less has met the end of the file.
        more = count == wanted && !result.read_failed;
    };
    const auto search = [&] {
        if (result.read_failed || held < tested + 4) return;
        result.header = find_mpeg_header(frame.subspan(tested, held - tested), file_name, verbose, err,
                                         start + static_cast<std::int64_t>(tested));
        tested = held - 3;
    };
    if (held == 0) read_to(first_read_size);
    search();
    if (result.header.bitrate == 0) {
        read_to(frame_read_size);
        search();
    }
    result.searched = held;
    return result;
}

}  // namespace

void list_file(byte_source& file, std::string_view file_name, bool verbose,
               std::span<std::byte, frame_buffer_size> frame_buffer, run_totals& totals,
               entry_output& streams) {
    const auto frame = std::span<std::byte>(frame_buffer).first(frame_read_size);
    const auto first_read = read_span(file, 0, frame.first(first_read_size));
    if (!first_read) {
        warn_read_error(streams.err, file_name);
        streams.sync();
        return;
    }
    const auto first = *first_read;
    if (first.size() <= 128) {
        warn(streams.err, "file too short to be an MP3: ", outside{file_name});
        streams.sync();
        return;
    }
    // Noted now: the bytes after an ID3 version 2 tag take the front of the buffer.
    const bool id3_mark = begins_with_id3(first);
    const auto size = file.size();
    const bool first_read_whole = first.size() == first_read_size;

    const auto tag_length = id3v2_skip(first, size);
    search_result found;
    if (tag_length != 0) {
        // What the first read holds beyond the tag begins the bytes to
        // search; at the front of the buffer, the rest of them follows it.
        const auto tag_end = static_cast<std::size_t>(tag_length);
        const std::size_t held = tag_end < first.size() ? first.size() - tag_end : 0;
        if (held > 0) std::memmove(frame.data(), frame.data() + tag_end, held);
        found = search_from(file, tag_length, held, held == 0 || first_read_whole, frame, file_name, verbose,
                            streams.err);
    } else {
        found = search_from(file, 0, first.size(), first_read_whole, frame, file_name, verbose, streams.err);
    }
    if (found.read_failed)
        warn_read_error(streams.err, file_name);
    else if (found.header.bitrate == 0 && tag_length != 0)
        warn(streams.err, "no MP3 header found in the ", found.searched, " bytes after the ID3 V2.X tag in: ",
             outside{file_name});
    else if (found.header.bitrate == 0)
        warn(streams.err, "no MP3 header found in the first ", found.searched, " bytes in: ", outside{file_name});
    streams.sync();
    if (found.header.bitrate == 0) return;

    report_stream(streams.out, file_name, size, found.header, totals);
    streams.sync();

    std::array<std::byte, id3v1_tag_size> tag_bytes;
    std::span<const std::byte> tail;
    // A failed read leaves no bytes, which the tag's step reports.
    if (size >= id3v1_tag_size) tail = read_span(file, size - id3v1_tag_size, tag_bytes).value_or(tail);
    show_id3v1_tag(streams.out, streams.err, file_name, size, tail, id3_mark);
    streams.sync();
}

}  // namespace tunepeek
