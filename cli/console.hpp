#pragma once

#include <functional>
#include <string_view>

#include "report/output.hpp"
#include "report/sink.hpp"

namespace tunepeek {

// Standard output and standard error. Standard error is written at every
// sync, as if unbuffered; standard output then too when it is a terminal,
// so that report and diagnostics keep their order there, or when there is
// no memory for its blocks, and otherwise in large blocks. Text that finds
// no memory is written at once, after all that is held.
class console final : public entry_output, public spill_target {
public:
    console(int out_stream, int err_stream, bool out_terminal, bool err_terminal);
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // Called whenever a step has produced its lines. May end the run (status
    // 1) when standard output cannot be written.
    void sync() override;
    // Writes everything still held; may end the run as sync() does.
    void flush();
    // Writes `text` to standard output at once, without holding it (so
    // without memory); may end the run as sync() does.
    void write_out_now(std::string_view text);
    // Asks now for the room of standard output's blocks, which is otherwise
    // asked for with the first report text; release_out_room gives it back.
    void take_out_room();
    void release_out_room();

    // Runs just before a report that cannot be written ends the process:
    // whatever else is at work must stop first (some systems, Wine seen,
    // hang in the process's end while files are still being read).
    std::function<void()> before_exit;

    // The one diagnostic that ends the run (status 1): written without
    // memory, since it may be the want of memory that it reports.
    [[noreturn]] void fatal(std::string_view message);
    // Writes all that is held, then `more`, to the stream of `full`: `out`,
    // or standard error for any other sink (the words' diagnostics, which
    // then come before the entries they were to follow).
    void spill(sink& full, std::string_view more) override;

private:
    // Ends the run with status 1 when standard output could not be written.
    void check_out(int error);
    void ask_out_room();

    int out_stream_;
    int err_stream_;
    bool out_room_asked_ = false;
    bool out_blocks_ = false;  // standard output is written in blocks
};

}  // namespace tunepeek
