#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "cli/list_file.hpp"
#include "id3/tag.hpp"
#include "mpeg/header.hpp"
#include "platform/byte_source.hpp"

namespace tunepeek {

// What the per-file sequence read of one file: its size and every read it
// made, bytes and all. Gathered where the reads are made (a worker), then
// handed to the thread that writes the report, whose per-file sequence
// asks for the same reads in the same order, since which bytes it reads
// depends on the bytes read only.
struct file_reads {
    // The most a file's entry reads: the first read, the two steps of the
    // head after an ID3 version 2 tag, and the tag at the end.
    static constexpr std::size_t most_reads = 4;
    static constexpr std::size_t most_bytes = first_read_size + frame_read_size + id3v1_tag_size;

    // One read of the sequence: the first read_at at an offset and those
    // that went on where it stopped short (some file systems give fewer
    // bytes than asked before the end).
    struct read {
        std::int64_t offset = 0;
        std::size_t asked = 0;
        std::int64_t count = 0;  // the bytes they brought in all, or -1 when one failed
        std::size_t at = 0;      // where those bytes begin in `bytes`
        // Of those, the ones the sequence looks at: the head's bytes up to
        // the header found and a little past it, the tag's all.
        std::size_t used = 0;
    };

    bool opened = false;
    // False when there was no memory to gather them: the file is then
    // listed from the file itself.
    bool complete = true;
    std::int64_t size = 0;
    std::size_t read_count = 0;
    std::array<read, most_reads> reads;
    std::size_t byte_count = 0;
    std::array<std::byte, most_bytes> bytes;
};

// Reads of an open file what its entry needs, into `into`: the per-file
// sequence run over the file without a report.
void gather_reads(byte_source& file, file_reads& into);
// Obtains what the calling thread needs to gather, so that what a worker
// holds is held from its start, whatever it reads later; false without the
// memory for it.
bool prepare_to_gather();

// A file made of gathered reads: each read_at is answered from them, with
// the count read and the bytes the sequence looks at (the rest of the
// buffer is left as it was).
class gathered_file final : public byte_source {
public:
    explicit gathered_file(const file_reads& reads) : reads_(reads) {}
    std::int64_t size() const override { return reads_.size; }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override;

private:
    const file_reads& reads_;
    std::size_t next_read_ = 0;
    const std::byte* last_end_ = nullptr;  // just past the bytes the last read gave
    std::int64_t last_end_offset_ = -1;
};

}  // namespace tunepeek
