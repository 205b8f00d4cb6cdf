// What real files and real systems do to a run: reads that fail or come up
// short, files that change between two reads, odd kinds of file and odd
// names, very long lists, and standard output that cannot be written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/list_file.hpp"
#include "mp3_bytes.hpp"

using namespace tunepeek;
using namespace mp3_bytes;
namespace fs = std::filesystem;

// AddressSanitizer's allocator keeps freed memory aside, so the program's
// own memory use is only measured without it.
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

// ---------------------------------------------------------------------------
// The per-file sequence against a file that misbehaves after it was opened.

// A file held in memory that fails one of its reads, or loses its end
// between the first read and the later ones, while its size stays as found
// at open.
class changing_file final : public input {
public:
    changing_file(bytes content, int failing_read, std::size_t size_after_first_read)
        : content_(std::move(content)), size_(std::int64_t(content_.size())), failing_read_(failing_read),
          size_after_first_read_(size_after_first_read) {}
    std::int64_t size() const override { return size_; }
    std::int64_t read_at(std::int64_t offset, std::span<std::byte> into) override {
        if (++reads_ == failing_read_) return -1;
        if (reads_ == 2) content_.resize(std::min(content_.size(), size_after_first_read_));
        if (offset >= std::int64_t(content_.size())) return 0;
        const auto count = std::min<std::size_t>(into.size(), content_.size() - std::size_t(offset));
        std::copy_n(content_.begin() + offset, count, into.begin());
        return std::int64_t(count);
    }

private:
    bytes content_;
    std::int64_t size_;
    int failing_read_;
    std::size_t size_after_first_read_;
    int reads_ = 0;
};

struct misbehaviour {
    const char* what;
    bytes content;
    int failing_read;  // 0: none
    std::size_t size_after_first_read;
    std::string out, err;
    int files;  // counted in the totals
};

TEST(misbehaving_file, each_step_reports_its_own_failure) {
    const auto song = silent_frames(mpeg1, 1) + id3v1_tag(titled);  // 16,846 bytes
    const std::string file_line = "File   : f.mp3 (16K, 0:01s)\n";
    const auto long_tag = id3v2_title_tag("Hi", 19977);  // 20,000 bytes, past the first read
    const misbehaviour cases[] = {
        {"read error at the tag", song, 2, SIZE_MAX, file_line + mpeg1_info,
         "tunepeek: error whilst attempting to read tag: f.mp3\n", 1},
        {"shorter by the whole tag", song, 0, song.size() - 128, file_line + mpeg1_info,
         "tunepeek: error whilst attempting to read tag: f.mp3\n", 1},
        {"shorter but for the tag's first 3 bytes", song, 0, song.size() - 125, file_line + mpeg1_info,
         "tunepeek: error, premature end of TAG entry: f.mp3\n", 1},
        {"shorter by one byte", song, 0, song.size() - 1, file_line + mpeg1_info,
         "tunepeek: error, premature end of TAG entry: f.mp3\n", 1},
        {"emptied", song, 0, 0, file_line + mpeg1_info, "tunepeek: error whilst attempting to read tag: f.mp3\n", 1},
        {"read error after a long ID3 version 2 tag", long_tag + silent_frames(mpeg1, 1), 2, SIZE_MAX, "",
         "tunepeek: no MP3 header found in the 0 bytes after the ID3 V2.X tag in: f.mp3\n", 0},
        {"cut at the end of a long ID3 version 2 tag", long_tag + silent_frames(mpeg1, 1), 0, long_tag.size(), "",
         "tunepeek: no MP3 header found in the 0 bytes after the ID3 V2.X tag in: f.mp3\n", 0},
        {"cut inside the first header after a long ID3 version 2 tag", long_tag + silent_frames(mpeg1, 1), 0,
         long_tag.size() + 3, "", "tunepeek: no MP3 header found in the 3 bytes after the ID3 V2.X tag in: f.mp3\n", 0},
    };
    std::array<std::byte, frame_buffer_size> frame_buffer{};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        changing_file file(c.content, c.failing_read, c.size_after_first_read);
        console terminal;
        run_totals totals;
        list_file(file, "f.mp3", false, frame_buffer, totals, terminal);
        EXPECT_EQ(terminal.out.text, c.out);
        EXPECT_EQ(terminal.err.text, c.err);
        EXPECT_EQ(totals.files, c.files);
    }
}

// ---------------------------------------------------------------------------
// The built program on real files.

struct run_result {
    std::string out, err;
    int status = -1;   // exit status, or -1 when ended by a signal
    int signal = 0;    // the signal that ended it
    long max_rss_kib = 0;
};

std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

class faults : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tunepeek-fault-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs the program in `folder`; its standard output goes to `out_fd` when
    // given, else to a file that the result holds.
    run_result run(const std::vector<std::string>& args, const fs::path& folder, std::optional<int> out_fd = {},
                   bool ignore_sigpipe = false) {
        const auto out_path = dir / ".out", err_path = dir / ".err";
        std::vector<char*> argv{const_cast<char*>(TUNEPEEK_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int out = out_fd ? *out_fd : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            if (out < 0 || err < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(in, 0) < 0) ::_exit(127);
            ::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
            if (::chdir(folder.c_str()) != 0) ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        run_result result;
        int status = 0;
        rusage usage{};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return result;
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        result.max_rss_kib = usage.ru_maxrss;
        if (!out_fd) result.out = read_text(out_path);
        result.err = read_text(err_path);
        return result;
    }

    fs::path dir;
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
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    fs::create_symlink("missing", dir / "dangling");
    const std::string too_long_component(300, 'n');
    write_file(dir / "song", silent_frames(mpeg1, 1) + id3v1_tag(titled));
    const auto got = run({"empty", "folder/", "loop-a", "dangling", too_long_component, "song"}, dir);
    EXPECT_EQ(got.out, titled_entry("song", 16428, 1));
    EXPECT_EQ(got.err, "tunepeek: file too short to be an MP3: empty\n"
                       "tunepeek: unable to open input file: folder/\n"
                       "tunepeek: unable to open input file: loop-a\n"
                       "tunepeek: unable to open input file: dangling\n"
                       "tunepeek: unable to open input file: " + too_long_component + "\n");
    EXPECT_EQ(got.status, 0);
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
    return folder.string();
}

TEST_F(faults, a_run_over_100000_files_keeps_its_totals_and_its_memory) {
    const auto small = make_listing(dir, 1000), large = make_listing(dir, 100000);
    const auto small_run = run({"@list"}, small);
    const auto large_run = run({"@list"}, large);

    std::string expected;
    for (int i = 0; i < 100000; ++i) expected += titled_entry(std::to_string(i), 16428, 1);
    // 100,000 seconds; 100,000 x 16,428 bytes.
    expected += "Total  : 100000 files 1604296K 1666:40s\n";
    EXPECT_TRUE(large_run.out == expected) << "the listing differs; its last 200 bytes:\n"
                                           << large_run.out.substr(large_run.out.size() - std::min<std::size_t>(200, large_run.out.size()));
    EXPECT_EQ(large_run.err, "");
    EXPECT_EQ(large_run.status, 0);
    EXPECT_EQ(small_run.status, 0);
#ifndef UNDER_ADDRESS_SANITIZER
    // The response file is held whole (588,890 bytes); beyond it nothing may
    // grow with the number of files. A leak of 8 bytes a file would pass the bound.
    const long list_kib = long(fs::file_size(fs::path(large) / "list") / 1024);
    std::printf("max RSS: %ld KiB for 1,000 files, %ld KiB for 100,000\n", small_run.max_rss_kib, large_run.max_rss_kib);
    EXPECT_LE(large_run.max_rss_kib - small_run.max_rss_kib, list_kib + 512)
        << "1,000 files: " << small_run.max_rss_kib << " KiB, 100,000 files: " << large_run.max_rss_kib << " KiB";
#endif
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
    const std::string reason = std::strerror(ENOSPC);
    // The report of one file fails at the last flush, that of 1,000 files on
    // the way; the usage text too; diagnostics before the failure stay.
    const std::vector<std::string> one{"song"}, many(1000, "song"), none{}, missing_then_one{"missing", "song"};
    for (const auto& args : {one, many, none, missing_then_one}) {
        SCOPED_TRACE(args.size());
        const auto got = run(args, dir, full.fd);
        const std::string before = args == missing_then_one ? "tunepeek: unable to open input file: missing\n" : "";
        EXPECT_EQ(got.err, before + "tunepeek: write error on standard output: " + reason + "\n");
        EXPECT_EQ(got.status, 1);
    }
}

TEST_F(faults, a_reader_that_closed_the_pipe_ends_the_run_quietly) {
    write_file(dir / "song", silent_frames(mpeg1, 1) + id3v1_tag(titled));
    for (bool ignore_sigpipe : {false, true}) {
        SCOPED_TRACE(ignore_sigpipe ? "SIGPIPE ignored" : "SIGPIPE at its default");
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ::close(ends[0]);  // the reader has gone before the first write
        const auto got = run(std::vector<std::string>(1000, "song"),
                             dir, ends[1], ignore_sigpipe);
        ::close(ends[1]);
        EXPECT_EQ(got.err, "");
        // As other Unix tools: ended by the signal; with it ignored, status 1.
        EXPECT_EQ(got.signal, ignore_sigpipe ? 0 : SIGPIPE);
        EXPECT_EQ(got.status, ignore_sigpipe ? 1 : -1);
    }
}

}  // namespace
