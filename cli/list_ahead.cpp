#include "cli/list_ahead.hpp"

#include <algorithm>
#include <array>

#include "report/memory.hpp"

namespace tunepeek {
namespace {

// What a thread needs to make entries: a buffer for the sequence's reads,
// and a recorder whose text keeps its room from file to file.
struct entry_room {
    std::array<std::byte, frame_buffer_size> frame_buffer;  // touched only where read into
    entry_recorder recorder;
};
// A plain pointer, given back by finish_making_entries: a thread_local
// with a destructor has glibc register it at the first use, and a refused
// allocation there aborts the process.
thread_local entry_room* room = nullptr;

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

// More than the entry of a file needs, but for its name and a -v listing.
constexpr std::size_t entry_text_room = 1024;

}  // namespace

bool prepare_to_make_entries() {
    if (room) return true;
    entry_record sample_record;
    const bool prepared = with_memory([&] {
        room = new entry_room;
        room->recorder.out.text.reserve(entry_text_room);
        room->recorder.err.text.reserve(entry_text_room);
        sample_record.clear();
        room->recorder.record_into(sample_record);
        sample_file sample;
        listing sample_listing{room->recorder, room->frame_buffer};
        sample_listing.entry("", false, &sample);
    });
    // Nothing of the sample may stay behind, refused half way or not.
    if (room) room->recorder.reset();
    if (!prepared) finish_making_entries();
    return prepared;
}

void finish_making_entries() {
    delete room;
    room = nullptr;
}

void make_entry(listed_word& word, byte_source* file, const entry_output& like) {
    if (!prepare_to_make_entries()) {
        word.record.complete = false;
        return;
    }
    auto& recorder = room->recorder;
    show_as(recorder.out, like.out);
    show_as(recorder.err, like.err);
    recorder.record_into(word.record);
    listing made{recorder, room->frame_buffer};
    if (!with_memory([&] {
            made.entry(word.word.name, word.word.verbose, file);
            recorder.end_record();
        }))
        word.record.complete = false;
    recorder.reset();
    word.record.totals = made.totals;
}

}  // namespace tunepeek
