#include "cli/list_file.hpp"

#include <array>

#include "id3/id3v2.hpp"
#include "id3/tag.hpp"
#include "mpeg/header.hpp"

namespace tunepeek {
namespace {

// Some file systems (network, FUSE, /proc) return fewer bytes than asked
// before the end, so a read goes on until the bytes asked are in or the
// file ends as its size at open says; a read that brings nothing ends it
// (the file shrank). A local file gives all in one read. A failed read
// counts as nothing read, whatever came before it.
std::span<const std::byte> read_span(byte_source& file, std::int64_t offset, std::span<std::byte> into) {
    std::size_t got = 0;
    const auto at = [&] { return offset + static_cast<std::int64_t>(got); };
    do {
        const auto count = file.read_at(at(), into.subspan(got));
        if (count < 0) return {};
        if (count == 0) break;
        got += static_cast<std::size_t>(count);
    } while (got < into.size() && at() < file.size());
    return into.first(got);
}

// An ID3 version 2 tag in front of the stream is passed over: its text and
// pictures hold sync patterns that are no frame headers. The search then
// covers up to frame_read_size bytes after the tag.
mpeg_header find_header_after_id3v2(byte_source& file, std::string_view file_name, bool verbose,
                                    std::span<std::byte> frame, std::span<const std::byte> first,
                                    std::int64_t tag_length, console& streams) {
    const auto tag_end = static_cast<std::size_t>(tag_length);
    const bool whole_file_read = static_cast<std::int64_t>(first.size()) >= file.size();
    // What the first read holds beyond the tag is the start of the bytes to
    // search, so a header there is the one the search would find.
    const auto in_first = tag_end < first.size() ? first.subspan(tag_end) : std::span<const std::byte>{};
    auto header = find_mpeg_header(in_first, file_name, verbose, streams.err, tag_length);
    if (header.bitrate != 0 || whole_file_read) {
        if (header.bitrate == 0)
            warn(streams.err, "no MP3 header found in the ", in_first.size(),
                 " bytes after the ID3 V2.X tag in: ", outside{file_name});
        return header;
    }
    const auto after_tag = read_span(file, tag_length, frame.first(frame_read_size));
    // Positions already tested in the first read are not tested (or reported) again.
    const auto tested = first.size() > tag_end + 3 ? first.size() - 3 - tag_end : 0;
    if (after_tag.size() > tested) {
        header = find_mpeg_header(after_tag.subspan(tested), file_name, verbose, streams.err,
                                  tag_length + static_cast<std::int64_t>(tested));
    }
    if (header.bitrate == 0)
        warn(streams.err, "no MP3 header found in the ", after_tag.size(),
             " bytes after the ID3 V2.X tag in: ", outside{file_name});
    return header;
}

}  // namespace

void list_file(byte_source& file, std::string_view file_name, bool verbose,
               std::span<std::byte, frame_buffer_size> frame_buffer, run_totals& totals,
               console& streams) {
    const auto frame = std::span<std::byte>(frame_buffer).first(frame_read_size);
    const auto first = read_span(file, 0, frame);
    if (first.size() <= 128) {
        warn(streams.err, "file too short to be an MP3: ", outside{file_name});
        return;
    }
    // Noted now: a second read after a long ID3 version 2 tag overwrites the buffer.
    const bool id3_mark = begins_with_id3(first);
    const auto size = file.size();

    const auto tag_length = id3v2_skip(first, size);
    mpeg_header header;
    if (tag_length != 0) {
        header = find_header_after_id3v2(file, file_name, verbose, frame, first, tag_length, streams);
    } else {
        header = find_mpeg_header(first, file_name, verbose, streams.err);
        if (header.bitrate == 0)
            warn(streams.err, "no MP3 header found in the first ", first.size(), " bytes in: ",
                 outside{file_name});
    }
    streams.sync();
    if (header.bitrate == 0) return;

    report_stream(streams.out, file_name, size, header, totals);
    streams.sync();

    std::array<std::byte, id3v1_tag_size> tag_bytes;
    std::span<const std::byte> tail;
    if (size >= id3v1_tag_size) tail = read_span(file, size - id3v1_tag_size, tag_bytes);
    show_id3v1_tag(streams.out, streams.err, file_name, size, tail, id3_mark);
    streams.sync();
}

}  // namespace tunepeek
