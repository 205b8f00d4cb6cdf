#pragma once

#include <cstdlib>

#include "report/sink.hpp"

namespace tunepeek {

// Standard output and standard error. Standard error is written at every
// sync, as if unbuffered; standard output then too when it is a terminal,
// so that report and diagnostics keep their order there, and otherwise in
// large blocks. A console whose streams are -1 keeps its text (tests).
class console {
public:
    console(int out_stream, int err_stream, bool out_terminal, bool err_terminal);
    console() : console(-1, -1, false, false) {}

    sink out;
    sink err;

    // Called whenever a step has produced its lines. May end the run (status
    // 1) when standard output cannot be written.
    void sync();
    // Writes everything still held; may end the run as sync() does.
    void flush();

private:
    // Ends the run with status 1 when standard output could not be written.
    void check_out(int error);

    int out_stream_;
    int err_stream_;
};

// The one diagnostic that ends the run: written, then the process ends with status 1.
template <typename... Parts>
[[noreturn]] void fatal(console& streams, const Parts&... parts) {
    warn(streams.err, parts...);
    streams.flush();
    std::exit(EXIT_FAILURE);
}

}  // namespace tunepeek
