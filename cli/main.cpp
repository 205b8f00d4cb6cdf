#include <cstdlib>
#include <span>

#include "cli/console.hpp"
#include "cli/listing.hpp"
#include "cli/usage.hpp"
#include "mpeg/stream.hpp"
#include "platform/streams.hpp"
#include "report/memory.hpp"

using namespace tunepeek;

int main(int argc, char** argv) {
    constexpr int standard_output = 1, standard_error = 2;
    console streams(standard_output, standard_error, is_terminal(standard_output), is_terminal(standard_error));

    // The words: the command line's, response files' and patterns' names.
    word_queue words(argc, argv, streams);
    const bool any_word = words.take_first(streams.err);
    streams.sync();
    if (!any_word) {
        streams.write_out_now(usage_text);
        return EXIT_SUCCESS;
    }

    // Not new, nothrow or not: a refused block must reach the one fatal
    // diagnostic, not end the run with an uncaught exception.
    const auto frame_buffer = allocate_block<std::byte>(frame_buffer_size);
    if (!frame_buffer) streams.fatal("fatal error, no memory for frame buffer");
    listing list{streams, std::span<std::byte, frame_buffer_size>(frame_buffer.get(), frame_buffer_size)};

    // An entry for each file, in order, then the totals of several.
    list_words(list, words);
    if (list.totals.files > 1) report_totals(streams.out, list.totals);
    streams.flush();
    return EXIT_SUCCESS;
}
