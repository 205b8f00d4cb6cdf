// The MS-DOS program run under DOSBox on files made here: standard output,
// standard error and exit status compared exactly, CR LF turned back.
//   TUNEPEEK_DOS_BUILD=<the DOS build folder> dos_tests
//
// DOSBox starts once for all cases: its shell cannot redirect standard
// error, so LAUNCH.EXE (tests/dos/launch.cpp) runs each case from a case
// file, with both streams in files and the exit status noted. C: is a
// folder made here; A: a FAT floppy image with hidden and system files and
// almost no room left. Names are 8.3, in capitals, as DOS shows them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "launcher.hpp"
#include "mp3_bytes.hpp"
#include "usage_text.hpp"

using namespace mp3_bytes;
namespace fs = std::filesystem;

namespace {

// How much memory the program finds: all there is; the least its header
// asks for, less this many bytes; the least and this many bytes more; the
// whole data segment and this many bytes beside it; or a heap of this many
// bytes.
struct memory {
    enum { all, least, above_least, beside, heap } kind = all;
    unsigned bytes = 0;
};
constexpr memory all_memory{};
constexpr memory least_memory{memory::least};
memory heap_of(unsigned bytes) { return {memory::heap, bytes}; }
memory above_least(unsigned bytes) { return {memory::above_least, bytes}; }
memory beside_data_segment(unsigned bytes) { return {memory::beside, bytes}; }

// The status of a run that DOS refused to start, with EXEC's error 8: not enough memory.
constexpr int refused_for_memory = -8;

struct dos_case {
    dos_case(std::string name_, std::string folder_, std::string tail_, launcher::result expected_,
             memory memory_ = all_memory, std::string out_file_ = {})
        : name(std::move(name_)),
          folder(std::move(folder_)),
          tail(std::move(tail_)),
          expected(std::move(expected_)),
          room(memory_),
          out_file(std::move(out_file_)) {}
    std::string name;    // at most 8 characters: the results' file names
    std::string folder;  // where it runs
    std::string tail;    // at most 126 characters, as DOS takes a command tail
    launcher::result expected;
    memory room;
    std::string out_file;  // standard output to this DOS file, not compared
};

std::ostream& operator<<(std::ostream& os, const dos_case& c) { return os << c.name << ": " << c.tail; }

const bytes one_second = silent_frames(mpeg1_layer3, 1);
const bytes no_tag = filled(128, 0);
const std::string mpeg1_info = "Info   : MPEG ver 1.0 layer 3, freq 44100Hz, KBit/s 128, Stereo\n";
using expected::usage;

std::string entry(const std::string& name) { return "File   : " + name + " (16K, 0:01s)\n" + mpeg1_info + "\n"; }
std::string cannot_open(const std::string& name) { return "tunepeek: unable to open input file: " + name + "\n"; }

// MANY.LST names GOOD.MP3 this often; FOUR holds as many songs.
constexpr int many_names = 400;
// LOTS holds this many empty files: their diagnostics are more than the heap holds.
constexpr int too_many_names = 2000;

// SELVES.LST names itself this often between two songs: more diagnostics
// in a row, with no word between them, than the heap holds.
constexpr int self_names = 3000;

std::string numbered(const char* stem, int i) {
    const std::string digits = std::to_string(i);
    return stem + std::string(4 - digits.size(), '0') + digits + ".MP3";
}

// The folders of this many songs, and their listing by "*.MP3".
constexpr int big_folders[] = {10, 482, 1000, 5000};
std::string folder_listing(int songs) {
    std::string listing;
    for (int i = 0; i < songs; ++i) listing += entry(numbered("SONG", i));
    const long long bytes = static_cast<long long>(songs) * (one_second.size() + no_tag.size());
    return listing + "Total  : " + std::to_string(songs) + " files " + std::to_string(bytes / 1024) + "K " +
           std::to_string(songs / 60) + ":" + (songs % 60 < 10 ? "0" : "") + std::to_string(songs % 60) + "s\n";
}

std::string folder_listing_twice(int songs) {
    std::string listing;
    for (int i = 0; i < songs; ++i) listing += entry(numbered("SONG", i));
    const long long bytes = 2LL * songs * (one_second.size() + no_tag.size());
    return listing + listing + "Total  : " + std::to_string(2 * songs) + " files " + std::to_string(bytes / 1024) +
           "K " + std::to_string(2 * songs / 60) + ":" + (2 * songs % 60 < 10 ? "0" : "") +
           std::to_string(2 * songs % 60) + "s\n";
}

std::vector<dos_case> cases() {
    std::string many_entries, four_entries;
    for (int i = 0; i < many_names; ++i) {
        many_entries += entry("GOOD.MP3");
        four_entries += entry("FOUR\\" + numbered("SONG", i));
    }
    const std::string total_of_401 = "Total  : 401 files 6433K 6:41s\n";
    std::string lots_short;
    for (int i = 0; i < too_many_names; ++i)
        lots_short += "tunepeek: file too short to be an MP3: LOTS\\" + numbered("NAME", i) + "\n";
    std::string selves;
    for (int i = 0; i < self_names; ++i) selves += "tunepeek: response file names itself: @SELVES.LST\n";
    const std::string a_tag = mpeg1_info + "Artist : Band\nTitle  : Song\nTrack  : 3\nGenre  : Metal\n\n";
    const std::string a = "File   : A.MP3 (16K, 0:01s)\n" + a_tag;
    const std::string a_in_parent = "File   : ..\\A.MP3 (16K, 0:01s)\n" + a_tag;
    return {
        {"usage", "\\", "", {usage, "", 0}},
        {"option", "\\", "-v", {"", "", 0}},
        {"one", "\\", "A.MP3", {a, "", 0}},
        {"unable",
         "\\",
         "MISSING.MP3 -V -vv - *.NOT SHORT.MP3 JUNK.MP3 FOLDER.MP3 MUSIC GOOD.MP3",
         {entry("GOOD.MP3"),
          cannot_open("MISSING.MP3") + cannot_open("-V") + cannot_open("-vv") + cannot_open("-") +
              cannot_open("*.NOT") +
              "tunepeek: file too short to be an MP3: SHORT.MP3\n"
              "tunepeek: no MP3 header found in the first 16384 bytes in: JUNK.MP3\n" +
              cannot_open("FOLDER.MP3") + cannot_open("MUSIC"),
          0}},
        // Devices open like files; none is read (CON would wait for the keyboard).
        {"devices",
         "\\",
         "NUL CON AUX PRN COM1 CLOCK$ nul.mp3 MUSIC\\CON C:\\DEV\\NUL con.txt GOOD.MP3",
         {entry("GOOD.MP3"),
          cannot_open("NUL") + cannot_open("CON") + cannot_open("AUX") + cannot_open("PRN") + cannot_open("COM1") +
              cannot_open("CLOCK$") + cannot_open("nul.mp3") + cannot_open("MUSIC\\CON") + cannot_open("C:\\DEV\\NUL") +
              cannot_open("con.txt"),
          0}},
        {"searched",
         "\\",
         "B129.MP3",
         {"File   : B129.MP3 (0K, 0:00s)\nInfo   : MPEG ver 2.0 layer 3, freq 22050Hz, KBit/s 80, Mono\n\n", "", 0}},
        {"verbose",
         "\\",
         "V.MP3 -v V.MP3 V.MP3",
         {"File   : V.MP3 (16K, 0:01s)\n" + mpeg1_info + "\n" + "File   : V.MP3 (16K, 0:01s)\n" + mpeg1_info + "\n" +
              "File   : V.MP3 (16K, 0:01s)\n" + mpeg1_info + "\n" + "Total  : 3 files 48K 0:03s\n",
          "tunepeek: invalid mpeg header (0xfffb9c64) at: 0x0 in: V.MP3\n"
          "tunepeek: invalid mpeg header (0xfffb9c64) at: 0x0 in: V.MP3\n",
          0}},
        {"totals",
         "\\",
         "A.MP3 V2.MP3 SHORT.MP3 MISSING",
         {a + "File   : V2.MP3 (16K, 0:01s)\n" + mpeg1_info + "Total  : 2 files 32K 0:02s\n",
          "tunepeek: ID3 tag V2.X is not supported: V2.MP3\n"
          "tunepeek: file too short to be an MP3: SHORT.MP3\n" +
              cannot_open("MISSING"),
          0}},
        {"id3v2",
         "\\",
         "TAGGED.MP3 UNTAGGED.MP3",
         {"File   : TAGGED.MP3 (45K, 0:02s)\n" + mpeg1_info + "Title  : Hi\n\n" +
              "File   : UNTAGGED.MP3 (45K, 0:02s)\n" + mpeg1_info + "Total  : 2 files 90K 0:04s\n",
          "tunepeek: ID3 tag V2.X is not supported: UNTAGGED.MP3\n", 0}},
        // 3 GiB: past what a signed 32-bit offset holds, within FAT's 4 GiB - 1.
        {"big",
         "\\",
         "BIG.MP3 GOOD.MP3",
         {"File   : BIG.MP3 (3145728K, 3355:26s)\n" + mpeg1_info + "Title  : Long\n\n" + entry("GOOD.MP3") +
              "Total  : 2 files 3145744K 3355:27s\n",
          "", 0}},
        {"tagbytes",
         "\\",
         "TAGBYTES.MP3",
         {"File   : TAGBYTES.MP3 (16K, 0:01s)\n" + mpeg1_info + "Artist : two\nlines\nTitle  : cr\r eof\x1a hi\xff\n\n",
          "", 0}},
        // The command tail is taken apart by the word rules and its patterns
        // expanded: case-insensitive, the folder part kept as written, sorted
        // byte by byte; a quoted pattern is a name.
        {"patterns",
         "\\",
         "MUSIC\\*.MP3 music\\[xy].mp3 \"MUSIC\\*.MP3\" m?sic\\y.* */SUB/*.MP3 NO*.SUCH [!A-Z]*.MP3",
         {entry("MUSIC\\X.MP3") + entry("MUSIC\\Y.MP3") + entry("music\\X.MP3") + entry("music\\Y.MP3") +
              entry("MUSIC\\Y.MP3") + entry("MUSIC/SUB/Z.MP3") + "Total  : 6 files 96K 0:06s\n",
          cannot_open("MUSIC\\*.MP3") + cannot_open("NO*.SUCH") + cannot_open("[!A-Z]*.MP3"), 0}},
        // "*.*" is every name, "*." those without an extension, as DIR
        // matches them; "?" at the end of the name or the extension also
        // stands for no character.
        {"infolder",
         "\\MUSIC",
         "*.* ..\\GOOD.MP3 S* *.",
         {entry("X.MP3") + entry("Y.MP3") + entry("..\\GOOD.MP3") + "Total  : 3 files 48K 0:03s\n",
          "tunepeek: file too short to be an MP3: NOTES\n" + cannot_open("SUB") + cannot_open("SUB") +
              "tunepeek: file too short to be an MP3: NOTES\n" + cannot_open("SUB"),
          0}},
        {"qmark",
         "\\Q",
         "SONG000?.MP3 SONG.M?? SONG????",
         {entry("SONG000.MP3") + entry("SONG0001.MP3") + entry("SONG.MP3") + "Total  : 3 files 48K 0:03s\n",
          "tunepeek: file too short to be an MP3: SONG\n", 0}},
        // "/?" alone asks for the usage text, as every DOS command takes it;
        // as one word of several, or from a list, it is a pattern (here it
        // finds the folder Q in the root).
        {"help", "\\", "/?", {usage, "", 0}},
        {"helpsp", "\\", "  /?  ", {usage, "", 0}},
        {"helpname", "\\", "/? GOOD.MP3", {entry("GOOD.MP3"), cannot_open("/Q"), 0}},
        {"helplist", "\\", "@HELP.LST", {"", cannot_open("/Q"), 0}},
        // Hidden and system entries are left out; a drive stays as written.
        {"hidden",
         "\\",
         "A:*.MP3 a:\\*.mp3 A:HID.MP3",
         {entry("A:VIS.MP3") + entry("a:\\VIS.MP3") + entry("A:HID.MP3") + "Total  : 3 files 48K 0:03s\n", "", 0}},
        {"response",
         "\\",
         "-v @OUTER.LST A.MP3",
         {entry("MUSIC\\X.MP3") + a + entry("GOOD.MP3") + entry("MUSIC\\X.MP3") + entry("MUSIC\\Y.MP3") + a +
              "Total  : 6 files 96K 0:06s\n",
          cannot_open("*.MP3") + cannot_open("@INNER.LST") + cannot_open("@MISSING.LST") + cannot_open("NO*.MAT"), 0}},
        // Quotes count per character: a quoted byte is only itself, and only
        // an unquoted "@" in front names a response file.
        {"quoting",
         "\\",
         "\"MUSIC\"\\*.MP3 \"*\".MP3 @\"INNER.LST\" \"@INNER.LST\" MUSIC\\\"X\".*",
         {entry("MUSIC\\X.MP3") + entry("MUSIC\\Y.MP3") + a + entry("MUSIC\\X.MP3") + "Total  : 4 files 64K 0:04s\n",
          cannot_open("*.MP3") + cannot_open("@INNER.LST"), 0}},
        // Read in pieces of 1 KiB, words across their ends.
        {"many", "\\", "@MANY.LST", {many_entries + "Total  : 400 files 6417K 6:40s\n", "", 0}},
        // A word longer than any DOS name is a name that cannot be opened,
        // and the list goes on; one longer than the list's piece of 1 KiB
        // ends the list.
        {"longword",
         "\\",
         "@LONG.LST GOOD.MP3",
         {entry("GOOD.MP3") + entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 3 files 48K 0:03s\n",
          cannot_open(std::string(200, 'X')), 0}},
        {"longest",
         "\\",
         "@LONGEST.LST GOOD.MP3",
         {entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 2 files 32K 0:02s\n",
          "tunepeek: word too long in response file: @LONGEST.LST\n", 0}},
        {"longl",
         "\\",
         "@LONG.LST",
         {entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 2 files 32K 0:02s\n", cannot_open(std::string(200, 'X')), 0},
         least_memory},
        {"nothing",
         "\\",
         "@NOTHING @MUSIC @ @CON @NUL",
         {"",
          cannot_open("@NOTHING") + cannot_open("@MUSIC") + cannot_open("@") + cannot_open("@CON") +
              cannot_open("@NUL"),
          0}},
        // A list as its start says: a UTF-8 mark passed over, UTF-16 not
        // read (no DOS name holds Unicode); a zero byte means no list
        // (a recording named by mistake), or ends one further on.
        {"marks",
         "\\",
         "@BOM.LST @U16.LST GOOD.MP3",
         {entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 2 files 32K 0:02s\n",
          "tunepeek: UTF-16 response file is not supported: @U16.LST\n", 0}},
        {"zero",
         "\\",
         "@GOOD.MP3 @ZERO.LST",
         {entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 2 files 32K 0:02s\n",
          "tunepeek: zero byte in response file: @GOOD.MP3\n"
          "tunepeek: zero byte in response file: @ZERO.LST\n", 0}},
        // A list as DIR /B writes it: a line that names a file whole is that
        // name, its apostrophe included; a quote without its partner on its
        // line is a character of its word, and swallows no line after it.
        {"openq",
         "\\",
         "@OPEN.LST",
         {entry("GOOD.MP3") + entry("DON'T.MP3") + entry("GOOD.MP3") + "Total  : 3 files 48K 0:03s\n",
          cannot_open("IT'S") + cannot_open("GONE.MP3"), 0}},
        // Ctrl-Z ends a list, as COPY CON and DOS editors end a text: what
        // follows is not read, and a word it cuts ends there.
        {"ctrlz",
         "\\",
         "@CTRLZ.LST @CUT.LST",
         {a + entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 3 files 48K 0:03s\n", cannot_open("A"), 0}},
        {"empty", "\\", "@EMPTY.LST @NESTED.LST", {usage, "", 0}},
        {"self",
         "\\",
         "@SELF.LST",
         {entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 2 files 32K 0:02s\n",
          "tunepeek: response file names itself: @SELF.LST\n", 0}},
        {"selves", "\\", "@SELVES.LST", {entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 2 files 32K 0:02s\n", selves, 0}},
        {"selvesl", "\\", "@SELVES.LST", {entry("GOOD.MP3") + entry("GOOD.MP3") + "Total  : 2 files 32K 0:02s\n", selves, 0}, least_memory},
        {"pingpong", "\\", "@PING.LST", {entry("GOOD.MP3"), "tunepeek: response file names itself: @PING.LST\n", 0}},
        // Less memory than the header asks for: DOS refuses to load the
        // program (the frame buffer, which the least memory holds, is never
        // refused). With the least, patterns and response files are
        // listed, standard output unbuffered; with room for the frame
        // buffer but not for standard output's as well, the same. (The
        // names of a pattern then get the heap's idle room: f10near and
        // f482near below.)
        {"memory", "\\", "GOOD.MP3", {"", "", refused_for_memory}, heap_of(12 * 1024)},
        {"refused", "\\", "GOOD.MP3", {"", "", refused_for_memory}, memory{memory::least, 16}},
        {"usagemem", "\\", "", {usage, "", 0}, least_memory},
        {"least",
         "\\",
         "GOOD.MP3 @OUTER.LST",
         {entry("GOOD.MP3") + entry("MUSIC\\X.MP3") + a + entry("GOOD.MP3") + entry("MUSIC\\X.MP3") +
              entry("MUSIC\\Y.MP3") + "Total  : 6 files 96K 0:06s\n",
          cannot_open("*.MP3") + cannot_open("@INNER.LST") + cannot_open("@MISSING.LST") + cannot_open("NO*.MAT"), 0},
         least_memory},
        {"outmem", "\\", "GOOD.MP3 @MANY.LST", {entry("GOOD.MP3") + many_entries + total_of_401, "", 0}, heap_of(30 * 1024)},
        // A folder of any size: its names lie outside the data segment, as
        // far as the memory beside the program reaches.
        {"f482", "\\F482", "*.MP3", {folder_listing(482), "", 0}},
        // With a little more than the least memory, the heap's idle room
        // holds the names: DOS gets it back for them.
        {"f10near", "\\F10", "*.MP3", {folder_listing(10), "", 0}, above_least(12 * 1024)},
        {"f482near", "\\F482", "*.MP3", {folder_listing(482), "", 0}, above_least(12 * 1024)},
        {"f482twic", "\\F482", "*.MP3 *.MP3", {folder_listing_twice(482), "", 0}, above_least(12 * 1024)},
        {"f1000", "\\F1000", "*.mp3", {folder_listing(1000), "", 0}},
        {"f5000", "\\F5000", "*.MP3", {folder_listing(5000), "", 0}},
        {"farmem",
         "\\F5000",
         "..\\GOOD.MP3 *.MP3 ..\\A.MP3",
         {entry("..\\GOOD.MP3") + a_in_parent + "Total  : 2 files 32K 0:02s\n", "tunepeek: not enough memory for: *.MP3\n", 0},
         beside_data_segment(32 * 1024)},
        // A pattern after the report has begun, its buffers had: 400 names,
        // and 2,000 of files too short to list, each diagnostic written as
        // it comes (held, they would fill the heap).
        {"fit400", "\\", "GOOD.MP3 FOUR\\*.MP3", {entry("GOOD.MP3") + four_entries + total_of_401, "", 0}},
        {"lots", "\\", "GOOD.MP3 LOTS\\*.MP3 A.MP3", {entry("GOOD.MP3") + a + "Total  : 2 files 32K 0:02s\n", lots_short, 0}},
        // Standard output on a full disk: DOS writes less than asked.
        {"diskfull",
         "\\",
         "@MANY.LST",
         {"", "tunepeek: write error on standard output: disk full\n", 1},
         all_memory,
         "A:\\OUT.TXT"},
    };
}

constexpr int nesting = 40;
std::string nest_list(int i) { return "NEST" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".LST"; }

fs::path dos_build() {
    const char* folder = std::getenv("TUNEPEEK_DOS_BUILD");
    return folder != nullptr ? folder : "";
}

// Paragraphs to leave free so that the program finds `room`: its PSP, its
// code, its data segment up to the top of its stack (the SS and SP of its
// header) and the heap, and some room for the copy of the environment that
// DOS makes for it. The least memory, and bytes below it, have no room for
// the environment: DOS must refuse them.
unsigned paragraphs_for(const fs::path& exe, memory room) {
    std::ifstream file(exe, std::ios::binary);
    unsigned char header[32] = {};
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const auto word = [&](int at) { return unsigned{header[at]} | unsigned{header[at + 1]} << 8; };
    const unsigned file_paragraphs = (word(4) * 512 - (word(2) == 0 ? 0 : 512 - word(2)) + 15) / 16;
    const unsigned load_paragraphs = file_paragraphs - word(8);  // without the header
    const unsigned least = load_paragraphs + word(0x0A), most = load_paragraphs + word(0x0C);
    const unsigned code_paragraphs = word(0x0E), stack_top = word(0x10);
    constexpr unsigned psp = 16, environment = 64;  // DOSBox's takes 56
    switch (room.kind) {
        case memory::least: return psp + least - room.bytes / 16 + (room.bytes == 0 ? environment : 0);
        case memory::above_least: return psp + least + environment + room.bytes / 16;
        case memory::beside: return psp + most + environment + room.bytes / 16;
        default: return psp + code_paragraphs + (stack_top + room.bytes) / 16 + environment;
    }
}

void write_text(const fs::path& path, const std::string& content) { write_file(path, text(content)); }

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Makes the three drives, runs every case in one DOSBox start and keeps the results.
class dos_run : public testing::Environment {
public:
    void SetUp() override {
        ASSERT_FALSE(dos_build().empty()) << "TUNEPEEK_DOS_BUILD names no DOS build folder";
        const fs::path c = drive_c.path();
        for (const char* program : {"TUNEPEEK.EXE", "LAUNCH.EXE"})
            ASSERT_TRUE(fs::exists(dos_build() / program)) << dos_build() / program;
        fs::copy_file(dos_build() / "TUNEPEEK.EXE", c / "TUNEPEEK.EXE");
        fs::copy_file(dos_build() / "LAUNCH.EXE", c / "LAUNCH.EXE");
        fs::create_directories(c / "OUT");
        fs::create_directories(c / "FOLDER.MP3");
        fs::create_directories(c / "MUSIC" / "SUB");

        const bytes good = one_second + no_tag;
        write_file(c / "A.MP3", one_second + id3v1_tag({"Song", "Band", "", "", "", 3, 9}));
        write_file(c / "GOOD.MP3", good);
        write_file(c / "SHORT.MP3", filled(124, 0) + of({0xFF, 0xFB, 0x90, 0x64}));
        write_file(c / "JUNK.MP3", filled(20000, 0x41) + one_second);
        write_file(c / "B129.MP3", filled(125, 0) + of({0xFF, 0xF3, 0x90, 0xC4}));
        write_file(c / "V.MP3", of({0xFF, 0xFB, 0x9C, 0x64}) + one_second + no_tag);
        write_file(c / "V2.MP3", id3v2_title_tag("x", 10) + one_second + no_tag);
        write_file(c / "TAGGED.MP3",
                   id3v2_title_tag("Hi", 30000) + one_second + id3v1_tag({"Hi", "", "", "", "", 0, 255}));
        write_file(c / "UNTAGGED.MP3", id3v2_title_tag("Hi", 30000) + one_second + no_tag);
        write_file(c / "TAGBYTES.MP3",
                   one_second + id3v1_tag({"cr\r eof\x1a hi\xff", "two\nlines", "", "", "", 0, 255}));
        write_file(c / "BIG.MP3", one_second);
        fs::resize_file(c / "BIG.MP3", (3LL << 30) - 128);
        std::ofstream(c / "BIG.MP3", std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(id3v1_tag({"Long", "", "", "", "", 0, 255}).data()), 128);
        for (const char* name : {"MUSIC/X.MP3", "MUSIC/Y.MP3", "MUSIC/SUB/Z.MP3"}) write_file(c / name, good);
        fs::create_directories(c / "FOUR");
        for (int i = 0; i < many_names; ++i) write_file(c / "FOUR" / numbered("SONG", i), good);
        // One file under many names: the big folders' songs are hard links.
        for (const int songs : big_folders) {
            const fs::path folder = c / ("F" + std::to_string(songs));
            fs::create_directories(folder);
            for (int i = 0; i < songs; ++i) fs::create_hard_link(c / "GOOD.MP3", folder / numbered("SONG", i));
        }
        fs::create_directories(c / "LOTS");
        for (int i = 0; i < too_many_names; ++i) write_file(c / "LOTS" / numbered("NAME", i), {});

        // Lines end in CR LF, as DOS editors write them.
        write_text(c / "INNER.LST", "A.MP3\r\n");
        write_text(c / "OUTER.LST",
                   "\"MUSIC\\X.MP3\" @INNER.LST\r\n  '*.MP3' \"@INNER.LST\" GOOD.MP3\r\n"
                   "@MISSING.LST MUSIC\\*.MP3 NO*.MAT\r\n");
        write_text(c / "EMPTY.LST", " \r\n\r\n");
        write_text(c / "CTRLZ.LST", "A.MP3\r\nGOOD.MP3\r\n\x1AMISSING.MP3\r\n@SELF.LST\r\n");
        write_text(c / "CUT.LST", "GOOD.MP3 A\x1A.MP3\r\n");
        write_text(c / "NESTED.LST", "@EMPTY.LST\r\n");
        write_text(c / "SELF.LST", "GOOD.MP3 @SELF.LST GOOD.MP3\r\n");
        std::string names_itself = "GOOD.MP3\r\n";
        for (int i = 0; i < self_names; ++i) names_itself += "@SELVES.LST\r\n";
        write_text(c / "SELVES.LST", names_itself + "GOOD.MP3\r\n");
        write_text(c / "PING.LST", "@PONG.LST\r\n");
        write_text(c / "PONG.LST", "GOOD.MP3 @PING.LST\r\n");
        std::string many;
        for (int i = 0; i < many_names; ++i) many += "GOOD.MP3\r\n";
        write_text(c / "MANY.LST", many);
        write_text(c / "BOM.LST", "\xEF\xBB\xBFGOOD.MP3\r\n");
        write_text(c / "U16.LST", std::string("\xFF\xFEG\0O\0O\0D\0.\0M\0P\0" "3\0", 18));
        // Past the first piece of 1 KiB: the words before the zero byte are used, the one it cuts not.
        write_text(c / "ZERO.LST", "GOOD.MP3\r\n" + std::string(1100, ' ') + std::string("GOOD.MP3 GOOD\0.MP3", 18));
        write_file(c / "DON'T.MP3", good);
        write_text(c / "OPEN.LST", "GOOD.MP3\r\nDON'T.MP3\r\nIT'S GONE.MP3\r\nGOOD.MP3\r\n");
        write_text(c / "LONG.LST", "GOOD.MP3 " + std::string(200, 'X') + " GOOD.MP3\r\n");
        write_text(c / "LONGEST.LST", "GOOD.MP3 " + std::string(1100, 'X') + " GOOD.MP3\r\n");
        write_text(c / "HELP.LST", "/?\r\n");
        write_file(c / "MUSIC" / "NOTES", {});
        fs::create_directories(c / "Q");
        for (const char* name : {"SONG000.MP3", "SONG0001.MP3", "SONG.MP3"}) write_file(c / "Q" / name, good);
        for (const char* name : {"SONG01.MP3", "SONG0001.WAV", "SONG"}) write_file(c / "Q" / name, {});

        // A: 160 KB with a visible, a hidden and a system file and about 9 KB
        // free. (A second floppy image would be simpler, but DOSBox 0.74 then
        // writes B: by A:'s layout.)
        const std::string floppy = (drive_c.path() / "A.IMG").string();
        const std::string copy = " && mcopy -i " + floppy + " ";
        write_file(c / "FILL.BIN", filled(100000, 0));
        ASSERT_TRUE(run("mformat -i " + floppy + " -C -f 160 ::" + copy + (c / "GOOD.MP3").string() + " ::VIS.MP3" +
                        copy + (c / "GOOD.MP3").string() + " ::HID.MP3" + copy + (c / "GOOD.MP3").string() +
                        " ::SYS.MP3" + copy + (c / "FILL.BIN").string() + " ::FILL.BIN && mattrib -i " + floppy +
                        " +h ::HID.MP3 && mattrib -i " + floppy + " +s ::SYS.MP3"));

        std::string case_lines;
        for (const auto& test : cases()) {
            ASSERT_LE(test.tail.size(), 126u) << test.name;
            const std::string room =
                test.room.kind == memory::all ? "-" : std::to_string(paragraphs_for(c / "TUNEPEEK.EXE", test.room));
            case_lines += test.name + " " + test.folder + " " + room + " " +
                          (test.out_file.empty() ? "-" : test.out_file) + " " + test.tail + "\r\n";
        }
        // NEST00.LST names NEST01.LST and GOOD.MP3, and so on, deeper than
        // the heap holds (dos_words.response_files_deeper_than_the_heap_holds).
        for (int i = 0; i < nesting; ++i)
            // Appended: GCC 12 takes "@" + name + ... for an overlapping copy (-Wrestrict).
            write_text(c / nest_list(i), std::string("@").append(nest_list(i + 1)).append("\r\nGOOD.MP3\r\n"));
        write_text(c / nest_list(nesting), "GOOD.MP3\r\n");
        case_lines += "nest \\ - - @" + nest_list(0) + "\r\n";
        write_text(c / "CASES.TXT", case_lines);
        write_text(c / "DOS2.TXT", "dos2 \\ - - A.MP3\r\n");
        write_text(c / "LOADFIX.TXT", "loadfix \\F482 - - *.MP3\r\n");
        write_text(c / "DOSBOX.CONF",
                   "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncore=normal\ncycles=max\n"
                   "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[serial]\nserial1=dummy\n"
                   "[autoexec]\nmount c \"" +
                       c.string() + "\"\nimgmount a \"" + floppy +
                       "\" -t floppy\nc:\n"
                       "LAUNCH.EXE C:\\TUNEPEEK.EXE C:\\CASES.TXT C:\\OUT\n"
                       // About 133 KB free: the program has its whole data
                       // segment, and little is left beside it.
                       "LOADFIX -500 LAUNCH.EXE C:\\TUNEPEEK.EXE C:\\LOADFIX.TXT C:\\OUT\n"
                       // The start's own checks where DOS says it is older
                       // than 3.0; DOS 1 has no standard error, and no status.
                       "ver set 2 11\nLAUNCH.EXE C:\\TUNEPEEK.EXE C:\\DOS2.TXT C:\\OUT\n"
                       "ver set 1 25\nTUNEPEEK.EXE A.MP3 > C:\\OUT\\DOS1.1\n"
                       "ver set 5 0\necho done > C:\\OUT\\AFTER.TXT\nexit\n");
        // No window, no sound; a program that waited for the keyboard would
        // hold DOSBox until the timeout, and every case would fail.
        ASSERT_TRUE(run("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf " +
                        (c / "DOSBOX.CONF").string() + " -exit >" + (c / "DOSBOX.LOG").string() + " 2>&1"))
            << "DOSBox did not end well; see " << c / "DOSBOX.LOG";
    }

    static std::string result_file(const std::string& name, const char* extension) {
        std::string upper = name;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        std::ifstream file(drive_c.path() / "OUT" / (upper + extension), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    static inline launcher::scratch_folder drive_c;
};

// What LAUNCH.EXE noted of the case `name`.
launcher::result launched(const std::string& name) {
    launcher::result got;
    got.out = launcher::from_text_stream(dos_run::result_file(name, ".1"));
    got.err = launcher::from_text_stream(dos_run::result_file(name, ".2"));
    const std::string status = dos_run::result_file(name, ".ST");
    EXPECT_TRUE(status.ends_with("\r\n")) << "no status: " << status;
    if (status.starts_with("exec error "))
        got.status = -std::stoi(status.substr(11));
    else
        std::istringstream(status) >> got.status;
    return got;
}

class dos_program : public testing::TestWithParam<dos_case> {};

TEST_P(dos_program, prints_and_ends_as_expected) {
    const auto& test = GetParam();
    EXPECT_EQ(launched(test.name), test.expected);
}

// Each response file being read holds its piece and place in the heap: the
// one that finds no room is reported, once, and every list around it is
// read to its end. How deep the heap reaches depends on the build, so the
// depth is taken from the report.
TEST(dos_words, response_files_deeper_than_the_heap_holds) {
    const auto got = launched("nest");
    EXPECT_EQ(got.status, 0);
    int depth = 0;
    while (depth < nesting && got.err != "tunepeek: not enough memory for: @" + nest_list(depth) + "\n") ++depth;
    ASSERT_LT(depth, nesting) << got.err;
    EXPECT_GE(depth, 4);
    std::string entries;
    for (int i = 0; i < depth; ++i) entries += entry("GOOD.MP3");
    EXPECT_EQ(got.out, entries + "Total  : " + std::to_string(depth) + " files " + std::to_string(depth * (one_second.size() + no_tag.size()) / 1024) +
                           "K 0:" + (depth < 10 ? "0" : "") + std::to_string(depth) + "s\n");
}

// LOADFIX -500 leaves about 133 KB: the data segment whole, and the names
// of 482 songs (8.2 KB) in what is left beside it and the heap's idle room.
TEST(dos_memory, loadfix_500_lists_a_folder_of_482_songs) {
    EXPECT_EQ(launched("loadfix"), (launcher::result{folder_listing(482), "", 0}));
}

// Before any 386 instruction the start checks DOS's version (and the
// processor, which DOSBox offers nothing below a 386 to try).
TEST(dos_start, refuses_dos_2_in_one_line_with_status_1) {
    EXPECT_EQ(launched("dos2"), (launcher::result{"", "Incorrect DOS version\n", 1}));
}

TEST(dos_start, refuses_dos_1_in_one_line_on_the_console_and_returns_to_it) {
    EXPECT_EQ(dos_run::result_file("dos1", ".1"), "Incorrect DOS version\r\n");
    EXPECT_EQ(dos_run::result_file("after", ".TXT"), "done\r\n") << "the shell did not go on after it";
}

INSTANTIATE_TEST_SUITE_P(under_dosbox, dos_program, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<dos_case>& info) { return info.param.name; });

const auto* const environment = testing::AddGlobalTestEnvironment(new dos_run);

}  // namespace
