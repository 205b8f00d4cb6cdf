#include <cstdlib>
#include <string>

#include "cli/console.hpp"
#include "cli/list_file.hpp"
#include "cli/usage.hpp"
#include "mpeg/stream.hpp"
#include "platform/input_file.hpp"
#include "platform/streams.hpp"
#include "report/memory.hpp"
#include "words/arguments.hpp"

using namespace tunepeek;

int main(int argc, char** argv) {
    constexpr int standard_output = 1, standard_error = 2;
    console streams(standard_output, standard_error, is_terminal(standard_output), is_terminal(standard_error));
    argument_words words(argc, argv, streams.err);
    std::string word;
    const auto next_word = [&] {
        const bool more = words.next(word);
        streams.sync();  // a response file's own diagnostic, if any
        return more;
    };
    if (!next_word()) {
        streams.write_out_now(usage_text);
        return EXIT_SUCCESS;
    }

    // Not new, nothrow or not: a refused block must reach the one fatal
    // diagnostic, not end the run with an uncaught exception.
    const auto frame_buffer = allocate_block<std::byte>(frame_buffer_size);
    if (!frame_buffer) streams.fatal("fatal error, no memory for frame buffer");
    const std::span<std::byte, frame_buffer_size> frame(frame_buffer.get(), frame_buffer_size);

    bool verbose = false;
    run_totals totals;
    do {
        // Only these two bytes are the option; -V, -vv or a lone "-" name files.
        if (word == "-v") {
            verbose = true;
            continue;
        }
        auto file = input_file::open(word);
        if (!file) {
            warn(streams.err, "unable to open input file: ", outside{word});
            streams.sync();
            continue;
        }
        list_file(*file, word, verbose, frame, totals, streams);
    } while (next_word());

    if (totals.files > 1) report_totals(streams.out, totals);
    streams.flush();
    return EXIT_SUCCESS;
}
