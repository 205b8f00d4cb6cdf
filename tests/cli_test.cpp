// The built program run on files made here: stdout, stderr and exit status
// compared exactly, through the launcher (support/launcher.hpp), which also
// runs the Windows program under Wine.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher.hpp"
#include "mp3_bytes.hpp"
#include "usage_text.hpp"

using namespace mp3_bytes;
using launcher::on_windows;
using launcher::result;
namespace fs = std::filesystem;

namespace {

class program : public testing::Test {
protected:

    void write(const std::string& name, const bytes& content) {
        fs::create_directories((folder / name).parent_path());
        write_file(folder / name, content);
    }
    void write_text(const std::string& name, const std::string& content) { write(name, text(content)); }

    result run(const std::vector<std::string>& args, const launcher::options& how = {}) {
        return launcher::run(folder, args, how);
    }
    // The words of a command line as the platform's start-up or shell makes them.
    result run_line(const std::string& command_line) { return launcher::run(folder, {command_line}, launcher::as_command_line()); }

    launcher::scratch_folder scratch;
    const fs::path& folder = scratch.path();
};

const stream_format mpeg1 = mpeg1_layer3;
const stream_format mpeg2_mono = mpeg2_layer3_mono;
// 39 frames of 417 or 418 bytes: 16,300 bytes.
const bytes one_second = silent_frames(mpeg1, 1);
const bytes no_tag = filled(128, 0);
const std::string mpeg1_info = "Info   : MPEG ver 1.0 layer 3, freq 44100Hz, KBit/s 128, Stereo\n";
using expected::usage;

TEST_F(program, without_arguments_prints_the_usage_text) {
    EXPECT_EQ(run({}), (result{usage, "", 0}));
}

TEST_F(program, with_only_the_option_prints_nothing) {
    EXPECT_EQ(run({"-v"}), (result{"", "", 0}));
}

TEST_F(program, lists_one_file_without_a_totals_line) {
    write("a.mp3", one_second + id3v1_tag({"Song", "Band", "", "", "", 3, 9}));
    EXPECT_EQ(run({"a.mp3"}),
              (result{"File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info +
                          "Artist : Band\nTitle  : Song\nTrack  : 3\nGenre  : Metal\n\n",
                      "", 0}));
}

TEST_F(program, reports_each_file_it_cannot_list_and_goes_on) {
    write("short.mp3", filled(124, 0) + of({0xFF, 0xFB, 0x90, 0x64}));  // 128 bytes
    write("junk.mp3", filled(20000, 0x41) + one_second);
    fs::create_directory(folder / "folder.mp3");
    // Windows knows no FIFO on disk (Wine would open one as a file that
    // blocks), so there the name names nothing; devices are tested apart.
    if (!on_windows()) {
        ASSERT_EQ(mkfifo((folder / "fifo.mp3").c_str(), 0644), 0);  // no writer: must not hang
    }
    write("good.mp3", one_second + no_tag);
    EXPECT_EQ(run({"missing.mp3", "-V", "-vv", "-", "*.nothing", "short.mp3", "junk.mp3", "folder.mp3",
                   "fifo.mp3", "good.mp3"}),
              (result{"File   : good.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n",
                      "tunepeek: unable to open input file: missing.mp3\n"
                      "tunepeek: unable to open input file: -V\n"
                      "tunepeek: unable to open input file: -vv\n"
                      "tunepeek: unable to open input file: -\n"
                      "tunepeek: unable to open input file: *.nothing\n"
                      "tunepeek: file too short to be an MP3: short.mp3\n"
                      "tunepeek: no MP3 header found in the first 16384 bytes in: junk.mp3\n"
                      "tunepeek: unable to open input file: folder.mp3\n"
                      "tunepeek: unable to open input file: fifo.mp3\n",
                      0}));
}

TEST_F(program, a_file_of_129_bytes_is_searched) {
    write("a.mp3", filled(125, 0) + of({0xFF, 0xF3, 0x90, 0xC4}));
    EXPECT_EQ(run({"a.mp3"}),
              (result{"File   : a.mp3 (0K, 0:00s)\nInfo   : MPEG ver 2.0 layer 3, freq 22050Hz, KBit/s 80, Mono\n\n",
                      "", 0}));
}

TEST_F(program, verbose_applies_from_where_it_stands) {
    write("a.mp3", of({0xFF, 0xFB, 0x9C, 0x64}) + one_second + no_tag);
    const std::string entry = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    EXPECT_EQ(run({"a.mp3", "-v", "a.mp3", "a.mp3"}),
              (result{entry + entry + entry + "Total  : 3 files 48K 0:03s\n",
                      "tunepeek: invalid mpeg header (0xfffb9c64) at: 0x0 in: a.mp3\n"
                      "tunepeek: invalid mpeg header (0xfffb9c64) at: 0x0 in: a.mp3\n",
                      0}));
}

TEST_F(program, totals_count_only_files_whose_stream_lines_were_printed) {
    write("a.mp3", one_second + no_tag);
    write("b.mp3", silent_frames(mpeg2_mono, 61) + no_tag);
    write("short.mp3", filled(100, 0));
    write("v2.mp3", id3v2_title_tag("x", 10) + one_second + no_tag);  // fails only in the tag step
    const std::string a = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    EXPECT_EQ(run({"a.mp3", "short.mp3", "missing"}).out, a);
    EXPECT_EQ(run({"a.mp3", "b.mp3"}).out,
              a + "File   : b.mp3 (476K, 1:01s)\nInfo   : MPEG ver 2.0 layer 3, freq 22050Hz, KBit/s 64, Mono\n\n"
                  "Total  : 2 files 492K 1:02s\n");
    EXPECT_EQ(run({"a.mp3", "v2.mp3"}),
              (result{a + "File   : v2.mp3 (16K, 0:01s)\n" + mpeg1_info + "Total  : 2 files 32K 0:02s\n",
                      "tunepeek: ID3 tag V2.X is not supported: v2.mp3\n", 0}));
}

TEST_F(program, a_sparse_file_of_5_gib_shows_its_true_size_and_time) {
    write("big.mp3", one_second);
    const auto big = folder / "big.mp3";
    fs::resize_file(big, (5LL << 30) - 128);
    std::ofstream(big, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(id3v1_tag({"Long", "", "", "", "", 0, 255}).data()), 128);
    write("small.mp3", one_second + no_tag);
    EXPECT_EQ(run({"big.mp3", "small.mp3", "big.mp3"}).out,
              "File   : big.mp3 (5242880K, 5592:24s)\n" + mpeg1_info + "Title  : Long\n\n" +
                  "File   : small.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n" +
                  "File   : big.mp3 (5242880K, 5592:24s)\n" + mpeg1_info + "Title  : Long\n\n" +
                  "Total  : 3 files 10485776K 11184:49s\n");
}

TEST_F(program, response_files_give_their_words_in_place) {
    write("a.mp3", one_second + no_tag);
    write("dir/b c.mp3", silent_frames(mpeg2_mono, 1) + no_tag);
    write("dir/z.mp3", one_second + no_tag);
    write("dir/.hidden.mp3", one_second + no_tag);
    write("dir/Y.mp3", one_second + no_tag);
    write_text("inner.list", "a.mp3\n");
    // Quotes group and are removed; a quoted pattern or "@" word is a name.
    write_text("outer.list", "\"dir/b c.mp3\" @inner.list\n  '*.mp3' \"@inner.list\"\n@missing.list dir/*.mp3 no*.match\n");
    const std::string a = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    const std::string bc = "File   : dir/b c.mp3 (8K, 0:01s)\nInfo   : MPEG ver 2.0 layer 3, freq 22050Hz, KBit/s 64, Mono\n\n";
    const std::string y = "File   : dir/Y.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    const std::string z = "File   : dir/z.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    // On Windows a quoted "*" is a wildcard still: names hold none.
    const auto got = run({"-v", "@outer.list", "a.mp3"});
    const std::string unopened = "tunepeek: unable to open input file: @inner.list\n"
                                 "tunepeek: unable to open input file: @missing.list\n"
                                 "tunepeek: unable to open input file: no*.match\n";
    if (on_windows())
        EXPECT_EQ(got, (result{bc + a + a + y + bc + z + a + "Total  : 7 files 96K 0:07s\n", unopened, 0}));
    else
        EXPECT_EQ(got, (result{bc + a + y + bc + z + a + "Total  : 6 files 80K 0:06s\n",
                               "tunepeek: unable to open input file: *.mp3\n" + unopened, 0}));
}

// Quotes keep literal only what they enclose: an unquoted pattern
// character still makes a pattern, an unquoted "@" in front still names a
// response file, whose name is the rest of the word less its quotes.
TEST_F(program, quotes_in_response_files_hold_only_what_they_enclose) {
    for (const char* name : {"My Music/a.mp3", "My Music/b.mp3", "[ab].mp3", "a.mp3", "b.mp3"})
        write(name, one_second + no_tag);
    write_text("my list.txt", "a.mp3\n");
    write_text("list", "\"My Music\"/*.mp3 \"[ab]\"* [ab].mp3 @\"my list.txt\" \"@my list.txt\" '@'list \"*\".mp3\n");
    const auto entry = [](const std::string& name) { return "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n"; };
    const auto got = run({"@list"});
    const std::string unopened = "tunepeek: unable to open input file: @my list.txt\n"
                                 "tunepeek: unable to open input file: @list\n";
    // On Windows "[" is a character of names, and "*" a wildcard quoted or not.
    if (on_windows())
        EXPECT_EQ(got, (result{entry("My Music/a.mp3") + entry("My Music/b.mp3") + entry("[ab].mp3") +
                                   entry("[ab].mp3") + entry("a.mp3") + entry("[ab].mp3") + entry("a.mp3") +
                                   entry("b.mp3") + "Total  : 8 files 128K 0:08s\n",
                               unopened, 0}));
    else
        EXPECT_EQ(got, (result{entry("My Music/a.mp3") + entry("My Music/b.mp3") + entry("[ab].mp3") + entry("a.mp3") +
                                   entry("b.mp3") + entry("a.mp3") + "Total  : 6 files 96K 0:06s\n",
                               unopened + "tunepeek: unable to open input file: *.mp3\n", 0}));
}

TEST_F(program, command_line_words_are_not_expanded_again) {
    write("a.mp3", one_second + no_tag);
    // (Windows has no quoting that keeps a "*" from being a wildcard.)
    if (!on_windows()) {
        EXPECT_EQ(run({"*.mp3"}), (result{"", "tunepeek: unable to open input file: *.mp3\n", 0}));
    }
    // An "@" word naming no readable file, a folder included, is a file name.
    fs::create_directory(folder / "dir");
    EXPECT_EQ(run({"@nothing", "@dir", "@"}),
              (result{"", "tunepeek: unable to open input file: @nothing\n"
                          "tunepeek: unable to open input file: @dir\n"
                          "tunepeek: unable to open input file: @\n", 0}));
}

TEST_F(program, response_files_that_come_to_nothing_leave_the_usage_text) {
    write_text("empty.list", " \n\n");
    write_text("nested.list", "@empty.list\n");
    EXPECT_EQ(run({"@empty.list", "@nested.list"}), (result{usage, "", 0}));
}

TEST_F(program, a_response_file_that_names_itself_ends) {
    write("a.mp3", one_second + no_tag);
    write_text("self.list", "a.mp3 @self.list a.mp3\n");
    write_text("ping.list", "@pong.list\n");
    write_text("pong.list", "a.mp3 @ping.list\n");
    const std::string a = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    EXPECT_EQ(run({"@self.list"}),
              (result{a + a + "Total  : 2 files 32K 0:02s\n",
                      "tunepeek: response file names itself: @self.list\n", 0}));
    EXPECT_EQ(run({"@ping.list"}),
              (result{a, "tunepeek: response file names itself: @ping.list\n", 0}));
}

TEST_F(program, an_id3v2_tag_in_front_is_passed_over) {
    write("tagged.mp3", id3v2_title_tag("Hi", 30000) + one_second + id3v1_tag({"Hi", "", "", "", "", 0, 255}));
    write("untagged.mp3", id3v2_title_tag("Hi", 30000) + one_second + no_tag);
    EXPECT_EQ(run({"tagged.mp3", "untagged.mp3"}),
              (result{"File   : tagged.mp3 (45K, 0:02s)\n" + mpeg1_info + "Title  : Hi\n\n" +
                          "File   : untagged.mp3 (45K, 0:02s)\n" + mpeg1_info + "Total  : 2 files 90K 0:04s\n",
                      "tunepeek: ID3 tag V2.X is not supported: untagged.mp3\n", 0}));
}

// The locale a terminal is taken to have, as the environment names it.
struct terminal_locale {
    const char* what;
    std::vector<std::pair<std::string, std::string>> environment;
    bool utf8;
};

TEST_F(program, a_terminal_gets_only_printable_characters_of_its_locale) {
    if (on_windows())
        GTEST_SKIP() << "Windows file names cannot hold control bytes, and the terminal here is a POSIX pseudo-terminal";
    // C0 controls and DEL; U+00E9 in UTF-8; U+009B (CSI) in UTF-8; the byte
    // 0x9B (CSI on an 8-bit terminal); a UTF-8 sequence cut short at the end.
    const std::string name = "a\x1b[31m\x07\x7f \xc3\xa9 \xc2\x9b \x9b[2J.mp3";
    const std::string missing = "no\x1bpe\xc3\xa9\xe2\x80";
    const std::string title = "t\x1b[2J \xc2\x9b[2J \xc3\xa9";
    write(name, one_second + id3v1_tag({title, "", "", "", "", 0, 255}));
    const auto listing = [&](const std::string& name_shown, const std::string& title_shown,
                             const std::string& missing_shown) {
        return result{"File   : " + name_shown + " (16K, 0:01s)\n" + mpeg1_info + "Title  : " + title_shown + "\n\n",
                      "tunepeek: unable to open input file: " + missing_shown + "\n", 0};
    };
    EXPECT_EQ(run({name, missing}), listing(name, title, missing)) << "redirected: byte for byte";

    const terminal_locale locales[] = {
        {"C", {}, false},
        {"C.UTF-8 by LC_ALL", {{"LC_ALL", "C.UTF-8"}}, true},
        {"C.UTF-8 by LC_CTYPE", {{"LC_ALL", ""}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, true},
        {"C.UTF-8 by LANG", {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}}, true},
        {"LC_CTYPE before LANG", {{"LC_ALL", ""}, {"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}}, false},
        {"a locale that does not exist", {{"LC_ALL", "xx_XX.UTF-8"}}, false},
    };
    for (const auto& locale : locales) {
        SCOPED_TRACE(locale.what);
        auto how = launcher::on_terminals();
        how.environment = locale.environment;
        const auto expected = locale.utf8
            ? listing("a?[31m?? \xc3\xa9 ? ?[2J.mp3", "t?[2J ?[2J \xc3\xa9", "no?pe\xc3\xa9?")
            : listing("a?[31m?? ?? ?? ?[2J.mp3", "t?[2J ??[2J ??", "no?pe????");
        EXPECT_EQ(run({name, missing}, how), expected);
    }
}

// A name or a tag with a control of the text's direction (here U+202E, the
// right-to-left override) would show on a terminal as another text: there
// it is one '?', in every locale; a pipe gets the bytes.
TEST_F(program, a_terminal_gets_no_control_of_the_text_direction) {
    if (on_windows()) GTEST_SKIP() << "the terminal here is a POSIX pseudo-terminal";
    const std::string name = std::string("song\xe2\x80\xae") + "3pm.exe";
    const std::string title = std::string("a\xe2\x81\xa7") + "b\xd8\x9c";
    write(name, one_second + id3v1_tag({title, "", "", "", "", 0, 255}));
    const auto listing = [&](const std::string& name_shown, const std::string& title_shown) {
        return result{"File   : " + name_shown + " (16K, 0:01s)\n" + mpeg1_info + "Title  : " + title_shown + "\n\n",
                      "tunepeek: unable to open input file: " + name_shown + "x\n", 0};
    };
    EXPECT_EQ(run({name, name + "x"}), listing(name, title)) << "redirected: byte for byte";
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        auto how = launcher::on_terminals();
        how.environment = {{"LC_ALL", locale}};
        EXPECT_EQ(run({name, name + "x"}, how),
                  std::string(locale) == "C" ? listing("song???3pm.exe", "a???b??") : listing("song?3pm.exe", "a?b?"));
    }
}

// Tags on a UTF-8 terminal: valid UTF-8 is itself, every other byte a letter
// of the code page that Windows gives the locale's language (Windows-1252
// for C.UTF-8, 1251 for Russian), then masked as every character; no
// invisible character reaches the terminal. A pipe gets the bytes; names
// keep the terminal's own rule.
TEST_F(program, a_utf8_terminal_shows_tags_in_the_users_legacy_code_page) {
    if (on_windows()) GTEST_SKIP() << "the terminal here is a POSIX pseudo-terminal; the console's own: windows_ cases";
    const struct {
        const char* what;
        std::string artist;   // as stored
        std::string western;  // shown at C.UTF-8
        std::string russian;  // shown at ru_RU.UTF-8
    } cases[] = {
        {"Latin-1", "Bj\xf6rk, Sigur R\xf3s", "Björk, Sigur Rós", "Bj\u0446rk, Sigur R\u0443s"},
        {"Windows-1252's own letters", "\x80 \x8a\x9c \x93q\x94 \x85", "€ Šœ “q” …", "\u0402 \u0409\u045A \u201Cq\u201D \u2026"},
        {"bytes it leaves out", "a\x81\x8d\x8f\x90\x9d" "b", "a?????b", "a\u0403\u040C\u040F\u0452\u045C" "b"},
        {"Windows-1251", "\xcf\xf0\xe8\xe2\xe5\xf2", "Ïðèâåò", "Привет"},
        {"valid UTF-8 as it is", "Bj\xc3\xb6rk \xd0\x9f", "Björk П", "Björk П"},
        {"a lead byte without its follower", "caf\xc3", "cafÃ", "caf\u0413"},
        {"controls, C0 and C1 in UTF-8", "a\x1b[2J\x7f \xc2\x9b" "b", "a?[2J? ?b", "a?[2J? ?b"},
        {"invisible characters", "a\xe2\x80\x8b" "b\xef\xbb\xbf" "c\xc2\xad" "d \xe2\x80\x8d", "a?b?c?d ?", "a?b?c?d ?"},
        {"a joiner between two letters", "\xd9\x85\xe2\x80\x8c\xd8\xae", "\u0645\u200C\u062E", "\u0645\u200C\u062E"},
        {"a soft hyphen in both", "a\xad" "b", "a?b", "a?b"},
    };
    const std::string name = "Bj\xf6rk\xe2\x80\x8b.mp3";
    std::string stored, western, russian;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string file = std::to_string(i) + ".mp3";
        write(file, one_second + id3v1_tag({"", c.artist, "", "", "", 0, 255}));
        const auto entry = [&](const std::string& artist) {
            return "File   : " + file + " (16K, 0:01s)\n" + mpeg1_info + "Artist : " + artist + "\n\n";
        };
        stored += entry(c.artist);
        western += entry(c.western);
        russian += entry(c.russian);
    }
    std::vector<std::string> files;
    for (std::size_t i = 0; i < std::size(cases); ++i) files.push_back(std::to_string(i) + ".mp3");
    files.push_back(name);
    const std::string totals = "Total  : " + std::to_string(files.size() - 1) + " files 160K 0:10s\n";
    const std::string missing = "tunepeek: unable to open input file: ";
    auto how = launcher::on_terminals();
    how.environment = {{"LC_ALL", "C.UTF-8"}};
    EXPECT_EQ(run(files, how), (result{western + totals, missing + "Bj?rk?.mp3\n", 0}));
    EXPECT_EQ(run(files), (result{stored + totals, missing + name + "\n", 0})) << "into a pipe: byte for byte";
    how.environment.clear();
    // A locale made here is this machine's: a big-endian program under qemu-user has its own C.UTF-8 only.
    if (launcher::under_qemu()) GTEST_SKIP() << "no ru_RU locale for the program under qemu-user";
    const auto locales = folder / "locales";
    fs::create_directory(locales);
    if (std::system(("localedef -i ru_RU -f UTF-8 '" + (locales / "ru_RU.UTF-8").string() + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no ru_RU locale can be made (Debian: locales)";
    // glibc's newlocale keeps the copy of LOCPATH it makes, which a sanitizer build would report as a leak.
    how.environment = {{"LC_ALL", "ru_RU.UTF-8"}, {"LOCPATH", locales.string()}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    EXPECT_EQ(run(files, how), (result{russian + totals, missing + "Bj?rk?.mp3\n", 0}));
}

// On a console the report and the diagnostics reach the one screen in the
// order they are made, each file's diagnostics beside its entry, also with
// -v and when the files are read ahead (more than a few of them).
TEST_F(program, report_and_diagnostics_keep_their_order_on_one_terminal) {
    if (on_windows()) GTEST_SKIP() << "the terminal here is a POSIX pseudo-terminal";
    write("a.mp3", one_second + no_tag);
    write("bad.mp3", of({0xFF, 0xFB, 0x00, 0x64}) + one_second + no_tag);
    write("none.mp3", filled(5000, 0));
    write("v2.mp3", id3v2_title_tag("x", 10) + one_second + no_tag);
    const std::string a = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    const std::string bad = "tunepeek: invalid bitrate index: 0x0 at: 0x0 in: bad.mp3\n"
                            "File   : bad.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    const std::string none = "tunepeek: no MP3 header found in the first 5000 bytes in: none.mp3\n";
    const std::string v2 = "File   : v2.mp3 (16K, 0:01s)\n" + mpeg1_info + "tunepeek: ID3 tag V2.X is not supported: v2.mp3\n";
    const std::string missing = "tunepeek: unable to open input file: missing\n";
    const auto got = run({"bad.mp3", "a.mp3", "-v", "bad.mp3", "none.mp3", "v2.mp3", "missing", "a.mp3", "bad.mp3",
                          "v2.mp3", "none.mp3", "missing", "a.mp3"},
                         launcher::on_one_terminal());
    EXPECT_EQ(got, (result{"File   : bad.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n" + a + bad + none + v2 + missing + a +
                               bad + v2 + none + missing + a + "Total  : 8 files 128K 0:08s\n",
                           "", 0}));
}

TEST_F(program, tag_bytes_reach_a_file_unchanged_but_for_newlines) {
    write("a.mp3", one_second + id3v1_tag({"cr\r eof\x1a hi\xff", "two\nlines", "", "", "", 0, 255}));
    EXPECT_EQ(run({"a.mp3"}), (result{"File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info +
                                          "Artist : two\nlines\nTitle  : cr\r eof\x1a hi\xff\n\n",
                                      "", 0}));
}

TEST_F(program, command_line_words_are_split_and_their_patterns_expanded) {
    if (on_windows()) GTEST_SKIP() << "the line is one for a POSIX shell; Windows' own: the windows_ cases";
    for (const char* name : {"a.mp3", "b.mp3", "c d.mp3", "Z.mp3", "[x.mp3", ".hidden.mp3", "dir/x.mp3",
                             "dir/.y.mp3", "dir/sub/z.mp3"})
        write(name, one_second + no_tag);
    write_text("list", "[ab].mp3\n");
    const auto entry = [](const std::string& name) {
        return "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n";
    };
    // Sorted byte by byte: capitals first. A "[" without its "]" is itself.
    EXPECT_EQ(run_line(" *.mp3\t'c d.mp3'  \"*.mp3\" d?r/*.mp3 */sub/*.mp3 [ab].mp3 @list no*.such "
                       "[!ab].mp3 [a-b].mp3 [x.mp3"),
              (result{entry("Z.mp3") + entry("[x.mp3") + entry("a.mp3") + entry("b.mp3") + entry("c d.mp3") +
                          entry("c d.mp3") + entry("dir/x.mp3") + entry("dir/sub/z.mp3") + entry("a.mp3") +
                          entry("b.mp3") + entry("a.mp3") + entry("b.mp3") + entry("Z.mp3") + entry("a.mp3") +
                          entry("b.mp3") + entry("[x.mp3") + "Total  : 16 files 256K 0:16s\n",
                      "tunepeek: unable to open input file: *.mp3\n"
                      "tunepeek: unable to open input file: no*.such\n",
                      0}));
}

// The same on a command line: where the shell makes the words (POSIX) it
// follows these rules too.
TEST_F(program, quotes_on_the_command_line_hold_only_what_they_enclose) {
    if (on_windows()) GTEST_SKIP() << "the line is one for a POSIX shell; Windows' own: the windows_ cases";
    for (const char* name : {"My Music/a.mp3", "My Music/b.mp3", "[ab].mp3", "a.mp3"})
        write(name, one_second + no_tag);
    write_text("my list.txt", "a.mp3\n");
    const auto entry = [](const std::string& name) { return "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n"; };
    EXPECT_EQ(run_line("\"My Music\"/*.mp3 \"[ab]\"* @\"my list.txt\" \"*\".mp3"),
              (result{entry("My Music/a.mp3") + entry("My Music/b.mp3") + entry("[ab].mp3") + entry("a.mp3") +
                          "Total  : 4 files 64K 0:04s\n",
                      "tunepeek: unable to open input file: *.mp3\n", 0}));
}

// The entries of the files named, each a second of silence without a tag,
// in order, and their totals where there are several (exact for up to 23).
std::string listing_of(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n";
    const auto count = std::to_string(names.size());
    if (names.size() > 1)
        text += "Total  : " + count + " files " + std::to_string(16 * names.size()) + "K 0:" +
                (names.size() < 10 ? "0" : "") + count + "s\n";
    return text;
}

// The console shows characters whatever its code page ("chcp"): valid
// UTF-8 as what it is, other bytes as the user's ANSI code page has them
// (Windows-1252 here, 1251 for Cyrillic), which is what Windows taggers
// wrote; controls masked after decoding. A pipe still gets the bytes.
TEST_F(program, windows_the_console_shows_characters_whatever_its_code_page) {
    if (!on_windows()) GTEST_SKIP() << "the Windows console";
    // Latin-1 "Björk" and "Sigur Rós"; "›" in Windows-1252, CSI in ISO 8859-1; CSI in UTF-8.
    write("Été.mp3", one_second + id3v1_tag({"Bj\xf6rk \x9b[2J", "Sigur R\xf3s \xc2\x9b[2J", "", "", "", 0, 255}));
    const auto listing = [](const std::string& title, const std::string& artist) {
        return "File   : Été.mp3 (16K, 0:01s)\n" + mpeg1_info + "Artist : " + artist + "\nTitle  : " + title +
               "\n\n";
    };
    EXPECT_EQ(run({"Été.mp3"}), (result{listing("Bj\xf6rk \x9b[2J", "Sigur R\xf3s \xc2\x9b[2J"), "", 0}));
    for (const char* code_page : {"437", "850", "65001"}) {
        auto how = launcher::on_terminals();
        how.environment = {{"TUNEPEEK_CONSOLE_CODE_PAGE", code_page}};
        EXPECT_EQ(run({"Été.mp3", "Ünknown.mp3"}, how),
                  (result{listing("Björk ›[2J", "Sigur Rós ?[2J") + "tunepeek: unable to open input file: Ünknown.mp3\n",
                          "", 0}))
            << "code page " << code_page;
    }
}

// A Russian user's settings, for a run with `how`: Wine takes the user's
// locale from the POSIX one, which must exist to give the terminal UTF-8,
// so it is made here. False where it cannot be (no localedef or no ru_RU
// source: Debian's locales).
bool as_a_russian_user(const fs::path& folder, launcher::options& how) {
    const auto locales = folder / "locales";
    fs::create_directory(locales);
    const std::string make = "localedef -i ru_RU -f UTF-8 '" + (locales / "ru_RU.UTF-8").string() + "' 2>/dev/null";
    if (std::system(make.c_str()) != 0) return false;
    how.environment.push_back({"LC_ALL", "ru_RU.UTF-8"});
    how.environment.push_back({"LOCPATH", locales.string()});
    return true;
}

TEST_F(program, windows_the_console_shows_a_russian_users_tags_as_windows_1251) {
    if (!on_windows()) GTEST_SKIP() << "the Windows console";
    // "Привет" in Windows-1251.
    write("Привет.mp3", one_second + id3v1_tag({"\xcf\xf0\xe8\xe2\xe5\xf2", "", "", "", "", 0, 255}));
    auto how = launcher::on_terminals();
    if (!as_a_russian_user(folder, how)) GTEST_SKIP() << "no ru_RU locale can be made (Debian: locales)";
    how.environment.push_back({"TUNEPEEK_CONSOLE_CODE_PAGE", ""});
    for (const char* code_page : {"866", "65001"}) {
        how.environment.back().second = code_page;
        EXPECT_EQ(run({"Привет.mp3"}, how),
                  (result{"File   : Привет.mp3 (16K, 0:01s)\n" + mpeg1_info + "Title  : Привет\n\n", "", 0}))
            << "code page " << code_page;
    }
}

// The system's words for a failed write, in the user's language, reach the
// console as characters at its OEM code page.
TEST_F(program, windows_a_system_error_text_shows_on_the_console) {
    if (!on_windows()) GTEST_SKIP() << "the Windows console";
    write("a.mp3", one_second + no_tag);
    const struct full_disk {
        int fd = ::open("/dev/full", O_WRONLY);
        ~full_disk() {
            if (fd >= 0) ::close(fd);
        }
    } full;
    ASSERT_GE(full.fd, 0);
    auto how = launcher::out_to(full.fd);
    how.terminals = true;
    how.environment = {{"TUNEPEEK_CONSOLE_CODE_PAGE", "866"}};
    if (!as_a_russian_user(folder, how)) GTEST_SKIP() << "no ru_RU locale can be made (Debian: locales)";
    EXPECT_EQ(run({"a.mp3"}, how), (result{"", "tunepeek: write error on standard output: Диск полностью заполнен\n", 1}));
}

// The folder as Windows names it under Wine, whose drive Z: is the POSIX root.
std::string windows_path(const fs::path& folder) {
    std::string path = "Z:" + folder.string();
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The words of the Windows command line are the C runtime's: double quotes
// group, a backslash is itself but before a double quote, an apostrophe is
// an ordinary character; the C runtime leaves no trace of quotes, so a
// quoted "@" word reads a response file. "*" and "?" are wildcards, quoted
// or not, there and in response files; "[" is a character of names.
TEST_F(program, windows_words_quotes_cases_and_devices) {
    if (!on_windows()) GTEST_SKIP() << "on POSIX the shell makes the words, and names keep their case";
    write("Song.MP3", one_second + no_tag);
    write("Song.mp3x", one_second + no_tag);  // its short name ends in .MP3
    write("it's.mp3", one_second + no_tag);
    write("[a].mp3", one_second + no_tag);
    write_text("list", "Song.MP3\r\n");        // as Windows programs write lines
    // A response file's quotes, single ones among them; its patterns.
    write_text("my list", "\"it's.mp3\" '[*' \"?ong.*\" [ab].mp3\r\n");
    // Names are found regardless of case, and so are patterns matched; a
    // device is no file; an open quote runs to the end.
    EXPECT_EQ(run_line("*.MP3 \"s*.mp3\" s[n-p]NG.mp? [a].mp3 @list \"@list\" \"@my list\" it's.mp3 NUL 'a b' \"x  y"),
              (result{listing_of({"Song.MP3", "[a].mp3", "it's.mp3", "Song.MP3", "[a].mp3", "Song.MP3", "Song.MP3",
                                  "it's.mp3", "[a].mp3", "Song.MP3", "Song.mp3x", "it's.mp3"}),
                      "tunepeek: unable to open input file: s[n-p]NG.mp?\n"
                      "tunepeek: unable to open input file: [ab].mp3\n"
                      "tunepeek: unable to open input file: NUL\n"
                      "tunepeek: unable to open input file: 'a\n"
                      "tunepeek: unable to open input file: b'\n"
                      "tunepeek: unable to open input file: x  y\n",
                      0}));
}

// What a Windows user types or drops, as the line that each launcher hands
// over. cmd passes what was typed, character for character. PowerShell takes
// its own quotes off and puts double quotes around a word with a blank, and
// nothing else for these words: PowerShell 5 and 7 hand over the same lines
// (they differ for a word with a double quote, which no name holds, or one
// that ends in a backslash, which names a folder). Explorer, for files
// dropped on the program, gives each one's full path, in double quotes
// where it holds a blank.
TEST_F(program, windows_lines_of_cmd_powershell_and_explorer) {
    if (!on_windows()) GTEST_SKIP() << "Windows launchers' command lines";
    for (const char* name : {"My Music/a.mp3", "My Music/b.mp3", "Don't.mp3", "Don't Stop.mp3", "My Song.mp3",
                             "plain.mp3", "Live[2001].mp3", "Live2.mp3"})
        write(name, one_second + no_tag);
    const std::string at = windows_path(folder) + "\\";
    const struct {
        const char* typed;
        std::string line;
        std::vector<std::string> listed;
        std::string unopened = {};  // the name that an "unable to open" gives, if any
    } cases[] = {
        {"cmd, PowerShell 5 and 7: tunepeek \"<folder>\\My Music\\*.mp3\" (PowerShell: or in '')",
         "\"" + at + "My Music\\*.mp3\"", {at + "My Music\\a.mp3", at + "My Music\\b.mp3"}},
        {"cmd, PowerShell 5 and 7: tunepeek \"My Music\\*.mp3\"", "\"My Music\\*.mp3\"",
         {"My Music\\a.mp3", "My Music\\b.mp3"}},
        {"cmd: tunepeek Don't.mp3", "Don't.mp3", {"Don't.mp3"}},
        {"PowerShell 5 and 7: tunepeek \"Don't.mp3\" 'plain.mp3'", "Don't.mp3 plain.mp3", {"Don't.mp3", "plain.mp3"}},
        {"cmd, PowerShell 5 and 7: tunepeek \"Don't Stop.mp3\" plain.mp3", "\"Don't Stop.mp3\" plain.mp3",
         {"Don't Stop.mp3", "plain.mp3"}},
        {"Explorer: My Song.mp3, Don't.mp3 and plain.mp3 dropped on tunepeek.exe",
         "\"" + at + "My Song.mp3\" " + at + "Don't.mp3 " + at + "plain.mp3",
         {at + "My Song.mp3", at + "Don't.mp3", at + "plain.mp3"}},
        // Beside Live2.mp3, which a "[2001]" set would match.
        {"cmd, PowerShell 5 and 7: tunepeek Live[2001].mp3", "Live[2001].mp3", {"Live[2001].mp3"}},
        {"cmd, PowerShell 5 and 7: tunepeek Live[*", "Live[*", {"Live[2001].mp3"}},
        {"Explorer: Live[2001].mp3 dropped on tunepeek.exe", at + "Live[2001].mp3", {at + "Live[2001].mp3"}},
        // A folder, no file either way; PowerShell 5 does not double the backslash before its closing quote.
        {"PowerShell 5: tunepeek 'My Music\\'", "\"My Music\\\"", {}, "My Music\""},
        {"PowerShell 7: tunepeek 'My Music\\'", "\"My Music\\\\\"", {}, "My Music\\"},
    };
    for (const auto& c : cases) {
        const std::string unopened = c.unopened.empty() ? "" : "tunepeek: unable to open input file: " + c.unopened + "\n";
        EXPECT_EQ(run_line(c.line), (result{listing_of(c.listed), unopened, 0})) << c.typed;
    }
}

TEST_F(program, names_in_every_script_are_opened_found_and_printed_as_they_are) {
    // Full-width quote and backslash, which a best-fit conversion to a code
    // page would make '"' and "\\"; a character beyond 16 bits.
    const std::string russian = "Привет.mp3", greek = "Γειά σου.mp3", japanese = "音楽.mp3", french = "Été.mp3",
                      wide = "全角＂＼\U0001F3B5.mp3";
    for (const auto& name : {russian, greek, japanese, french, wide}) write(name, one_second + no_tag);
    // By name, and by patterns (sorted byte by byte: Latin, Greek, Cyrillic, CJK).
    EXPECT_EQ(run_line(russian + " \"" + greek + "\" " + wide + " *楽.mp3 ?*.mp3"),
              (result{listing_of({russian, greek, wide, japanese, french, greek, russian, wide, japanese}), "", 0}));
}

TEST_F(program, windows_letters_of_every_script_match_regardless_of_case) {
    if (!on_windows()) GTEST_SKIP() << "on POSIX names keep their case";
    for (const char* name : {"Été.mp3", "Привет.mp3", "σου.mp3", "other.mp3"})
        write(name, one_second + no_tag);
    const auto entry = [](const std::string& name) {
        return "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n";
    };
    // "?" takes one letter, one UTF-16 unit, as Windows' own matching: "É"
    // is two bytes, one unit; four "?" find nothing.
    EXPECT_EQ(run_line("é*.mp3 *Т.MP3 ΣΟΥ.* ?t?.mp3 ????.mp3"),
              (result{entry("Été.mp3") + entry("Привет.mp3") + entry("σου.mp3") + entry("Été.mp3") +
                          "Total  : 4 files 64K 0:04s\n",
                      "tunepeek: unable to open input file: ????.mp3\n",
                      0}));
}

TEST_F(program, windows_the_console_is_a_terminal_shown_in_order_and_masked) {
    if (!on_windows()) GTEST_SKIP() << "on POSIX: control_bytes_in_names_are_masked_only_on_a_terminal";
    write("a.mp3", one_second + id3v1_tag({"cr\r esc\x1b[2J", "", "", "", "", 0, 255}));
    const std::string entry = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "Title  : cr? esc?[2J\n\n";
    // Both streams share the one console: each file's lines come before the next diagnostic.
    EXPECT_EQ(run({"a.mp3", "no\x1bpe", "a.mp3"}, launcher::on_terminals()),
              (result{entry + "tunepeek: unable to open input file: no?pe\n" + entry + "Total  : 2 files 32K 0:02s\n",
                      "", 0}));
}

TEST_F(program, windows_patterns_expand_after_the_long_and_device_prefixes) {
    if (!on_windows()) GTEST_SKIP() << "Windows' own path prefixes";
    write("a.mp3", one_second + no_tag);
    write("b.mp3", one_second + no_tag);
    const std::string long_form = "\\\\?\\" + windows_path(folder), device_form = "\\\\.\\" + windows_path(folder);
    const auto entry = [](const std::string& name) {
        return "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n";
    };
    // The "?" of "\\?\" is no pattern; names follow as written, in either form.
    EXPECT_EQ(run_line(long_form + "\\*.mp3 " + device_form + "\\?.mp3 " + long_form + "\\a.mp3"),
              (result{entry(long_form + "\\a.mp3") + entry(long_form + "\\b.mp3") + entry(device_form + "\\a.mp3") +
                          entry(device_form + "\\b.mp3") + entry(long_form + "\\a.mp3") +
                          "Total  : 5 files 80K 0:05s\n",
                      "", 0}));
}

TEST_F(program, windows_devices_are_refused_unopened) {
    if (!on_windows()) GTEST_SKIP() << "Windows' device names";
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || *prefix == '\0') GTEST_SKIP() << "the device is made in the Wine prefix given by WINEPREFIX";
    // COM9 leads to a FIFO with a writer waiting for its reader: opened, it
    // would release the writer, and the writer's data would be lost.
    const auto fifo = folder / "serial";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto device = fs::path(prefix) / "dosdevices" / "com9";
    fs::remove(device);
    fs::create_symlink(fifo, device);
    const pid_t writer = ::fork();
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        ::_exit(fd >= 0 && ::write(fd, "data", 4) == 4 ? 0 : 1);
    }
    write("a.mp3", one_second + no_tag);
    const auto got = run_line("COM9 \\\\.\\COM9 @COM9 com9 a.mp3");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // for a writer released late
    const bool still_waiting = ::waitpid(writer, nullptr, WNOHANG) == 0;
    fs::remove(device);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
    ::waitpid(writer, nullptr, 0);
    ::close(reader);
    EXPECT_TRUE(still_waiting) << "the device was opened";
    EXPECT_EQ(got, (result{"File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n",
                           "tunepeek: unable to open input file: COM9\n"
                           "tunepeek: unable to open input file: \\\\.\\COM9\n"
                           "tunepeek: unable to open input file: @COM9\n"
                           "tunepeek: unable to open input file: com9\n",
                           0}));
}

// UTF-8 text as UTF-16 of the byte order asked, behind its mark, as
// PowerShell 5 and Notepad write it.
std::string utf16_list(std::string_view utf8, bool big_endian) {
    std::string bytes = big_endian ? "\xfe\xff" : "\xff\xfe";
    const auto put = [&](unsigned unit) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        unsigned code_point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) code_point = code_point << 6 | (utf8[i + k] & 0x3F);
        i += length;
        if (code_point >= 0x10000) {
            put(0xD800 + ((code_point - 0x10000) >> 10));
            put(0xDC00 + ((code_point - 0x10000) & 0x3FF));
        } else {
            put(code_point);
        }
    }
    return bytes;
}

std::string crlf(std::string_view text) {
    std::string lines;
    for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return lines;
}

// The same names, quoted as a list needs them, in every encoding a list is
// written in: the same listing.
TEST_F(program, lists_in_every_encoding_give_the_same_listing) {
    std::vector<std::string> names = {"Été.mp3", "a b.mp3", "Don't.mp3", "音楽.mp3", "🎵.mp3"};
    std::string lines = "Été.mp3\n\"a b.mp3\"\n\"Don't.mp3\"\n音楽.mp3\n🎵.mp3\n";
    if (!on_windows()) {  // no Windows name holds a double quote
        names.push_back("say \"hi\".mp3");
        lines += "'say \"hi\".mp3'\n";
    }
    std::string listing;
    for (const auto& name : names) {
        write(name, one_second + no_tag);
        listing += "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n";
    }
    listing += "Total  : " + std::to_string(names.size()) + " files " + std::to_string(16 * names.size()) + "K 0:0" +
               std::to_string(names.size()) + "s\n";
    struct encoded {
        const char* what;
        std::string list;
    };
    std::vector<encoded> lists = {
        {"UTF-8, as ls and find write it", lines},
        {"UTF-8 with a mark, as Notepad writes it", "\xef\xbb\xbf" + crlf(lines)},
        {"UTF-16 with a mark, as PowerShell 5 writes it", utf16_list(crlf(lines), false)},
        {"UTF-16 big-endian with a mark", utf16_list(lines, true)},
    };
    if (on_windows()) lists.push_back({"ended by Ctrl-Z, as COPY CON writes it", crlf(lines) + "\x1a" "after.mp3\r\n"});
    for (const auto& [what, list] : lists) {
        SCOPED_TRACE(what);
        write_text("names.list", list);
        EXPECT_EQ(run({"@names.list"}), (result{listing, "", 0}));
    }
}

// What is made of a list that is no list, or ends early.
TEST_F(program, lists_that_are_no_list_or_end_early_are_reported_once) {
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) write(name, one_second + no_tag);
    write("song.mp3", id3v2_title_tag("Hi", 100) + one_second + id3v1_tag({"Hi", "", "", "", "", 0, 255}));
    const auto entry = [](const std::string& name) { return "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n"; };
    const std::string c = entry("c.mp3");
    const std::string past_first_piece = "a.mp3\n" + std::string(70000, ' ');
    const struct {
        const char* what;
        std::string list;  // x.list
        std::string out, err;
        const char* word = "@x.list";
    } cases[] = {
        {"a recording named as a list", "", c, "tunepeek: zero byte in response file: @song.mp3\n", "@song.mp3"},
        {"a zero byte in the first piece: no word used", std::string("a.mp3\nb.mp3\n\0", 13), c,
         "tunepeek: zero byte in response file: @x.list\n"},
        {"a zero byte later: the words before it used, the one it cuts not",
         past_first_piece + std::string("b.mp3 c.mp\0 rest", 16),
         entry("a.mp3") + entry("b.mp3") + c + "Total  : 3 files 48K 0:03s\n",
         "tunepeek: zero byte in response file: @x.list\n"},
        {"a quote without its partner past the first piece is a byte of its word", past_first_piece + "b.mp3 \"c.mp3",
         entry("a.mp3") + entry("b.mp3") + c + "Total  : 3 files 48K 0:03s\n",
         "tunepeek: unable to open input file: \"c.mp3\n"},
        {"a UTF-16 list without its mark", utf16_list("a.mp3\r\n", false).substr(2), c,
         "tunepeek: zero byte in response file: @x.list\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        write_text("x.list", test.list);
        EXPECT_EQ(run({test.word, "c.mp3"}), (result{test.out, test.err, 0}));
    }
}

// Lists as people's tools write them, one bare name a line: ls and find
// (LF), dir /b /s and Get-ChildItem -Name (CR LF). A line that names an
// entry whole is that name, blanks and apostrophes included; other lines
// are words, their quotes paired within the line, so that an apostrophe
// swallows no line after it.
TEST_F(program, bare_lists_of_ls_find_and_dir_list_every_name) {
    const std::vector<std::string> names = {"a.mp3",        "Don't Stop.mp3",  "Rock'n'Roll.mp3", "Some Artist/01 Song.mp3",
                                            "Some Artist/02 It's \"Live\".mp3", "b.mp3"};
    std::string listing, lf, crlf_lines;
    int count = 0;
    for (auto name : names) {
        if (on_windows() && name.find('"') != std::string::npos) name = "Some Artist/02 It's Live.mp3";
        write(name, one_second + no_tag);
        std::string written = name;
        if (on_windows())
            for (char& c : written)
                if (c == '/') c = '\\';
        listing += "File   : " + written + " (16K, 0:01s)\n" + mpeg1_info + "\n";
        lf += written + "\n";
        crlf_lines += written + "\r\n";
        ++count;
    }
    listing += "Total  : " + std::to_string(count) + " files " + std::to_string(16 * count) + "K 0:0" +
               std::to_string(count) + "s\n";
    for (const auto& [what, list] : {std::pair{"ls, find: LF", lf}, {"dir /b /s: CR LF", crlf_lines}}) {
        SCOPED_TRACE(what);
        write_text("bare.list", list);
        EXPECT_EQ(run({"@bare.list"}), (result{listing, "", 0}));
    }
    // A line that names nothing is taken apart: its apostrophe is a byte of its word.
    write_text("gone.list", "a.mp3\nGone Don't.mp3\nb.mp3 'x y'\n");
    const std::string entry_a = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    const std::string entry_b = "File   : b.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    EXPECT_EQ(run({"@gone.list"}), (result{entry_a + entry_b + "Total  : 2 files 32K 0:02s\n",
                                           "tunepeek: unable to open input file: Gone\n"
                                           "tunepeek: unable to open input file: Don't.mp3\n"
                                           "tunepeek: unable to open input file: x y\n",
                                           0}));
    // A line of plain names that names nothing, looked up only by the open
    // of its file, is taken apart the same way.
    // A line of many names, longer than any name can be, too.
    std::string many, entries;
    for (int i = 0; i < 40; ++i) {
        many += i % 2 ? " b.mp3 " : "a.mp3    ";
        entries += i % 2 ? entry_b : entry_a;
    }
    write_text("plain.list", "a.mp3 b.mp3\nGone Away.mp3\n\tb.mp3  a.mp3\n" + many + "\n");
    EXPECT_EQ(run({"@plain.list"}), (result{entry_a + entry_b + entry_b + entry_a + entries + "Total  : 44 files 705K 0:44s\n",
                                            "tunepeek: unable to open input file: Gone\n"
                                            "tunepeek: unable to open input file: Away.mp3\n",
                                            0}));
    // A line taken whole is a name: neither a pattern (but on Windows, where
    // no name holds a wildcard, quoted or not) nor a response file.
    write_text("@in list", "a.mp3\n");
    std::string pattern_line, pattern_entry;
    if (!on_windows()) {
        write("* x.mp3", one_second + no_tag);
        pattern_line = "* x.mp3\n";
        pattern_entry = "File   : * x.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    }
    write_text("whole.list", pattern_line + "@in list\n");
    EXPECT_EQ(run({"@whole.list"}), (result{pattern_entry, "tunepeek: file too short to be an MP3: @in list\n", 0}));
}

// Ctrl-Z ends a text file on Windows (and MS-DOS); elsewhere it is a byte
// that a name may hold.
TEST_F(program, ctrl_z_ends_a_list_only_where_text_files_end_there) {
    write("a.mp3", one_second + no_tag);
    write_text("z.list", "a.mp3\r\nb.mp3\x1a\r\nc.mp3\r\n");
    const std::string a = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    if (on_windows()) {
        EXPECT_EQ(run({"@z.list"}),
                  (result{a, "tunepeek: unable to open input file: b.mp3\n", 0}));
    } else {
        EXPECT_EQ(run({"@z.list"}),
                  (result{a, "tunepeek: unable to open input file: b.mp3\x1a\n"
                             "tunepeek: unable to open input file: c.mp3\n", 0}));
    }
}

// A list from cmd's "dir /b >" holds its names in the console's OEM code
// page (437 here), one from Notepad's "ANSI" or PowerShell 5's Set-Content
// in the ANSI code page (Windows-1252 here): on Windows both list Été.mp3,
// names and patterns alike (a word that names nothing in the OEM code page
// is read in the ANSI one); elsewhere they are bytes.
TEST_F(program, an_unmarked_list_that_is_no_utf8_is_read_in_the_oem_or_ansi_code_page_on_windows) {
    write("Été.mp3", one_second + no_tag);
    write("Été à Paris.mp3", one_second + no_tag);
    // É, é, à: 0x90, 0x82, 0x85 in code page 437; 0xC9, 0xE9, 0xE0 in Windows-1252.
    const struct {
        const char* what;
        std::string ete, paris;
    } lists[] = {{"OEM", "\x90t\x82", "\x90t\x82 \x85 Paris"}, {"ANSI", "\xc9t\xe9", "\xc9t\xe9 \xe0 Paris"}};
    const std::string ete = "File   : Été.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    const std::string paris = "File   : Été à Paris.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n";
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        write_text("dir.list", list.ete + ".mp3\r\n\"" + list.ete + "\".mp3\r\n" + list.ete + "*.mp3\r\n" + list.paris +
                                   ".mp3\r\n");
        if (on_windows()) {
            // Wine takes the user's locale from the POSIX one: C.UTF-8 is en-US.
            launcher::options how;
            how.environment = {{"LC_ALL", "C.UTF-8"}};
            EXPECT_EQ(run({"@dir.list"}, how),
                      (result{ete + ete + paris + ete + paris + "Total  : 5 files 80K 0:05s\n", "", 0}));
        } else {
            const std::string missing = "tunepeek: unable to open input file: ";
            EXPECT_EQ(run({"@dir.list"}), (result{"", missing + list.ete + ".mp3\n" + missing + list.ete + ".mp3\n" +
                                                          missing + list.ete + "*.mp3\n" + missing + list.ete + "\n" +
                                                          missing + list.paris.substr(list.ete.size() + 1, 1) + "\n" +
                                                          missing + "Paris.mp3\n",
                                                      0}));
        }
    }
}

// A surrogate that pairs with nothing, which an NTFS name may hold, reaches
// the program in its WTF-8 form: on POSIX a name of those bytes.
TEST_F(program, a_lone_surrogate_in_a_utf16_list_is_its_wtf8_form) {
    if (on_windows()) GTEST_SKIP() << "Wine makes no name with a lone surrogate";
    const std::string name = "\xed\xa0\xbc.mp3";
    write(name, one_second + no_tag);
    write_text("u.list", std::string("\xff\xfe\x3c\xd8.\0m\0p\0" "3\0\n\0", 14));
    EXPECT_EQ(run({"@u.list"}), (result{"File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n", "", 0}));
}

// A UTF-16 list cut at an odd byte: every word used as it is, the last
// too, and the stray byte told once, after them.
TEST_F(program, a_utf16_list_that_ends_in_half_a_character_is_used_and_told) {
    write("a.mp3", one_second + no_tag);
    write("Été.mp3", one_second + no_tag);
    const std::string entries = "File   : a.mp3 (16K, 0:01s)\n" + mpeg1_info + "\n" + "File   : Été.mp3 (16K, 0:01s)\n" +
                                mpeg1_info + "\n" + "Total  : 2 files 32K 0:02s\n";
    for (const bool big_endian : {false, true}) {
        write_text("cut.list", utf16_list("a.mp3\r\nÉté.mp3", big_endian) + "\x20");
        EXPECT_EQ(run({"@cut.list"}),
                  (result{entries, "tunepeek: UTF-16 response file ends in half a character: @cut.list\n", 0}))
            << (big_endian ? "big-endian" : "little-endian");
    }
}

// A surrogate that pairs with nothing (an NTFS name may hold one; here it
// comes from a UTF-16 list) is one '?' on the console, not three letters
// of the ANSI code page.
TEST_F(program, windows_the_console_shows_a_lone_surrogate_as_a_question_mark) {
    if (!on_windows()) GTEST_SKIP() << "the Windows console";
    write_text("u.list", std::string("\xff\xfe" "a\0\x3c\xd8" "b\0.\0m\0p\0" "3\0", 16));
    // Under Wine both streams reach the one console: the diagnostic is in `out`.
    EXPECT_EQ(run({"@u.list"}, launcher::on_terminals()), (result{"tunepeek: unable to open input file: a?b.mp3\n", "", 0}));
}

// The manual's commands in the example that follows the line `intro`, roff escapes undone.
std::vector<std::string> manual_commands(const std::string& intro) {
    std::ifstream manual(MANUAL_FILE);
    std::string text;
    while (std::getline(manual, text) && text != intro)
        ;
    while (std::getline(manual, text) && text != ".EX")
        ;
    std::vector<std::string> commands;
    while (std::getline(manual, text) && text != ".EE") {
        for (const auto& [escape, plain] : {std::pair{"\\-", "-"}, {"\\(aq", "'"}, {"\\(ha", "^"}, {"\\e", "\\"}})
            for (auto at = text.find(escape); at != std::string::npos; at = text.find(escape, at + 1))
                text.replace(at, std::strlen(escape), plain);
        commands.push_back(text);
    }
    return commands;
}

// Runs `commands` with sh in `folder`, which is also $HOME, with the
// program on the PATH and a UTF-8 locale: its standard output.
std::string run_shell(const fs::path& folder, const std::vector<std::string>& commands) {
    // A script that runs the program under test, which may be a command of
    // several words (under qemu-user).
    fs::create_directories(folder / "bin");
    const auto program = folder / "bin" / "tunepeek";
    std::ofstream(program) << "#!/bin/sh\nexec" << launcher::shell_words(launcher::program_under_test().command)
                           << " \"$@\"\n";
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream script(folder / "recipe.sh");
    for (const auto& command : commands) script << command << "\n";
    script.close();
    // Appended, not "'" + folder + "'": GCC 12 takes that for an overlapping copy (-Wrestrict).
    std::string quoted = "'";
    quoted += folder.string();
    quoted += "'";
    std::string out;
    FILE* const shell = ::popen(("cd " + quoted + " && HOME=" + quoted + " PATH=" + quoted + "/bin:\"$PATH\" LC_ALL=C.UTF-8 sh recipe.sh").c_str(), "r");
    EXPECT_NE(shell, nullptr);
    if (shell == nullptr) return out;
    for (int c; (c = std::fgetc(shell)) != EOF;) out += static_cast<char>(c);
    EXPECT_EQ(::pclose(shell), 0) << commands.front();
    return out;
}

std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The manual's command that picks the names left unlisted out of the
// diagnostics, run on a listing where listed files have diagnostics too.
TEST_F(program, the_manuals_command_names_the_files_that_were_not_listed) {
    if (on_windows()) GTEST_SKIP() << "the command is one for a POSIX shell";
    const auto command = manual_commands("The names that were not listed, one a line (nothing when every file was");
    ASSERT_FALSE(command.empty()) << "no command in the manual";

    write("listed.mp3", one_second + no_tag);
    write("id3v2.mp3", id3v2_title_tag("Hi", 100) + one_second + no_tag);  // listed, with a note
    write("short", filled(100, 0));
    write("silence", filled(1000, 0));
    write("noise after: a tag", id3v2_title_tag("Hi", 100) + filled(1000, 0));
    write_text("zero.list", std::string("listed.mp3\n\0", 12));
    write_text("open.list", "listed.mp3 \"open\n");
    const auto listing = run({"-v", "listed.mp3", "id3v2.mp3", "short", "missing: a name", "silence",
                              "noise after: a tag", "@zero.list", "@open.list"});
    ASSERT_NE(listing.err.find("tunepeek: ID3 tag V2.X is not supported: id3v2.mp3\n"), std::string::npos) << listing.err;
    // A read error, as a damaged disk gives it (the fault suite makes one),
    // and a list replaced while it was read (the argument words' tests).
    write_text("mp3.problems", listing.err + "tunepeek: error whilst attempting to read file: damaged: a name\n" +
                                   "tunepeek: response file replaced while it was read: @moved: a list\n");
    EXPECT_EQ(run_shell(folder, command), "short\nmissing: a name\nsilence\nnoise after: a tag\n@zero.list\n\"open\n"
                                          "damaged: a name\n@moved: a list\n")
        << listing.err;
}

// The manual's recipes on a tree of names with blanks, both quotes, letters
// beyond ASCII in UTF-8 and in Latin-1, capitals in the extension, a
// Latin-1 tag and files of every kind of entry.
TEST_F(program, the_manuals_recipes_work_on_names_of_every_kind) {
    if (on_windows()) GTEST_SKIP() << "the recipes are for a POSIX shell";
    const bytes mono = silent_frames(mpeg2_mono, 1);
    const std::string music = folder.string() + "/Music/";
    const std::string dont = "Don't Stop.mp3", hi = "say \"hi\".mp3", ete = "Été à Paris.MP3",
                      cafe = "sub dir/caf\xe9 mono.mp3", noise = "not audio.mp3", live = "Live 1977.MP2";
    write("Music/" + dont, mono + id3v1_tag({"Go", "Band", "", "", "", 0, 17}));
    write("Music/" + live, silent_frames({3, 2, 8, 128, 1, 48000, 0}, 1) + id3v1_tag({"Live", "", "", "", "", 0, 255}));
    write("Music/" + hi, one_second + no_tag);
    write("Music/" + ete, one_second + id3v1_tag({"Hej", "Bj\xf6rk", "", "", "", 0, 13}));
    write("Music/" + cafe, id3v2_title_tag("x", 10) + mono + no_tag);
    write("Music/" + noise, filled(1000, 0));
    write("Music/notes.txt", one_second + no_tag);

    const auto list_recipe = manual_commands("and name the response file.");
    ASSERT_EQ(list_recipe.size(), 3u);
    EXPECT_EQ(run_shell(folder, list_recipe), "");
    const auto read = [&](const char* name) {
        std::ifstream file(folder / name, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(file), {}};
    };
    const std::string report = read("mp3.report"), problems = read("mp3.problems");
    // Each name listed once, found whatever the case of its extension.
    std::map<std::string, std::string> file_lines;
    for (const auto& line : sorted_lines(report)) {
        if (!line.starts_with("File   : ")) continue;
        for (const auto& name : {dont, hi, ete, cafe, live})
            if (line.starts_with("File   : " + music + name + " (")) file_lines[name] = line;
    }
    ASSERT_EQ(file_lines.size(), 5u) << report << problems;
    EXPECT_EQ(sorted_lines(problems),
              sorted_lines("tunepeek: ID3 tag V2.X is not supported: " + music + cafe + "\n" +
                           "tunepeek: no MP3 header found in the first 1000 bytes in: " + music + noise + "\n"));

    const auto lines = [&](std::initializer_list<std::string> names) {
        std::string text;
        for (const auto& name : names) text += file_lines[name] + "\n";
        return sorted_lines(text);
    };
    EXPECT_EQ(run_shell(folder, manual_commands("through a pipe.")), "");
    EXPECT_EQ(read("mp3.report"), report) << "through @/dev/stdin";
    EXPECT_EQ(read("mp3.problems"), problems) << "through @/dev/stdin";
    EXPECT_EQ(run_shell(folder, manual_commands("The names that were not listed, one a line (nothing when every file was")),
              music + noise + "\n");
    EXPECT_EQ(sorted_lines(run_shell(folder, manual_commands("line):"))), lines({dont, cafe})) << "the mono files";
    EXPECT_EQ(sorted_lines(run_shell(folder, manual_commands("The genres, most frequent first:"))),
              sorted_lines("      1 Pop\n      1 Rock\n"));
    EXPECT_EQ(sorted_lines(run_shell(folder, manual_commands("no empty line):"))), lines({hi, cafe})) << "no tag";
    EXPECT_TRUE(run_shell(folder, manual_commands("The totals line alone:")).starts_with("Total  : 5 files "));
    // The plain ways: one run here, of the MP3 files in the order find gives them.
    const auto plain_ways = manual_commands("folders' paths), each run with its own totals line:");
    ASSERT_EQ(plain_ways.size(), 2u);
    for (const auto& command : plain_ways) {
        SCOPED_TRACE(command);
        const auto listed = sorted_lines(run_shell(folder, {command}));
        for (const auto& name : {dont, hi, ete, cafe})
            EXPECT_NE(std::find(listed.begin(), listed.end(), file_lines[name]), listed.end()) << name;
        const auto starting = [&](const char* label) {
            return std::count_if(listed.begin(), listed.end(), [&](const std::string& line) { return line.starts_with(label); });
        };
        EXPECT_EQ(starting("File   : "), 4);
        EXPECT_EQ(starting("Total  : 4 files "), 1);
    }
}

// The manual's conversion of a report in a file: its tag lines that are no
// UTF-8 become UTF-8 from Windows-1252; file names, UTF-8 or not, and tag
// lines in UTF-8 stay as they are.
TEST_F(program, the_manuals_conversion_changes_only_the_tag_lines_that_are_no_utf8) {
    if (on_windows()) GTEST_SKIP() << "the commands are for a POSIX shell";
    const auto commands = manual_commands("their places:");
    ASSERT_FALSE(commands.empty()) << "no commands in the manual";
    const std::string utf8_name = "Björk/Homogenic/01 Intro.mp3", latin1_name = "Bj\xf6rk/caf\xe9.mp3";
    write(utf8_name, one_second + id3v1_tag({"J\xc3\xb3ga", "Bj\xf6rk", "\x80 \x81!", "1997", "Sigur R\xf3s", 0, 13}));
    write(latin1_name, one_second + id3v1_tag({"Caf\xe9", "", "", "", "", 0, 255}));
    const auto listing = run({utf8_name, latin1_name});
    write_text("mp3.report", listing.out);
    EXPECT_EQ(run_shell(folder, commands), "");
    std::ifstream converted(folder / "mp3.report.utf8", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(converted), {}),
              "File   : " + utf8_name + " (16K, 0:01s)\n" + mpeg1_info +
                  "Artist : Björk\nTitle  : Jóga\nAlbum  : € !\nYear   : 1997\nComment: Sigur Rós\nGenre  : Pop\n\n"
                  "File   : " + latin1_name + " (16K, 0:01s)\n" + mpeg1_info + "Title  : Café\n\n"
                  "Total  : 2 files 32K 0:02s\n");
}

// The README gives the manual's recipes, each line as the manual has it.
TEST(readme, gives_the_manuals_recipes) {
    std::ifstream readme(README_FILE);
    const std::string text{std::istreambuf_iterator<char>(readme), {}};
    for (const char* intro : {"and name the response file.", "through a pipe.",
                              "folders' paths), each run with its own totals line:",
                              "The names that were not listed, one a line (nothing when every file was", "line):",
                              "The genres, most frequent first:", "no empty line):"}) {
        const auto commands = manual_commands(intro);
        ASSERT_FALSE(commands.empty()) << intro;
        for (const auto& command : commands)
            EXPECT_NE(text.find("\n    " + command + "\n"), std::string::npos) << "not in the README: " << command;
    }
}

TEST(samples, are_what_the_generator_makes) {
    std::string made = (fs::temp_directory_path() / "tunepeek-samples-XXXXXX").string();
    ASSERT_NE(mkdtemp(made.data()), nullptr);
    ASSERT_EQ(std::system((std::string(MAKE_SAMPLES_BINARY) + " " + made).c_str()), 0);
    std::size_t compared = 0;
    for (const auto& entry : fs::directory_iterator(made)) {
        const auto shipped = fs::path(SAMPLES_DIR) / entry.path().filename();
        std::ifstream a(entry.path(), std::ios::binary), b(shipped, std::ios::binary);
        const std::string made_bytes{std::istreambuf_iterator<char>(a), {}};
        const std::string shipped_bytes{std::istreambuf_iterator<char>(b), {}};
        EXPECT_TRUE(made_bytes == shipped_bytes) << shipped;
        ++compared;
    }
    EXPECT_EQ(compared, 4u);
    fs::remove_all(made);
}

// The README opens with a listing of two samples: the command after "$ "
// and the report below it, up to the end of the block.
TEST(samples, give_the_readme_its_example_listing) {
    std::ifstream readme(README_FILE);
    std::string line, command, shown;
    while (std::getline(readme, line) && !line.starts_with("$ tunepeek ")) {}
    ASSERT_TRUE(line.starts_with("$ tunepeek ")) << "no example in the README";
    std::istringstream words(line.substr(std::string("$ tunepeek ").size()));
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    while (std::getline(readme, line) && line != "```") shown += line + "\n";
    EXPECT_EQ(launcher::run(fs::path(SAMPLES_DIR).parent_path(), args), (result{shown, "", 0}));
}

TEST(samples, are_listed_as_the_readme_shows) {
    const std::string expected =
        "File   : 8khz-id3v2-and-v1-tags.mp3 (8K, 0:04s)\n"
        "Info   : MPEG ver 2.5 layer 3, freq 8000Hz, KBit/s 16, Mono\n"
        "Artist : Low Rate\nTitle  : Hush\nAlbum  : Silence Sampler\nYear   : 2026\nTrack  : 4\n\n"
        "File   : joint-stereo-v1.1-tag.mp3 (31K, 0:02s)\n"
        "Info   : MPEG ver 1.0 layer 3, freq 44100Hz, KBit/s 128, Stereo\n"
        "Artist : The Zeros\nTitle  : Quiet Morning\nAlbum  : Silence Sampler\nYear   : 2026\n"
        "Comment: made by make_samples\nTrack  : 1\nGenre  : Electronic\n\n"
        "File   : layer2-no-tag.mp3 (31K, 0:02s)\n"
        "Info   : MPEG ver 1.0 layer 2, freq 48000Hz, KBit/s 128, Stereo\n\n"
        "File   : mono-v1.0-tag.mp3 (15K, 0:02s)\n"
        "Info   : MPEG ver 2.0 layer 3, freq 22050Hz, KBit/s 64, Mono\n"
        "Artist : Mute Button\nTitle  : Nothing At All\nYear   : 1999\n"
        "Comment: a comment of thirty bytes....\nGenre  : Other\n\n"
        "Total  : 4 files 87K 0:10s\n";
    EXPECT_EQ(launcher::run(SAMPLES_DIR, {"8khz-id3v2-and-v1-tags.mp3", "joint-stereo-v1.1-tag.mp3",
                                   "layer2-no-tag.mp3", "mono-v1.0-tag.mp3"}),
              (result{expected, "", 0}));
}

}  // namespace
