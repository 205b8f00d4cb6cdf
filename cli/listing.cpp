#include "cli/listing.hpp"

namespace tunepeek {

void listing::notes(const std::string& text) {
    if (text.empty()) return;
    streams.err.text += text;
    streams.sync();
}

void listing::entry(const std::string& word, byte_source* file) {
    if (is_option(word)) {
        verbose = true;
        return;
    }
    if (!file) {
        warn(streams.err, "unable to open input file: ", outside{word});
        streams.sync();
        return;
    }
    list_file(*file, word, verbose, frame, totals, streams);
}

}  // namespace tunepeek
