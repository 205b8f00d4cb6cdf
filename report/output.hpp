#pragma once

#include <cstdint>

#include "report/sink.hpp"

namespace tunepeek {

// What the totals line adds up: only files whose stream lines were printed.
struct run_totals {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t seconds = 0;

    void add(const run_totals& more) {
        files += more.files;
        bytes += more.bytes;
        seconds += more.seconds;
    }
};

// Where a file's entry goes: the text for standard output and for standard
// error, written in steps. Each step ends with sync(): what a terminal shows
// of the two streams, and in which order, is told by the steps alone, so
// every member must keep them (the console writes them, a recorder keeps
// them to be written later, the tests compare them).
class entry_output {
public:
    sink out;
    sink err;
    virtual void sync() = 0;

protected:
    ~entry_output() = default;
};

}  // namespace tunepeek
