#pragma once

// What the corpus maker and the runner agree on.

#include <cstdlib>
#include <string>

namespace bench {

inline constexpr int default_file_count = 10000;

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

}  // namespace bench
