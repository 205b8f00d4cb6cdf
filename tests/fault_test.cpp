// What real files and real systems do to a run, seen from outside: files
// around the size of the first read, odd kinds of file and odd names, very
// long lists, and standard output that cannot be written. Run through the
// launcher (support/launcher.hpp), so under Wine too; cases that only POSIX
// can make are skipped there with their reason.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "launcher.hpp"
#include "mp3_bytes.hpp"
#include "page_cache.hpp"

using namespace mp3_bytes;
using launcher::on_windows;
namespace fs = std::filesystem;

// AddressSanitizer's allocator keeps freed memory aside, and
// ThreadSanitizer's shadow grows with the memory touched, so the program's
// own memory use is only measured without them. AddressSanitizer's build
// (with UndefinedBehaviorSanitizer) also needs descriptors of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

const stream_format mpeg1 = mpeg1_layer3;
const std::string mpeg1_info = "Info   : MPEG ver 1.0 layer 3, freq 44100Hz, KBit/s 128, Stereo\n";
const id3v1_fields titled{"T", "", "", "", "", 0, 255};

class faults : public ::testing::Test {
protected:
    launcher::result run(const std::vector<std::string>& args, const fs::path& folder,
                         const launcher::options& how = {}) {
        return launcher::run(folder, args, how);
    }

    launcher::scratch_folder scratch;
    const fs::path& dir = scratch.path();
};

// An entry of a file made of `silent_frames(mpeg1, seconds)` and a tag titled "T".
std::string titled_entry(const std::string& name, std::size_t size, int seconds) {
    return "File   : " + name + " (" + std::to_string(size / 1024) + "K, 0:0" + std::to_string(seconds) + "s)\n" +
           mpeg1_info + "Title  : T\n\n";
}

TEST_F(faults, files_around_the_size_of_the_first_read) {
    // A header, zeros up to the size, a tag at the end.
    const auto sized = [](std::size_t size) {
        auto content = frame_header(mpeg1, false);
        content.resize(size - 128, std::byte{0});
        return content + id3v1_tag(titled);
    };
    write_file(dir / "16384", sized(16384));
    write_file(dir / "16385", sized(16385));
    // The only header ends a file of 16,384 bytes: in the last position the first
    // read holds whole. One byte further, in a file of 16,385, the first read
    // holds only three of its bytes.
    const auto header_last = [](std::size_t size, const bytes& start) {
        return start + filled(size - 4 - start.size(), 0) + frame_header(mpeg1, false);
    };
    write_file(dir / "last", header_last(16384, {}));
    write_file(dir / "past", header_last(16385, {}));
    // The same after an ID3 version 2 tag: the search goes on after the tag
    // with one more read, so the header across the first read's end is found.
    const auto tag = id3v2_title_tag("Hi", 16000);
    write_file(dir / "tagged-last", header_last(16384, tag));
    write_file(dir / "tagged-past", header_last(16385, tag));
    const auto got = run({"16384", "16385", "last", "past", "tagged-last", "tagged-past"}, dir);
    EXPECT_EQ(got.out, titled_entry("16384", 16384, 1) + titled_entry("16385", 16385, 1) +
                           "File   : last (16K, 0:01s)\n" + mpeg1_info + "\n" +
                           "File   : tagged-last (16K, 0:01s)\n" + mpeg1_info +
                           "File   : tagged-past (16K, 0:01s)\n" + mpeg1_info +
                           "Total  : 5 files 80K 0:05s\n");
    EXPECT_EQ(got.err, "tunepeek: no MP3 header found in the first 16384 bytes in: past\n"
                       "tunepeek: ID3 tag V2.X is not supported: tagged-last\n"
                       "tunepeek: ID3 tag V2.X is not supported: tagged-past\n");
    EXPECT_EQ(got.status, 0);
}

TEST_F(faults, empty_files_and_names_that_lead_to_no_file) {
    write_file(dir / "empty", {});
    fs::create_directory(dir / "folder");
    const std::string too_long_component(300, 'n');
    write_file(dir / "song", silent_frames(mpeg1, 1) + id3v1_tag(titled));
    std::vector<std::string> args{"empty", "folder/", too_long_component};
    std::string err = "tunepeek: file too short to be an MP3: empty\n"
                      "tunepeek: unable to open input file: folder/\n"
                      "tunepeek: unable to open input file: " + too_long_component + "\n";
    // Symbolic links need rights that a Windows user seldom has.
    if (!on_windows()) {
        fs::create_symlink("loop-b", dir / "loop-a");
        fs::create_symlink("loop-a", dir / "loop-b");
        fs::create_symlink("missing", dir / "dangling");
        args.insert(args.end(), {"loop-a", "dangling"});
        err += "tunepeek: unable to open input file: loop-a\n"
               "tunepeek: unable to open input file: dangling\n";
    }
    args.push_back("song");
    const auto got = run(args, dir);
    EXPECT_EQ(got.out, titled_entry("song", 16428, 1));
    EXPECT_EQ(got.err, err);
    EXPECT_EQ(got.status, 0);
}

// A child process of the test's, ended when the test leaves its scope.
struct child {
    pid_t pid;
    ~child() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// The scheduling state of a process ('S': asleep, here in a blocking open).
char process_state(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat_file, line);
    const auto after_name = line.rfind(')');
    return after_name != std::string::npos && after_name + 2 < line.size() ? line[after_name + 2] : '?';
}

TEST_F(faults, a_fifo_is_not_opened_so_its_waiting_writer_keeps_its_data) {
    if (on_windows()) GTEST_SKIP() << "Windows knows no FIFO on disk";
    const auto fifo = dir / "fifo.mp3";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        // Waits in open() for a reader, then hands over its data.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ::_exit(fd >= 0 && ::write(fd, "data", 4) == 4 ? 0 : 1);
    }
    for (int i = 0; i < 5000 && process_state(writer) != 'S'; ++i) ::usleep(1000);
    ASSERT_EQ(process_state(writer), 'S') << "the writer never came to wait";

    EXPECT_EQ(run({"fifo.mp3"}, dir), (launcher::result{"", "tunepeek: unable to open input file: fifo.mp3\n", 0}));

    // The writer still waits, and the first reader to come gets its data.
    const bool still_waiting = process_state(writer) == 'S';
    EXPECT_TRUE(still_waiting) << "the writer was released";
    char data[8] = {};
    if (still_waiting) {
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        pollfd ready{reader, POLLIN, 0};
        EXPECT_TRUE(reader >= 0 && ::poll(&ready, 1, 10000) == 1 && ::read(reader, data, sizeof data) == 4);
        ::close(reader);
        EXPECT_EQ(std::string(data), "data");
    }
    ::kill(writer, SIGKILL);  // if it still waits after all
    ::waitpid(writer, nullptr, 0);
}

// A FIFO and a regular file trade names over and over while the program
// lists that name: each time the name is the file listed or the FIFO
// refused, and no run hangs on the FIFO. (A FIFO swapped in between the
// check and the opening is opened, which would release a writer waiting
// on it, before it is refused: the manual says so.)
TEST_F(faults, a_fifo_swapped_in_for_a_checked_file_is_refused) {
    if (on_windows()) GTEST_SKIP() << "Windows knows no FIFO on disk";
    const auto file = (dir / "swapped").string(), fifo = (dir / "other").string();
    write_file(file, silent_frames(mpeg1, 1) + id3v1_tag(titled));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto swap = [&] { return ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE); };
    ASSERT_TRUE(swap() == 0 && swap() == 0) << "the file system cannot exchange two names";
    const child swapper{::fork()};
    if (swapper.pid == 0)
        for (;;) swap();

    // 100 runs, 2,000 openings: of 8 names, listed one by one, and of 32, read ahead.
    const std::vector<std::string> few(8, "swapped"), many(32, "swapped");
    const std::string listed = titled_entry("swapped", 16428, 1),
                      refused = "tunepeek: unable to open input file: swapped\n";
    std::size_t entries = 0, refusals = 0;
    for (int i = 0; i < 100; ++i) {
        const auto& names = i % 2 == 0 ? few : many;
        const auto got = run(names, dir);
        ASSERT_EQ(got.status, 0) << got;
        const auto count = [](const std::string& text, const std::string& part) {
            std::size_t found = 0;
            for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
            return found;
        };
        const auto listed_now = count(got.out, listed), refused_now = count(got.err, refused);
        EXPECT_EQ(listed_now + refused_now, names.size()) << got;
        entries += listed_now;
        refusals += refused_now;
    }
    // The names did trade places while they were listed.
    EXPECT_GT(entries, 0u);
    EXPECT_GT(refusals, 0u);
}

TEST_F(faults, a_name_of_4000_bytes_is_shown_whole) {
    // Nineteen folders of 199 bytes and a file name of 200: 4,000 bytes in all.
    fs::path path = dir;
    std::string name;
    for (char c = 'a'; c < 'a' + 19; ++c) {
        const std::string folder(199, c);
        path /= folder;
        name += folder + "/";
    }
    fs::create_directories(path);
    name += std::string(200, 's');
    ASSERT_EQ(name.size(), 4000u);
    write_file(dir / name, silent_frames(mpeg1, 1) + id3v1_tag(titled));
    const auto got = run({name, name + "x"}, dir);
    EXPECT_EQ(got.out, titled_entry(name, 16428, 1));
    EXPECT_EQ(got.err, "tunepeek: unable to open input file: " + name + "x\n");
    // Found by a pattern in its long folder too.
    const std::string pattern = name.substr(0, name.size() - 200) + "s*";
    std::ofstream(dir / "list") << pattern << "\n";
    EXPECT_EQ(run({"@list"}, dir), (launcher::result{titled_entry(name, 16428, 1), "", 0}));
}

// Names "0" to "count - 1", links to one file (a new one for every 10,000
// names, below the file systems' limits on links), listed from one response file.
std::string make_listing(const fs::path& dir, int count) {
    const auto folder = dir / std::to_string(count);
    fs::create_directory(folder);
    std::string list;
    for (int i = 0; i < count; ++i) {
        const auto name = std::to_string(i);
        if (i % 10000 == 0)
            write_file(folder / name, silent_frames(mpeg1, 1) + id3v1_tag(titled));
        else
            fs::create_hard_link(folder / std::to_string(i - i % 10000), folder / name);
        list += name + "\n";
    }
    std::ofstream(folder / "list") << list;
    // The same as PowerShell 5 writes it: UTF-16 with a mark.
    std::string utf16 = "\xff\xfe";
    for (const char c : list) utf16 += std::string{c, '\0'};
    std::ofstream(folder / "list16", std::ios::binary) << utf16;
    return folder.string();
}

// The files of the long run: 100,000, or TUNEPEEK_LONG_RUN_FILES (the
// Windows stage of CI takes a few thousand, as Wine opens a file a hundred
// times slower).
int long_run_files() {
    const char* files = std::getenv("TUNEPEEK_LONG_RUN_FILES");
    return files ? std::atoi(files) : 100000;
}

TEST_F(faults, a_long_run_keeps_its_totals_and_its_memory) {
    const int files = long_run_files();
    ASSERT_GT(files, 1000);
    const auto small = make_listing(dir, 1000), large = make_listing(dir, files);
#ifndef UNDER_SANITIZER
    // The response file is read in pieces and its words handed out one at a
    // time: nothing may grow with the number of files. A leak of 8 bytes a
    // file (773 KiB), or the list (575 KiB) held whole, would break the bound.
    // A UTF-16 list holds the text of one piece too, 96 KiB. Under Wine and
    // qemu-user the peak measured is theirs (qemu's code translated on the
    // way varies it by hundreds of KiB): the native builds measure it.
    if (!on_windows() && !launcher::under_qemu()) {
        // The threads' timing varies the peak by a few hundred KiB from run
        // to run, so the least of three is taken and the bound leaves room
        // for that. Measured before this process holds a listing: a child's
        // peak counts the memory of the process it was forked from.
        const auto least_peak = [&](const fs::path& folder, const char* list) {
            long least = std::numeric_limits<long>::max();
            for (int i = 0; i < 3; ++i) least = std::min(least, run({list}, folder).peak_memory_kib);
            return least;
        };
        const long small_peak = least_peak(small, "@list"), large_peak = least_peak(large, "@list"),
                   utf16_peak = least_peak(large, "@list16");
        std::printf("max RSS: %ld KiB for 1,000 files, %ld KiB for %d, %ld KiB for %d in UTF-16\n", small_peak,
                    large_peak, files, utf16_peak, files);
        EXPECT_LE(large_peak - small_peak, 512) << "1,000 files: " << small_peak << " KiB, " << files << ": " << large_peak << " KiB";
        EXPECT_LE(utf16_peak - small_peak, 512 + 96)
            << "1,000 files: " << small_peak << " KiB, " << files << " in UTF-16: " << utf16_peak << " KiB";
    }
#endif
    std::string expected;
    for (int i = 0; i < files; ++i) expected += titled_entry(std::to_string(i), 16428, 1);
    // A second a file, of 16,428 bytes: 100,000 make "100000 files 1604296K 1666:40s".
    const auto seconds = std::to_string(100 + files % 60).substr(1);
    expected += "Total  : " + std::to_string(files) + " files " + std::to_string(std::int64_t{files} * 16428 / 1024) +
                "K " + std::to_string(files / 60) + ":" + seconds + "s\n";
    EXPECT_EQ(run({"@list"}, small).status, 0);
    for (const char* list : {"@list", "@list16"}) {
        SCOPED_TRACE(list);
        const auto large_run = run({list}, large);
        EXPECT_TRUE(large_run.out == expected) << "the listing differs; its last 200 bytes:\n"
                                               << large_run.out.substr(large_run.out.size() - std::min<std::size_t>(200, large_run.out.size()));
        EXPECT_EQ(large_run.err, "");
        EXPECT_EQ(large_run.status, 0);
    }
}

// Few descriptors (ulimit -n; three are the standard streams) leave a
// worker's open short of one now and then: no verdict on the file, which is
// listed as one by one lists it. Names from the command line, and from
// response files: with four, the list holds the only one left, and gives it
// up to the file's open, to be opened again for its next piece. So does a
// list longer than a piece (64 KiB) that names another in its middle, and a
// list whose first word names another, opened while it holds the last one.
TEST_F(faults, few_descriptors_lose_no_file) {
    if (on_windows()) GTEST_SKIP() << "Wine needs descriptors of its own";
#ifdef UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizers' runtime tests memory through a pipe of its own, which so few descriptors refuse";
#endif
    const auto folder = make_listing(dir, 1000);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) names.push_back(std::to_string(i));
    {
        std::ofstream outer(fs::path(folder) / "outer");
        const auto padded = [](int i) { return std::string(70, '/').insert(0, ".") + std::to_string(i) + "\n"; };
        for (int i = 0; i < 1000; ++i) outer << (i == 500 ? "@list\n" : "") << padded(i);
    }
    ASSERT_GT(fs::file_size(fs::path(folder) / "outer"), 65536u);
    std::ofstream(fs::path(folder) / "first") << "@list\n0\n";
    for (const auto& args : {std::vector<std::string>{"@list"}, names, std::vector<std::string>{"@outer"},
                             std::vector<std::string>{"@first"}}) {
        const auto plenty = run(args, folder);
        ASSERT_EQ(plenty.status, 0);
        ASSERT_EQ(plenty.err, "");
        for (const rlim_t limit : {4, 5, 6, 8, 12, 20, 64}) {
            launcher::options how;
            how.open_files = limit;
            const auto few = run(args, folder, how);
            EXPECT_TRUE(few == plenty) << "ulimit -n " << limit << ", " << args.front() << ": status " << few.status
                                       << ", standard error begins\n" << few.err.substr(0, 300);
        }
    }
}

// A response file of 1 TiB is reported without being read to its end, and
// the run goes on: a sparse file's zeros are no list, nor is a word
// longer than any name, whatever follows it.
TEST_F(faults, a_sparse_response_file_of_1_tib_is_reported_and_the_run_goes_on) {
    write_file(dir / "song", silent_frames(mpeg1, 1) + id3v1_tag(titled));
    const struct {
        std::size_t leading_bytes;  // of 'x', before the zeros
        const char* diagnostic;
    } cases[] = {
        {0, "tunepeek: zero byte in response file: @sparse.list\n"},
        {70000, "tunepeek: word too long in response file: @sparse.list\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.diagnostic);
        std::ofstream(dir / "sparse.list", std::ios::binary) << std::string(c.leading_bytes, 'x');
        fs::resize_file(dir / "sparse.list", std::uintmax_t{1} << 40);
        EXPECT_EQ(run({"@sparse.list", "song"}, dir), (launcher::result{titled_entry("song", 16428, 1), c.diagnostic, 0}));
    }
}

// ---------------------------------------------------------------------------
// A damaged disk: pread fails with EIO for one file, from an offset on
// (support/fail_reads.cpp, preloaded), where no FUSE mount may be had.

// The library to preload built here, or the one that `setting` names, built
// with another build of the program for its processor.
std::string library_to_preload(const char* setting, const char* built_here) {
    const char* other = std::getenv(setting);
    return other != nullptr && *other != '\0' ? other : built_here;
}

// Why a library cannot be preloaded into the program under test; empty where it can.
std::string why_no_preloading(const char* setting) {
    if (on_windows()) return "Wine's own calls would meet a library preloaded into it";
    if (launcher::under_qemu() && !launcher::setting(setting))
        return std::string("under qemu-user the library must be one built for the program's processor (") + setting +
               ")";
    return "";
}

TEST_F(faults, a_read_of_the_head_that_fails_is_named_as_a_read_error) {
    if (const auto reason = why_no_preloading("TUNEPEEK_FAIL_READS_LIBRARY"); !reason.empty()) GTEST_SKIP() << reason;
    const auto song = silent_frames(mpeg1, 2) + id3v1_tag(titled);  // 32,728 bytes
    write_file(dir / "song", song);
    const std::string read_error = "tunepeek: error whilst attempting to read file: damaged.mp3\n";
    const struct {
        const char* what;
        bytes content;
        std::size_t failing_from;  // the reads from this offset on fail
        std::string out, err;
    } cases[] = {
        {"the first read", song, 0, "", read_error},
        {"the header search's second read", filled(5000, 0) + song, 4096, "", read_error},
        {"the reads after an ID3 version 2 tag", id3v2_title_tag("Hi", 5000) + song, 4096, "", read_error},
        // The tag's read has its own diagnostic.
        {"the read of the ID3 version 1 tag", song, song.size() - 128,
         "File   : damaged.mp3 (31K, 0:02s)\n" + mpeg1_info,
         "tunepeek: error whilst attempting to read tag: damaged.mp3\n"},
    };
    const auto song_entry = titled_entry("song", song.size(), 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir / "damaged.mp3", c.content);
        launcher::options how;
        how.preload = library_to_preload("TUNEPEEK_FAIL_READS_LIBRARY", FAIL_READS_LIBRARY);
        how.environment = {{"TUNEPEEK_FAIL_READS_OF", "damaged.mp3"},
                           {"TUNEPEEK_FAIL_READS_FROM", std::to_string(c.failing_from)},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
        const auto got = run({"damaged.mp3", "song"}, dir, how);
        const auto totals = c.out.empty() ? "" : "Total  : 2 files 63K 0:04s\n";
        EXPECT_EQ(got, (launcher::result{c.out + song_entry + totals, c.err, 0}));
    }
}

// A cold file costs the device the page of its head and the page of its
// tag, not the kernel's readahead: the advice against it comes before the
// first read.
TEST_F(faults, a_cold_file_costs_the_device_the_pages_of_its_head_and_its_tag) {
    if (on_windows()) GTEST_SKIP() << "Linux's page cache is looked at";
    auto song = silent_frames(mpeg1, 20);
    song.resize(song.size() + (4096 - (song.size() + 128) % 4096) % 4096);  // the tag ends a page
    write_file(dir / "cold.mp3", song + id3v1_tag(titled));
    if (page_cache::drop(dir / "cold.mp3") != 0) GTEST_SKIP() << "this file system keeps the file's pages";
    EXPECT_EQ(run({"cold.mp3"}, dir).status, 0);
    const long held = page_cache::pages_held(dir / "cold.mp3");
    EXPECT_GE(held, 0);
    EXPECT_LE(held, 2);
}

// ---------------------------------------------------------------------------
// A system short of memory: malloc refuses every request from a size on
// (support/refuse_memory.cpp, preloaded).

struct short_of_memory_case {
    const char* name;
    std::size_t refused_from;
    std::vector<std::string> args;
    std::string out, err;
    int status;
};

std::string refuse_memory_library() {
    return library_to_preload("TUNEPEEK_REFUSE_MEMORY_LIBRARY", REFUSE_MEMORY_LIBRARY);
}
std::string why_no_preloading() {
    if (on_windows()) return "a library preloaded into Wine would refuse Wine's memory";
    return why_no_preloading("TUNEPEEK_REFUSE_MEMORY_LIBRARY");
}

TEST_F(faults, short_of_memory_only_the_frame_buffer_is_fatal) {
    if (const auto reason = why_no_preloading(); !reason.empty()) GTEST_SKIP() << reason;
#ifdef UNDER_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator takes the place of malloc";
#endif
    write_file(dir / "song", silent_frames(mpeg1, 1) + id3v1_tag(titled));
    // 12,000 names that a pattern matches: more than fit in 64 KiB of names,
    // at their length and 5 bytes each.
    for (int i = 0; i < 12000; ++i) write_file(dir / (std::to_string(i) + ".x"), {});
    std::ofstream(dir / "list") << "*.x song\n";
    std::ofstream(dir / "list16", std::ios::binary) << std::string("\xff\xfes\0o\0n\0g\0", 10);
    const std::string fatal = "tunepeek: fatal error, no memory for frame buffer\n";
    const std::string usage = run({}, dir).out;  // as printed with memory to spare
    const std::string two_songs = titled_entry("song", 16428, 1) + titled_entry("song", 16428, 1) +
                                  "Total  : 2 files 32K 0:02s\n";
    const short_of_memory_case cases[] = {
        // The usage text and the fatal error need no memory at all.
        {"no memory: usage", 1, {}, usage, "", 0},
        {"no memory: a file", 1, {"song"}, "", fatal, 1},
        {"no 16,386 bytes", 16386, {"-v", "song"}, "", fatal, 1},
        // A response file's piece is refused: that word is reported, then the frame buffer is.
        {"no piece of a response file", 16386, {"@list", "song"}, "", "tunepeek: not enough memory for: @list\n" + fatal, 1},
        // No room for output's blocks (written entry by entry) nor for a pattern's 12,000 names.
        {"no 64 KiB", 65537, {"@list"}, titled_entry("song", 16428, 1), "tunepeek: not enough memory for: *.x\n", 0},
        {"no 64 KiB, unbuffered", 65537, {"song", "song"}, two_songs, "", 0},
        // A UTF-16 list's piece is had, the room for its text not.
        {"no room for a UTF-16 list's text", 65537, {"@list16", "song"}, titled_entry("song", 16428, 1),
         "tunepeek: not enough memory for: @list16\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher::options how;
        how.preload = refuse_memory_library();
        how.environment = {{"TUNEPEEK_REFUSE_FROM", std::to_string(c.refused_from)}};
        const auto got = run(c.args, dir, how);
        EXPECT_EQ(got, (launcher::result{c.out, c.err, c.status}));
    }
}

// A run with its K-th allocation refused, for each K that the run reaches,
// and again with every allocation from the K-th on refused, as memory that
// has run out stays out (support/refuse_memory.cpp, preloaded): none may
// end by a signal. Each ends as the run with memory to spare (the refusal
// was absorbed: a reserve not had, output written sooner), or with "not
// enough memory for:" and its word among the diagnostics and that word's
// entry missing, or with the one fatal error.
struct refused_allocation_scan {
    const char* name;
    std::vector<std::string> args;
};

class allocation_scan : public faults {
protected:
    void SetUp() override {
        if (const auto reason = why_no_preloading(); !reason.empty() && !on_windows()) GTEST_SKIP() << reason;
#ifdef UNDER_SANITIZER
        GTEST_SKIP() << "the sanitizer's allocator takes the place of malloc";
#endif
        // A sync pattern that -v reports, a file too short, a folder read
        // for a pattern, a response file that names another, a quoted name,
        // a missing file. Every name but "song" and "short" is longer than
        // a string holds in itself (15 bytes), as users' names are, so that
        // each copy of one asks for memory: of the command line, a list,
        // the names a pattern finds and the folders it goes through.
        write_file(dir / "song", filled(100, 0xFF) + silent_frames(mpeg1, 1) + id3v1_tag(titled));
        write_file(dir / "short", filled(100, 0));
        write_file(dir / long_name, silent_frames(mpeg1, 1) + id3v1_tag(titled));
        fs::create_directory(dir / "music-with-a-long-name");
        for (int i = 12; i > 0; --i)
            write_file(dir / "music-with-a-long-name" / numbered(i), silent_frames(mpeg1, 1) + id3v1_tag(titled));
        write_file(dir / "music-with-a-long-name" / "notes-with-a-long-name.txt", {});
        std::ofstream(dir / "names-with-long-names") << numbered_in_folder(1) << "\n" << numbered_in_folder(2)
                                                     << "\n\"" << long_name << "\"\n";
        std::ofstream(dir / "inner") << "\"" << long_name << "\" missing-file-with-a-long-name.mp3\n";
        std::ofstream(dir / "list") << "music-*/file-with-a-long-name-0[1-3].mp3 @inner song\n";
        std::ofstream(dir / "pattern") << "music-*/file-with-a-long-name-*.mp3\n";
    }

    static constexpr const char* long_name = "a song with a rather long name.mp3";
    static std::string numbered(int i) {
        return "file-with-a-long-name-" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".mp3";
    }
    static std::string numbered_in_folder(int i) { return "music-with-a-long-name/" + numbered(i); }

    // A run made short of memory by `settings`: through the preload, or on
    // Windows, where none can be had, by the test build that refuses
    // operator new (support/refuse_new.cpp) with the same settings.
    static launcher::options refusing(std::vector<std::pair<std::string, std::string>> settings) {
        launcher::options how;
        how.environment = std::move(settings);
        if (on_windows())
            how.windows_launcher = "run_refusing_with_command_line.exe";
        else
            how.preload = refuse_memory_library();
        return how;
    }

    // How many allocations the run makes, with none refused.
    std::uint64_t allocations(const std::vector<std::string>& args) {
        // Relative: the program's folder is `dir`, and Wine's names are not POSIX's.
        run(args, dir, refusing({{"TUNEPEEK_COUNT_TO", "count"}}));
        std::uint64_t count = 0;
        std::ifstream(dir / "count") >> count;
        return count;
    }

    // Runs `args` with each allocation from the first to `last` refused in
    // turn, then with all from each on. Not all from those of the start-up
    // on (a run without arguments makes no others): they are the C++
    // runtimes' reserves for exceptions, without which no refusal could be
    // reported.
    void scan(const refused_allocation_scan& c, std::uint64_t last) {
        SCOPED_TRACE(c.name);
        const auto expected = run(c.args, dir);
        ASSERT_EQ(expected.status, 0);
        const auto start_up = allocations({});
        for (std::uint64_t k = 1; k <= last; ++k) refuse(c, expected, k, false);
        for (std::uint64_t k = start_up + 1; k <= last; ++k) refuse(c, expected, k, true);
    }

    void refuse(const refused_allocation_scan& c, const launcher::result& expected, std::uint64_t k, bool on) {
        SCOPED_TRACE("allocation " + std::to_string(k) + (on ? " and all after it" : "") + " refused");
        const auto got = run(c.args, dir,
                             refusing({{"TUNEPEEK_REFUSE_AT", std::to_string(k)}, {"TUNEPEEK_REFUSE_ON", on ? "1" : "0"}}));
        ASSERT_LT(got.status, 128) << got;
        const auto err = lines_of(got.err);
        if (got.status == 1) {
            ASSERT_TRUE(!err.empty() && err.back() == "tunepeek: fatal error, no memory for frame buffer") << got;
            return;
        }
        ASSERT_EQ(got.status, 0) << got;
        const std::string no_memory = "tunepeek: not enough memory for: ";
        const auto expected_out = lines_of(expected.out), expected_err = lines_of(expected.err);
        // Windows asks for memory to open a file by its name; the driver
        // reports a file it had none to open with as one that cannot be
        // opened, as a system that refuses an open for want of memory.
        const auto open_refused = [&](const std::string& l) {
            const std::string unable = "tunepeek: unable to open input file: ";
            return on_windows() && l.starts_with(unable) &&
                   expected.out.find("File   : " + l.substr(unable.size()) + " (") != std::string::npos;
        };
        bool dropped = false;  // a word was reported and dropped
        for (const auto& l : err) {
            if (contains(expected_err, l)) continue;
            ASSERT_TRUE(l.starts_with(no_memory) || open_refused(l)) << got;
            dropped = true;
        }
        if (!dropped) {
            ASSERT_EQ(got, expected);
            return;
        }
        // A run whose every word was dropped has none, as one whose lists are empty.
        if (got.out == usage_text()) return;
        for (const auto& l : lines_of(got.out))
            ASSERT_TRUE(l.starts_with("Total  : ") || contains(expected_out, l)) << got;
    }

    const std::string& usage_text() {
        if (usage_.empty()) usage_ = run({}, dir).out;
        return usage_;
    }
    std::string usage_;

    static std::vector<std::string> lines_of(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    static bool contains(const std::vector<std::string>& lines, const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    }
};

// Listed one by one (the program, whose opens here come from the cache):
// the same allocations in the same order at every run, so every one of them
// is refused once.
TEST_F(allocation_scan, one_by_one_no_refused_allocation_ends_a_run_by_a_signal) {
    if (launcher::reads_every_run_ahead()) GTEST_SKIP() << "this build reads every run ahead: the test below";
    if (on_windows()) GTEST_SKIP() << "a run under Wine takes too long to scan them all: the Windows case below";
    const refused_allocation_scan cases[] = {
        {"the usage text", {}},
        {"arguments: -v, short and missing files, long names",
         {"-v", "song", "short", "missing-file-with-a-long-name.mp3", long_name, numbered_in_folder(3)}},
        {"a list of long names", {"@names-with-long-names"}},
        {"a pattern of twelve long names in a folder with a long name", {"@pattern"}},
        {"a response file with a pattern and another response file", {"@list", "-v"}},
    };
    for (const auto& c : cases) scan(c, allocations(c.args) + 2);
}

// Read ahead (in the build that reads every run ahead, the read_ahead.
// copy of this test; the program reads these cached files one by one): the
// threads take their memory in an order that varies from run to run, so the
// K-th allocation is a different one each time. Each K up to the most any of
// a few runs made is refused once.
TEST_F(allocation_scan, reading_ahead_no_refused_allocation_ends_a_run_by_a_signal) {
    if (on_windows()) GTEST_SKIP() << "a run under Wine takes too long to scan them all: the Windows case below";
    const std::vector<std::string> many(12, long_name);
    std::vector<std::string> args{"-v", "@list", "@pattern"};
    args.insert(args.end(), many.begin(), many.end());
    std::uint64_t most = 0;
    for (int i = 0; i < 5; ++i) most = std::max(most, allocations(args));
    scan({"twelve files, response files and patterns, -v", args}, most + 20);
}

// The Windows program takes its command line apart and expands its
// patterns itself: its words, and the names its patterns find in a folder
// found by a pattern, each past the short-string bound. (Lists are read
// by the same code on every platform: the scans above.)
TEST_F(allocation_scan, windows_command_line_no_refused_allocation_ends_a_run_by_a_signal) {
    if (!on_windows()) GTEST_SKIP() << "the shell makes the words of the POSIX program's command line";
    if (launcher::program_under_test().command.back().find("always_ahead") != std::string::npos)
        GTEST_SKIP() << "the test build that refuses operator new lists as the program itself does";
    const refused_allocation_scan c{
        "the Windows command line: long names and a pattern",
        {"-v", long_name, "music-*\\file-with-a-long-name-1?.mp3", "missing-file-with-a-long-name.mp3"}};
    scan(c, allocations(c.args) + 2);
}

// ---------------------------------------------------------------------------
// Standard output that cannot be written.

// A descriptor closed when the test leaves its scope.
struct descriptor {
    int fd;
    ~descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

TEST_F(faults, a_full_disk_is_reported_once_with_status_1) {
    write_file(dir / "song", silent_frames(mpeg1, 1) + id3v1_tag(titled));
    const descriptor full{::open("/dev/full", O_WRONLY)};
    ASSERT_GE(full.fd, 0);
    // Wine gives Windows' error 112, ERROR_DISK_FULL, in its own words.
    const std::string reason = on_windows() ? "Disk full" : std::strerror(ENOSPC);
    // The report of one file fails at the last flush, that of 1,000 files on
    // the way; the usage text too; diagnostics before the failure stay.
    const std::vector<std::string> one{"song"}, many(1000, "song"), none{}, missing_then_one{"missing", "song"};
    for (const auto& args : {one, many, none, missing_then_one}) {
        SCOPED_TRACE(args.size());
        const auto got = run(args, dir, launcher::out_to(full.fd));
        const std::string before = args == missing_then_one ? "tunepeek: unable to open input file: missing\n" : "";
        EXPECT_EQ(got.err, before + "tunepeek: write error on standard output: " + reason + "\n");
        EXPECT_EQ(got.status, 1);
    }
}

TEST_F(faults, a_non_blocking_pipe_with_a_slow_reader_gets_the_whole_report) {
    if (on_windows()) GTEST_SKIP() << "a non-blocking descriptor is POSIX's";
    write_file(dir / "song", silent_frames(mpeg1, 1) + id3v1_tag(titled));
    launcher::options how;
    how.nonblocking_out = true;
    how.out_reader_pause = std::chrono::milliseconds(20);
    // About 200 KB: the pipe, 64 KiB, fills several times over.
    std::string expected;
    for (int i = 0; i < 2000; ++i) expected += titled_entry("song", 16428, 1);
    expected += "Total  : 2000 files 32085K 33:20s\n";
    const auto got = run(std::vector<std::string>(2000, "song"), dir, how);
    EXPECT_TRUE(got.out == expected) << "the report differs; " << got.out.size() << " of " << expected.size()
                                     << " bytes came";
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.status, 0);
}

TEST_F(faults, a_reader_that_closed_the_pipe_ends_the_run_quietly) {
    write_file(dir / "song", silent_frames(mpeg1, 1) + id3v1_tag(titled));
    for (bool ignore_sigpipe : {false, true}) {
        SCOPED_TRACE(ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE at its default");
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);  // the reader has gone before the first write
        const auto got = run(std::vector<std::string>(1000, "song"), dir, launcher::out_to(ends[1], ignore_sigpipe));
        ::close(ends[1]);
        EXPECT_EQ(got.err, "");
        // As other Unix tools: ended by the signal; with it ignored, status 1.
        // Windows knows no such signal: the write fails, and that ends the run.
        EXPECT_EQ(got.status, ignore_sigpipe || on_windows() ? 1 : 128 + SIGPIPE);
    }
}

}  // namespace
