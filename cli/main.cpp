#include <cstdlib>

#include "arguments/file_words.hpp"
#include "cli/console.hpp"
#include "cli/listing.hpp"
#include "cli/usage.hpp"
#include "mpeg/stream.hpp"
#include "platform/streams.hpp"

using namespace tunepeek;

int main(int argc, char** argv) {
    constexpr int standard_output = 1, standard_error = 2;
    console streams(standard_output, standard_error, is_terminal(standard_output), is_terminal(standard_error));

    // The files named by the command line, its response files and patterns.
    // Where memory is scarce the run's buffers are had before the first of
    // them is taken, so that a pattern's names cannot take their room.
    file_words words(argc, argv, streams.err, streams);
    run_buffers buffers(streams, words);
    const bool any_word = words.take_first(streams.err);
    streams.sync();
    if (!any_word) {
        buffers.release();
        streams.write_out_now(usage_text);
        return EXIT_SUCCESS;
    }

    listing list{streams, buffers.frame(), &streams.before_exit};

    // An entry for each file, in order, then the totals of several.
    list_words(list, words);
    if (list.totals.files > 1) report_totals(streams.out, list.totals);
    streams.flush();
    return EXIT_SUCCESS;
}
