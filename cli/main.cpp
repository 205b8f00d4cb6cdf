#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "cli/arguments.hpp"
#include "cli/console.hpp"
#include "cli/input_file.hpp"
#include "cli/list_file.hpp"
#include "cli/usage.hpp"
#include "mpeg/stream.hpp"

using namespace tunepeek;

int main(int argc, char** argv) {
    console terminal(STDOUT_FILENO, STDERR_FILENO, ::isatty(STDOUT_FILENO) == 1,
                     ::isatty(STDERR_FILENO) == 1);
    argument_words words(argc, argv, terminal);
    std::string word;
    if (!words.next(word)) {
        for (auto usage_line : usage_lines) line(terminal.out, usage_line);
        terminal.flush();
        return EXIT_SUCCESS;
    }

    const std::unique_ptr<std::byte[]> frame_buffer(new (std::nothrow) std::byte[frame_buffer_size]);
    if (!frame_buffer) fatal(terminal, "fatal error, no memory for frame buffer");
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
            warn(terminal.err, "unable to open input file: ", outside{word});
            terminal.sync();
            continue;
        }
        list_file(*file, word, verbose, frame, totals, terminal);
    } while (words.next(word));

    if (totals.files > 1) report_totals(terminal.out, totals);
    terminal.flush();
    return EXIT_SUCCESS;
}
