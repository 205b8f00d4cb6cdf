#pragma once

// What the corpus maker and the runner agree on.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// Enough for the largest run; smaller runs take the first names of the list.
inline constexpr int default_file_count = 100000;

// The content of the corpus's stamp file, written last: a corpus whose stamp
// differs is incomplete or of another count, and is made again.
inline std::string corpus_stamp(int count) {
    return "tunepeek bench corpus 2, " + std::to_string(count) + " files\n";
}

// Outside the source tree, kept between runs: $TUNEPEEK_BENCH_CORPUS, else
// $XDG_CACHE_HOME/tunepeek-bench, else /var/tmp/tunepeek-bench.
inline std::string default_corpus_folder() {
    if (const char* folder = std::getenv("TUNEPEEK_BENCH_CORPUS"); folder && *folder) return folder;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        return std::string(cache) + "/tunepeek-bench";
    return "/var/tmp/tunepeek-bench";
}

// A list in `folder` of the first `count` names of `library`, repeated as
// often as it takes, one a line, each between `quote`s (none: as they
// are); made once and kept, as the corpus is. Its path, or empty when it
// could not be written.
inline std::string names_file(const std::string& folder, const std::vector<std::string>& library, long count,
                              const char* extension, const char* quote) {
    const std::string path = folder + "/names-" + std::to_string(count) + extension;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return path;
    std::ofstream file(path + ".part", std::ios::binary);
    for (long i = 0; i < count; ++i)
        file << quote << library[static_cast<std::size_t>(i) % library.size()] << quote << '\n';
    file.close();
    if (!file || std::rename((path + ".part").c_str(), path.c_str()) != 0) return "";
    return path;
}

// The names in double quotes: tunepeek's response file.
inline std::string response_file(const std::string& folder, const std::vector<std::string>& library,
                                 long count) {
    return names_file(folder, library, count, ".rsp", "\"");
}

// The same names one a line, as the floor and the reader take them.
inline std::string name_list(const std::string& folder, const std::vector<std::string>& library, long count) {
    return names_file(folder, library, count, ".txt", "");
}

}  // namespace bench
