#pragma once

#include <cstdlib>

#include "cli/sink.hpp"

namespace tunepeek {

// Standard output and standard error. Standard error is written at every
// sync, as if unbuffered; standard output then too when it is a terminal,
// so that report and diagnostics keep their order there, and otherwise in
// large blocks. A console whose descriptors are -1 keeps its text (tests).
class console {
public:
    console(int out_fd, int err_fd, bool out_terminal, bool err_terminal);
    console() : console(-1, -1, false, false) {}

    sink out;
    sink err;

    // Called whenever a step has produced its lines.
    void sync();
    // Writes everything still held.
    void flush();

private:
    // Ends the run with status 1 when standard output could not be written.
    void check_out(int error);

    int out_fd_;
    int err_fd_;
};

// The one diagnostic that ends the run: written, then the process ends with status 1.
template <typename... Parts>
[[noreturn]] void fatal(console& terminal, const Parts&... parts) {
    warn(terminal.err, parts...);
    terminal.flush();
    std::exit(EXIT_FAILURE);
}

}  // namespace tunepeek
