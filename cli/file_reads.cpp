#include "cli/file_reads.hpp"

#include <algorithm>
#include <memory>

#include "cli/console.hpp"
#include "report/memory.hpp"

namespace tunepeek {
namespace {

bool stopped_short(const file_reads::read& read) {
    return read.count >= 0 && static_cast<std::uint64_t>(read.count) < read.asked;
}

// Passes every read to the real file and keeps a copy of it.
class recording_file final : public byte_source {
public:
    recording_file(byte_source& file, file_reads& into) : file_(file), into_(into) {}
    std::int64_t size() const override { return file_.size(); }

    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override {
        // A read that goes on where the last stopped short, into the same buffer.
        const bool goes_on = into_.read_count > 0 && into.data() == last_end_ && offset == last_end_offset_ &&
                             stopped_short(into_.reads[into_.read_count - 1]);
        // Never reached by the sequence's reads, which the limits are made
        // for; a read beyond them fails, for the report as here.
        if (!goes_on && (into_.read_count == file_reads::most_reads ||
                         into.size() > file_reads::most_bytes - into_.byte_count))
            return -1;
        const auto count = file_.read_at(offset, into);
        if (!goes_on) into_.reads[into_.read_count++] = {offset, into.size(), 0, into_.byte_count};
        auto& read = into_.reads[into_.read_count - 1];
        if (count < 0) {
            read.count = -1;
            return count;
        }
        std::copy_n(into.begin(), count, into_.bytes.begin() + static_cast<std::ptrdiff_t>(into_.byte_count));
        into_.byte_count += static_cast<std::size_t>(count);
        read.count += count;
        last_end_ = into.data() + count;
        last_end_offset_ = offset + count;
        return count;
    }

private:
    byte_source& file_;
    file_reads& into_;
    const std::byte* last_end_ = nullptr;
    std::int64_t last_end_offset_ = -1;
};

// What a thread needs to gather: a buffer for the sequence's reads, and
// streams whose text (dropped) keeps its room from file to file.
struct gathering_room {
    std::array<std::byte, frame_buffer_size> frame_buffer;  // touched only where read into
    console unused;
};
thread_local std::unique_ptr<gathering_room> room;

// A file of one frame header and a tag: listing it once takes a thread
// through all that listing any file needs of it.
class sample_file final : public byte_source {
public:
    std::int64_t size() const override { return 256; }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override {
        std::array<std::byte, 256> bytes{};
        constexpr std::array<unsigned char, 4> header{0xFF, 0xFB, 0x90, 0x64};
        constexpr std::array<unsigned char, 4> tag{'T', 'A', 'G', 'x'};
        for (std::size_t i = 0; i < 4; ++i) {
            bytes[i] = std::byte{header[i]};
            bytes[128 + i] = std::byte{tag[i]};
        }
        if (offset < 0 || offset >= size()) return 0;
        const auto count = std::min<std::size_t>(into.size(), static_cast<std::size_t>(size() - offset));
        std::copy_n(bytes.begin() + offset, count, into.begin());
        return static_cast<std::int64_t>(count);
    }
};

}  // namespace

bool prepare_to_gather() {
    if (room) return true;
    return with_memory([] {
        room.reset(new gathering_room);
        // More than the entries of a file without its name need.
        room->unused.out.text.reserve(1024);
        room->unused.err.text.reserve(1024);
        sample_file sample;
        run_totals totals;
        list_file(sample, "", false, room->frame_buffer, totals, room->unused);
        room->unused.out.text.clear();
        room->unused.err.text.clear();
    });
}

void gather_reads(byte_source& file, file_reads& into) {
    into.opened = true;
    into.size = file.size();
    into.read_count = 0;
    into.byte_count = 0;
    into.complete = prepare_to_gather();
    if (!into.complete) return;
    run_totals totals;
    recording_file recorder(file, into);
    const auto header = list_file(recorder, "", false, room->frame_buffer, totals, room->unused);
    room->unused.out.text.clear();
    room->unused.err.text.clear();
    // Of the head, the report needs the bytes up to the search's reach past
    // the header it found: far fewer than were read, most often. With a
    // header, the last read is the tag's (but where the size says there is
    // none), which is looked at whole.
    const bool tag_read = header.bitrate != 0 && into.size >= id3v1_tag_size;
    for (std::size_t i = 0; i < into.read_count; ++i) {
        auto& read = into.reads[i];
        const auto count = std::max<std::int64_t>(read.count, 0);
        read.used = static_cast<std::size_t>(count);
        const bool head = !(tag_read && i + 1 == into.read_count);
        if (head && header.bitrate != 0)
            read.used = static_cast<std::size_t>(
                std::clamp<std::int64_t>(header.offset + search_reach - read.offset, 0, count));
    }
}

// Each read is answered with all that the reads at its offset brought;
// one that goes on where it stopped short gets nothing more, as the file
// gave nothing more then.
std::int64_t gathered_file::read_at(std::int64_t offset, std::span<std::byte> into) {
    if (next_read_ > 0 && into.data() == last_end_ && offset == last_end_offset_ &&
        stopped_short(reads_.reads[next_read_ - 1]))
        return 0;
    if (next_read_ == reads_.read_count) return -1;
    const auto& read = reads_.reads[next_read_++];
    // The same sequence over the same bytes asks for the same reads.
    if (read.offset != offset || read.asked != into.size()) return -1;
    if (read.count > 0) {
        std::copy_n(reads_.bytes.begin() + static_cast<std::ptrdiff_t>(read.at), read.used, into.begin());
        last_end_ = into.data() + read.count;
        last_end_offset_ = offset + read.count;
    }
    return read.count;
}

}  // namespace tunepeek
