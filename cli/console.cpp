#include "cli/console.hpp"

#include <algorithm>
#include <array>

#include "platform/streams.hpp"
#include "report/memory.hpp"

namespace tunepeek {
namespace {

// 0, or the error of the write that failed; the text is spent either way.
int write_out(int stream, std::string& text) {
    if (text.empty()) return 0;
    const int error = write_all(stream, text);
    text.clear();
    return error;
}

// The platform's terminal characters, in the sink's words.
leading_character on_terminal(std::string_view text) {
    const auto character = terminal_character_at(text);
    return {character.length, character.printable, character.code_point};
}

legacy_character in_legacy_code_page(std::string_view text) {
    const auto character = legacy_character_at(text);
    return {character.length, character.code_point};
}

}  // namespace

console::console(int out_stream, int err_stream, bool out_terminal, bool err_terminal)
    : out_stream_(out_stream), err_stream_(err_stream) {
    out.to_terminal = out_terminal;
    err.to_terminal = err_terminal;
    out.overflow = err.overflow = this;
    if (out_terminal || err_terminal) out.charset = err.charset = on_terminal;
    if ((out_terminal || err_terminal) && terminal_shows_legacy_text()) out.tag_letters = err.tag_letters = in_legacy_code_page;
}

void console::sync() {
    if (!out.text.empty() && !out_room_asked_) ask_out_room();
    if (out.to_terminal || !out_blocks_ || out.text.size() >= output_buffer_size().block)
        check_out(write_out(out_stream_, out.text));
    write_out(err_stream_, err.text);
}

void console::flush() {
    check_out(write_out(out_stream_, out.text));
    write_out(err_stream_, err.text);
}

// Asked for with the first report text, so that a run that reports nothing
// (the usage text, the fatal error) needs no memory: the platform's block
// and room for the longest entry that can follow it before the next sync,
// with room for a step's words beside them. Without that memory each entry
// is written as it is made. A terminal is written at every sync anyway.
void console::ask_out_room() {
    out_room_asked_ = true;
    if (!out.to_terminal)
        out_blocks_ = with_memory([&] { out.text.reserve(output_buffer_size().reserve); },
                                  output_buffer_size().reserve + step_memory);
}

void console::take_out_room() {
    if (!out_room_asked_) ask_out_room();
}

void console::release_out_room() {
    std::string().swap(out.text);
    out_room_asked_ = out_blocks_ = false;
}

void console::spill(sink& full, std::string_view more) {
    const bool to_out = &full == &out;
    flush();
    if (to_out) {
        check_out(write_all(out_stream_, more));
    } else {
        write_out(err_stream_, full.text);
        write_all(err_stream_, more);
    }
}

void console::write_out_now(std::string_view text) {
    flush();
    check_out(write_all(out_stream_, text));
}

void console::fatal(std::string_view message) {
    flush();
    constexpr std::string_view program = "tunepeek: ";
    std::array<char, 256> line;
    message = message.substr(0, line.size() - program.size() - 1);
    auto end = std::copy(program.begin(), program.end(), line.begin());
    end = std::copy(message.begin(), message.end(), end);
    *end++ = '\n';
    write_all(err_stream_, {line.data(), static_cast<std::size_t>(end - line.begin())});
    std::exit(EXIT_FAILURE);
}

// A report that cannot be written ends the run: going on would only lose
// more of it. A reader that closed the pipe wanted no more, so that ends it
// quietly (with SIGPIPE at its default the write never returns: the process
// ends by the signal, as other Unix tools do).
void console::check_out(int error) {
    if (error == 0) return;
    if (!is_closed_pipe(error)) warn(err, "write error on standard output: ", std::string_view(error_text(error)));
    write_out(err_stream_, err.text);
    if (before_exit) before_exit();
    std::exit(EXIT_FAILURE);
}

}  // namespace tunepeek
