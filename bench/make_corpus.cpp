// Writes the benchmark's files into the folder named on the command line:
//   make_corpus <folder> [count]
// library/   `count` (default 10,000) short MP3 files in folders of 250, with
//            varied names, formats and tags, as a music library holds them;
// large/     20 sparse files of 5 GiB: frames at the head, a hole, a tag at the end;
// small/     20 files of 100 KiB laid out the same way;
// names.txt  the library's names, one a line, relative to the folder;
// names.rsp  the same names as a response file, each in double quotes;
// stamp      what was made, so that a later run can tell the corpus is complete.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "mp3_bytes.hpp"
#include "bench/corpus.hpp"

using namespace mp3_bytes;

namespace {

constexpr int files_per_folder = 250;
constexpr int large_file_count = 20;
constexpr long long large_file_size = 5LL << 30;
constexpr long long small_file_size = 100LL << 10;

constexpr std::array<stream_format, 5> formats{{
    {3, 3, 9, 128, 0, 44100, 1},   // MPEG-1 layer III, 128 kbit/s, joint stereo
    {3, 3, 11, 192, 0, 44100, 0},  // MPEG-1 layer III, 192 kbit/s
    {3, 3, 14, 320, 1, 48000, 1},  // MPEG-1 layer III, 320 kbit/s
    {2, 3, 8, 64, 0, 22050, 3},    // MPEG-2 layer III, 64 kbit/s, mono
    {3, 2, 11, 192, 1, 48000, 2},  // MPEG-1 layer II, 192 kbit/s, dual channel
}};

constexpr std::array<const char*, 24> words{
    "Blue",    "Night", "River",   "Song",  "Of",   "The",      "Morning", "Light",
    "Dancing", "Quiet", "Storm",   "Heart", "Road", "Little",   "Summer",  "Rain",
    "Golden",  "Echo",  "Falling", "Stars", "Home", "Midnight", "Fire",    "Wild"};

constexpr std::array<const char*, 12> artists{
    "The Zeros", "Mute Button", "Low Rate", "Anna Lark", "Kettle & Drum", "DJ Hush",
    "Orchestra of Nowhere", "Sam", "Northern Silence Collective", "Mia Moreno", "Los Callados",
    "Quartet No. 4"};

// A fixed sequence, so that every corpus of the same count is the same.
struct random_numbers {
    unsigned long long state = 0x9E3779B97F4A7C15ULL;
    unsigned next(unsigned bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>((state >> 33) % bound);
    }
};

std::string title(random_numbers& random) {
    std::string text = words[random.next(words.size())];
    const unsigned more = random.next(4);
    for (unsigned i = 0; i < more; ++i) text += std::string(" ") + words[random.next(words.size())];
    return text;
}

bool write_at(int fd, const bytes& content, long long offset) {
    return ::pwrite(fd, content.data(), content.size(), offset) ==
           static_cast<ssize_t>(content.size());
}

bool write_file(const std::string& path, const bytes& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = write_at(fd, content, 0);
    return ::close(fd) == 0 && ok;
}

// Frames at the head, a hole, the tag in the last 128 bytes.
bool write_sparse_file(const std::string& path, const bytes& head, const bytes& tag,
                       long long size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok =
        write_at(fd, head, 0) && write_at(fd, tag, size - static_cast<long long>(tag.size()));
    return ::close(fd) == 0 && ok;
}

bool make_folder(const std::string& path) {
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool make_library(const std::string& folder, int count, std::string& names, std::string& quoted) {
    random_numbers random;
    // Each file's stream is one of a few bodies; building them once keeps the maker quick.
    std::map<std::pair<unsigned, unsigned>, bytes> bodies;
    std::string album_folder;
    for (int i = 0; i < count; ++i) {
        if (i % files_per_folder == 0) {
            album_folder = "library/" + std::to_string(100 + i / files_per_folder) + " " +
                           artists[random.next(artists.size())] + " - " + title(random);
            if (!make_folder(folder + "/" + album_folder)) return false;
        }
        const unsigned format = random.next(formats.size());
        const unsigned seconds = 2 + random.next(4);
        auto& body = bodies[{format, seconds}];
        if (body.empty()) body = silent_frames(formats[format], static_cast<int>(seconds));

        const int track = i % files_per_folder + 1;
        const std::string song = title(random);
        const char* artist = artists[random.next(artists.size())];
        const std::string year = std::to_string(1960 + random.next(66));
        id3v1_fields fields{song, artist, "Bench Album", year, "", 0,
                            static_cast<int>(random.next(150))};
        // Most files carry a version 1.1 tag, some a 1.0 tag with a full
        // comment, some none; a few begin with a version 2 tag as well.
        const unsigned kind = random.next(10);
        if (kind < 6)
            fields.track = track;
        else if (kind < 8)
            fields.comment = "ripped for the benchmark, v1.0";
        bytes content = kind == 9 ? id3v2_title_tag(song, 512) + body : body;
        if (kind != 8) content = content + id3v1_tag(fields);

        char number[8];
        std::snprintf(number, sizeof number, "%02d", track);
        const std::string name = album_folder + "/" + number + " " + song + ".mp3";
        if (!write_file(folder + "/" + name, content)) return false;
        names += name + '\n';
        quoted += '"' + name + "\"\n";
    }
    return true;
}

bool make_size_pairs(const std::string& folder) {
    if (!make_folder(folder + "/large") || !make_folder(folder + "/small")) return false;
    const bytes head = silent_frames(formats[0], 4);
    for (int i = 0; i < large_file_count; ++i) {
        const bytes tag = id3v1_tag(
            {"Long Song " + std::to_string(i), "The Zeros", "Sizes", "2026", "", i + 1, 52});
        const std::string name = std::to_string(10 + i) + ".mp3";
        if (!write_sparse_file(folder + "/large/" + name, head, tag, large_file_size) ||
            !write_sparse_file(folder + "/small/" + name, head, tag, small_file_size))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fputs("usage: make_corpus <folder> [count]\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const int count = argc == 3 ? std::atoi(argv[2]) : bench::default_file_count;
    if (count < 1) {
        std::fputs("make_corpus: the count must be a positive number\n", stderr);
        return 2;
    }
    std::string names, quoted;
    const bool ok = make_folder(folder) && make_folder(folder + "/library") &&
                    make_library(folder, count, names, quoted) && make_size_pairs(folder) &&
                    write_file(folder + "/names.txt", text(names)) &&
                    write_file(folder + "/names.rsp", text(quoted)) &&
                    write_file(folder + "/stamp", text(bench::corpus_stamp(count)));
    if (!ok) {
        std::perror(("make_corpus: " + folder).c_str());
        return 1;
    }
    return 0;
}
