#include "cli/file_reads.hpp"

#include <algorithm>

#include "cli/console.hpp"

namespace tunepeek {
namespace {

// Passes every read to the real file and keeps a copy of it.
class recording_file final : public byte_source {
public:
    recording_file(byte_source& file, file_reads& into) : file_(file), into_(into) {}
    std::int64_t size() const override { return file_.size(); }

    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override {
        // Never reached by the sequence's reads, which the limits are made for;
        // a read beyond them fails, for the report as here.
        if (into_.read_count == file_reads::most_reads ||
            into.size() > file_reads::most_bytes - into_.byte_count)
            return -1;
        const auto count = file_.read_at(offset, into);
        into_.reads[into_.read_count++] = {offset, into.size(), count};
        if (count > 0) {
            std::copy_n(into.begin(), count, into_.bytes.begin() + static_cast<std::ptrdiff_t>(into_.byte_count));
            into_.byte_count += static_cast<std::size_t>(count);
        }
        return count;
    }

private:
    byte_source& file_;
    file_reads& into_;
};

}  // namespace

void gather_reads(byte_source& file, file_reads& into) {
    into.opened = true;
    into.size = file.size();
    into.read_count = 0;
    into.byte_count = 0;
    std::array<std::byte, frame_buffer_size> frame_buffer;
    // Each thread's own, so that its text keeps its room from file to file;
    // what the sequence prints here is dropped.
    thread_local console unused;
    run_totals totals;
    recording_file recorder(file, into);
    list_file(recorder, "", false, frame_buffer, totals, unused);
    unused.out.text.clear();
    unused.err.text.clear();
}

std::int64_t gathered_file::read_at(std::int64_t offset, std::span<std::byte> into) {
    if (next_read_ == reads_.read_count) return -1;
    const auto& read = reads_.reads[next_read_++];
    // The same sequence over the same bytes asks for the same reads.
    if (read.offset != offset || read.asked != into.size()) return -1;
    if (read.count > 0) {
        const auto count = static_cast<std::size_t>(read.count);
        std::copy_n(reads_.bytes.begin() + static_cast<std::ptrdiff_t>(next_byte_), count, into.begin());
        next_byte_ += count;
    }
    return read.count;
}

}  // namespace tunepeek
