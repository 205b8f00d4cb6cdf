#include "cli/console.hpp"

#include "platform/streams.hpp"

namespace tunepeek {
namespace {

// Report blocks when standard output is a file or pipe.
constexpr std::size_t out_block_size = 64 * 1024;

// 0, or the error of the write that failed; the text is spent either way.
int write_out(int stream, std::string& text) {
    if (stream < 0 || text.empty()) return 0;
    const int error = write_all(stream, text);
    text.clear();
    return error;
}

// The platform's terminal characters, in the sink's words.
leading_character on_terminal(std::string_view text) {
    const auto character = terminal_character_at(text);
    return {character.length, character.printable};
}

}  // namespace

console::console(int out_stream, int err_stream, bool out_terminal, bool err_terminal)
    : out_stream_(out_stream), err_stream_(err_stream) {
    out.to_terminal = out_terminal;
    err.to_terminal = err_terminal;
    if (out_terminal || err_terminal) out.charset = err.charset = on_terminal;
    // A block and the longest entry that can follow it before the next
    // sync, so that the text never moves to a larger buffer.
    if (out_stream_ >= 0) out.text.reserve(out_block_size + 64 * 1024);
}

void console::sync() {
    if (out.to_terminal || out.text.size() >= out_block_size) check_out(write_out(out_stream_, out.text));
    write_out(err_stream_, err.text);
}

void console::flush() {
    check_out(write_out(out_stream_, out.text));
    write_out(err_stream_, err.text);
}

// A report that cannot be written ends the run: going on would only lose
// more of it. A reader that closed the pipe wanted no more, so that ends it
// quietly (with SIGPIPE at its default the write never returns: the process
// ends by the signal, as other Unix tools do).
void console::check_out(int error) {
    if (error == 0) return;
    if (!is_closed_pipe(error)) warn(err, "write error on standard output: ", std::string_view(error_text(error)));
    write_out(err_stream_, err.text);
    std::exit(EXIT_FAILURE);
}

}  // namespace tunepeek
