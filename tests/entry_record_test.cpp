// An entry kept in a record and written out later: the same steps as the
// entry listed directly, or no record at all past its bounds.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "cli/list_file.hpp"
#include "memory_file.hpp"
#include "mp3_bytes.hpp"
#include "recorded_output.hpp"
#include "report/entry_record.hpp"

using namespace tunepeek;
using namespace mp3_bytes;

namespace {

std::array<std::byte, frame_buffer_size> frame_buffer;

TEST(entry_record, replayed_gives_the_steps_of_the_entry_listed_directly) {
    const auto song = silent_frames(mpeg1_layer3, 1);
    struct case_ {
        const char* what;
        bytes content;
        bool verbose;
    } cases[] = {
        {"a tagged file", song + id3v1_tag({"Title", "Artist", "", "2026", "", 3, 17}), false},
        {"a file too short", filled(100, 0), false},
        {"rejected candidates, then an ID3 version 2 tag alone",
         id3v2_title_tag("Hi", 100) + of({0xFF, 0xFB, 0x00, 0x64}) + song, true},
        {"no header", filled(5000, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memory_file direct_file(c.content), recorded_file(c.content);
        recorded_output direct;
        run_totals direct_totals;
        list_file(direct_file, "f.mp3", c.verbose, frame_buffer, direct_totals, direct);

        entry_record record;
        record.clear();
        entry_recorder recorder;
        recorder.record_into(record);
        list_file(recorded_file, "f.mp3", c.verbose, frame_buffer, record.totals, recorder);
        recorder.end_record();
        recorder.reset();
        ASSERT_TRUE(record.complete);
        recorded_output replayed;
        replay(record, replayed);
        EXPECT_EQ(replayed.steps(), direct.steps());
        EXPECT_EQ(record.totals.files, direct_totals.files);
        EXPECT_EQ(record.totals.seconds, direct_totals.seconds);
    }
}

// Past its bounds, or short of memory, a record holds nothing: the file is
// listed again from the file.
TEST(entry_record, past_its_bounds_or_short_of_memory_is_incomplete) {
    entry_record steps;
    steps.clear();
    for (std::size_t i = 0; i < entry_record::most_steps; ++i) steps.add("out\n", "", true);
    EXPECT_TRUE(steps.complete);
    steps.add("one step too many\n", "", true);
    EXPECT_FALSE(steps.complete);

    entry_record bytes;
    bytes.clear();
    bytes.add(std::string(entry_record::most_bytes - 1, 'o'), "e", true);
    EXPECT_TRUE(bytes.complete);
    bytes.add("", "x", true);
    EXPECT_FALSE(bytes.complete);
    EXPECT_EQ(bytes.text, "");

    entry_record spilled;
    spilled.clear();
    entry_recorder recorder;
    recorder.record_into(spilled);
    recorder.spill(recorder.out, "text that found no memory\n");
    EXPECT_FALSE(spilled.complete);
}

}  // namespace
