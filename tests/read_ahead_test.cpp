// Reading ahead on files held in memory: whatever the window, the workers
// and their batches, whether requests wait or fail for want of a resource,
// the entries are those of the files listed one by one, in the same order,
// with the argument words' notes where they stand.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/list_ahead.hpp"
#include "cli/listing.hpp"
#include "memory_file.hpp"
#include "mp3_bytes.hpp"
#include "recorded_output.hpp"

using namespace tunepeek;
using namespace mp3_bytes;

namespace {

// Files of every kind of entry: listed with or without a tag, after an ID3
// version 2 tag short or long, with no header, too short, failing a read,
// giving short reads, shrinking, and one whose -v listing runs long.
struct library {
    std::map<std::string, memory_file> files;

    library() {
        const auto song = silent_frames(mpeg1_layer3, 1);
        add("tagged", song + id3v1_tag({"Title", "Artist", "", "2026", "", 3, 17}));
        add("untagged", silent_frames(mpeg2_layer3_mono, 2));
        add("short-id3v2", id3v2_title_tag("Hi", 100) + of({0xFF, 0xFB, 0x00, 0x64}) + song);
        add("long-id3v2", id3v2_title_tag("Hi", 19973) + song + id3v1_tag({"T", "", "", "", "", 0, 255}));
        add("no-header", filled(20000, 0));
        // After -v, a line for each of its first thousand positions: more
        // than a worker's record holds, so the report's thread lists it itself.
        add("sync-bytes-first", filled(1000, 0xFF) + filled(19000, 0));
        add("late-header", filled(9000, 0) + of({0xFF, 0xFB, 0x00, 0x64}) + song);
        add("too-short", filled(100, 0));
        memory_file failing(song + id3v1_tag({"T", "", "", "", "", 0, 255}));
        failing.failing_read = 2;
        files.emplace("failing-tag-read", failing);
        // Each read brings 1,000 bytes fewer than it could, as some file systems do.
        memory_file short_reads(filled(6000, 0) + song + id3v1_tag({"T", "", "", "", "", 0, 255}));
        short_reads.short_by = 1000;
        files.emplace("short-reads", short_reads);
        memory_file shrinking(id3v2_title_tag("Hi", 19973) + song);
        shrinking.size_after_first_read = 20003;
        files.emplace("cut-after-the-first-read", shrinking);
    }
    void add(const std::string& name, bytes content) { files.emplace(name, memory_file(std::move(content))); }

    // A fresh copy of the file each time, as each open of a real file is its own.
    std::optional<memory_file> open(const std::string& name) const {
        const auto found = files.find(name);
        if (found == files.end()) return std::nullopt;
        return found->second;
    }
};

// The files of a run: every file many times over, verbose from halfway on,
// names of no file, and notes before some files and after the last.
struct words {
    std::vector<file_word> list;
    std::string closing = "tunepeek: the last note\n";

    explicit words(const library& files, int rounds) {
        for (int round = 0; round < rounds; ++round) {
            const bool verbose = round >= rounds / 2;
            for (const auto& [name, file] : files.files)
                list.push_back({name, round % 3 == 0 ? "tunepeek: a note before " + name + "\n" : "", verbose});
            list.push_back({"missing-" + std::to_string(round), "", verbose});
        }
    }
    auto source() const {
        return [this, next = std::size_t{0}](file_word& word) mutable {
            if (next == list.size()) {
                word.notes = closing;
                return false;
            }
            word = list[next++];
            return true;
        };
    }
};

struct output {
    std::vector<output_step> steps;
    std::string err;
    run_totals totals;
};

template <typename List>
output run(List list_them) {
    static std::array<std::byte, frame_buffer_size> frame_buffer;
    recorded_output streams;
    listing list{streams, frame_buffer};
    list_them(list);
    return {streams.steps(), streams.err_text(), list.totals};
}

struct shape_case {
    const char* name;
    read_ahead::shape how;
};

void PrintTo(const shape_case& c, std::ostream* os) { *os << c.name; }

class read_ahead_shapes : public testing::TestWithParam<shape_case> {};

// Reading ahead through `open` lists what one by one lists through the library's own opener.
template <typename Opener>
void expect_as_one_by_one(const read_ahead::shape& how, Opener open) {
    const library files;
    const words run_words(files, 40);
    const auto open_here = [&files](const std::string& name) { return files.open(name); };
    const auto one_by_one = run([&](listing& list) { list_one_by_one(list, run_words.source(), open_here); });
    const auto ahead = run([&](listing& list) { ASSERT_EQ(list_ahead(list, how, run_words.source(), open).how, ahead_end::listed); });
    // Step by step: each sync where listing one by one synced.
    EXPECT_EQ(ahead.steps, one_by_one.steps);
    EXPECT_EQ(ahead.totals.files, one_by_one.totals.files);
    EXPECT_EQ(ahead.totals.bytes, one_by_one.totals.bytes);
    EXPECT_EQ(ahead.totals.seconds, one_by_one.totals.seconds);
    // The run covers what it is meant to.
    EXPECT_NE(one_by_one.err.find("invalid bitrate index"), std::string::npos);
    EXPECT_NE(one_by_one.err.find("unable to open input file: missing-39"), std::string::npos);
    EXPECT_TRUE(one_by_one.err.ends_with("tunepeek: the last note\n"));
}

TEST_P(read_ahead_shapes, list_as_one_by_one_does) {
    const library files;
    expect_as_one_by_one(GetParam().how, [&files](const std::string& name) { return files.open(name); });
}

// A file on a share: every open and every read waits.
class waiting_file final : public byte_source {
public:
    explicit waiting_file(memory_file file) : file_(std::move(file)) {}
    std::int64_t size() const override { return file_.size(); }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override {
        wait();
        return file_.read_at(offset, into);
    }
    static void wait() { std::this_thread::sleep_for(2 * request_watch::slow_from); }

private:
    memory_file file_;
};

// The requests wait: the workers start up to the bound and take one file at a time.
TEST_P(read_ahead_shapes, list_as_one_by_one_does_while_requests_wait) {
    const library files;
    expect_as_one_by_one(GetParam().how, [&files](const std::string& name) -> std::optional<waiting_file> {
        waiting_file::wait();
        auto file = files.open(name);
        if (!file) return std::nullopt;
        return waiting_file(std::move(*file));
    });
}

// A file that holds one of the run's few descriptors while it is open.
class file_with_descriptor final : public byte_source {
public:
    file_with_descriptor(memory_file file, std::atomic<int>& free) : file_(std::move(file)), free_(&free) {}
    file_with_descriptor(file_with_descriptor&& other) noexcept
        : file_(std::move(other.file_)), free_(std::exchange(other.free_, nullptr)) {}
    file_with_descriptor& operator=(file_with_descriptor&&) = delete;
    ~file_with_descriptor() override {
        if (free_) ++*free_;
    }
    std::int64_t size() const override { return file_.size(); }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override { return file_.read_at(offset, into); }

private:
    memory_file file_;
    std::atomic<int>* free_;
};

// One descriptor for the files: a worker's open that finds none is no
// verdict on the file, nor is the report's thread's while workers hold them.
TEST_P(read_ahead_shapes, list_as_one_by_one_does_while_descriptors_are_short) {
    const library files;
    std::atomic<int> free{1};
    expect_as_one_by_one(GetParam().how, [&](const std::string& name) -> std::optional<file_with_descriptor> {
        if (--free < 0) {
            ++free;
            errno = EMFILE;
            return std::nullopt;
        }
        auto file = files.open(name);
        if (!file) {
            ++free;
            errno = ENOENT;
            return std::nullopt;
        }
        return file_with_descriptor(std::move(*file), free);
    });
}

INSTANTIATE_TEST_SUITE_P(
    windows_and_workers, read_ahead_shapes,
    testing::Values(shape_case{"one_slot_one_worker", {1, 1, 1, 1, 0}},
                    shape_case{"two_slots_more_workers", {2, 4, 1, 4, 0}},
                    shape_case{"batches_larger_than_the_window", {3, 3, 5, 3, 0}},
                    shape_case{"odd_window_and_batch", {7, 4, 3, 2, 0}},
                    shape_case{"wide_window_many_workers_few_awake", {64, 16, 4, 1, 0}},
                    shape_case{"wide_window_many_workers", {64, 16, 4, 16, 0}},
                    shape_case{"no_worker_awake_until_requests_wait", {16, 8, 4, 0, 0}},
                    shape_case{"this_machine", read_ahead::for_this_machine()}),
    [](const testing::TestParamInfo<shape_case>& info) { return std::string(info.param.name); });

// A run that switches on a slow open, its first file in hand, and lists
// the rest one by one once reading ahead gives them back: what one by one
// lists, nothing lost or repeated. How reading ahead ended.
template <typename Opener>
ahead_end expect_switch_as_one_by_one(Opener open, bool in_hand_waited) {
    const library files;
    const words run_words(files, 40);
    const auto open_here = [&files](const std::string& name) { return files.open(name); };
    const auto one_by_one = run([&](listing& list) { list_one_by_one(list, run_words.source(), open_here); });
    ahead_end ended{};
    const auto switched = run([&](listing& list) {
        auto source = run_words.source();
        file_word first;
        ASSERT_TRUE(source(first));
        list.notes(first.notes);
        auto file = open(first.name);
        const auto list_in_hand = [&] {
            list.entry(first.name, first.verbose, file ? &*file : nullptr);
            return in_hand_waited;
        };
        ended = list_ahead(list, {16, 8, 4, 2, 1'000'000}, source, open, {true, 0}, list_in_hand);
        if (ended.how == ahead_end::back_to_one_by_one) list_one_by_one(list, source, open);
    });
    EXPECT_EQ(switched.steps, one_by_one.steps);
    EXPECT_EQ(switched.totals.files, one_by_one.totals.files);
    EXPECT_EQ(switched.totals.bytes, one_by_one.totals.bytes);
    return ended;
}

TEST(read_ahead, a_switch_that_finds_no_request_waiting_goes_back_to_one_by_one) {
    const library files;
    const ahead_end ended =
        expect_switch_as_one_by_one([&files](const std::string& name) { return files.open(name); }, false);
    EXPECT_EQ(ended.how, ahead_end::back_to_one_by_one);
    // Within the window's files, of the run's 480.
    EXPECT_LE(ended.files_listed, 1u + 16);
}

TEST(read_ahead, a_switch_whose_requests_wait_reads_ahead_to_the_end) {
    const library files;
    const ahead_end ended = expect_switch_as_one_by_one([&files](const std::string& name) -> std::optional<waiting_file> {
        waiting_file::wait();
        auto file = files.open(name);
        if (!file) return std::nullopt;
        return waiting_file(std::move(*file));
    }, true);
    EXPECT_EQ(ended.how, ahead_end::listed);
}

// Requests that wait, and one that fails for want of a resource: the bound
// halves, and the workers over it claim nothing, so that the file short of
// the resource is the only one given back without its record.
TEST(read_ahead, after_a_shortage_no_file_comes_back_for_the_bound_alone) {
    constexpr int count = 300;
    constexpr int short_at = 20;
    int next_word = 0;
    const auto words = [&next_word](listed_word& into) {
        if (next_word == count) return false;
        into.word.name = std::to_string(next_word++);
        return true;
    };
    const auto make = [](listed_word& word, request_watch& watch) {
        for (int request = 0; request < 2; ++request) watch([] {
            waiting_file::wait();
            return true;
        });
        word.record.complete = true;
        if (word.word.name == std::to_string(short_at)) watch.short_of_resources = true;
    };
    read_ahead ahead({64, 16, 4, 4, 0}, words, make, [] { return true; }, [] {});
    ASSERT_TRUE(ahead.start(true));
    std::vector<std::string> without_record;
    int given = 0;
    while (const listed_word* next = ahead.next()) {
        EXPECT_EQ(next->word.name, std::to_string(given));
        ++given;
        if (!next->record.complete) without_record.push_back(next->word.name);
    }
    EXPECT_EQ(given, count);
    EXPECT_EQ(without_record, std::vector<std::string>{std::to_string(short_at)});
}

TEST(read_ahead, a_run_without_words_gives_the_closing_notes_only) {
    const library files;
    const words none(files, 0);
    const auto open = [&files](const std::string& name) { return files.open(name); };
    const auto ahead = run([&](listing& list) { ASSERT_EQ(list_ahead(list, {4, 2, 1, 2, 0}, none.source(), open).how, ahead_end::listed); });
    EXPECT_EQ(ahead.steps, (std::vector<output_step>{{"", "tunepeek: the last note\n"}}));
}

}  // namespace
