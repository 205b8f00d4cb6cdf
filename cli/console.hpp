#pragma once

#include <cstdlib>
#include <string_view>

#include "report/sink.hpp"
#ifdef TUNEPEEK_READ_AHEAD
#include "read_ahead/entry_record.hpp"
#include "read_ahead/read_ahead.hpp"
#endif

namespace tunepeek {

// Standard output and standard error. Standard error is written at every
// sync, as if unbuffered; standard output then too when it is a terminal,
// so that report and diagnostics keep their order there, or when there is
// no memory for its blocks, and otherwise in large blocks. Text that finds
// no memory is written at once, after all that is held. A console whose
// streams are -1 keeps its text (tests).
class console final : public spill_target {
public:
    console(int out_stream, int err_stream, bool out_terminal, bool err_terminal);
    console() : console(-1, -1, false, false) {}
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    sink out;
    sink err;

    // Called whenever a step has produced its lines. May end the run (status
    // 1) when standard output cannot be written.
    void sync();
    // Writes everything still held; may end the run as sync() does.
    void flush();
    // Writes `text` to standard output at once, without holding it (so
    // without memory); may end the run as sync() does.
    void write_out_now(std::string_view text);
    // Asks now for the room of standard output's blocks, which is otherwise
    // asked for with the first report text; release_out_room gives it back.
    void take_out_room();
    void release_out_room();
#ifdef TUNEPEEK_READ_AHEAD
    // From now on, keeps what is listed in `record` (a worker's console),
    // each sync ending a step, as the report's thread will write it; null
    // ends that.
    void record_into(entry_record* record) { record_ = record; }
    // Ends the record with the text given since the last sync.
    void end_record();
    // Stops the workers before a report that cannot be written ends the
    // run (null: none run). Some systems (Wine seen) hang in the process's
    // end when it comes while other threads are in the middle of a file.
    read_ahead* workers = nullptr;
#endif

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
#ifdef TUNEPEEK_READ_AHEAD
    entry_record* record_ = nullptr;
#endif
};

}  // namespace tunepeek
