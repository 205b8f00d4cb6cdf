#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "mpeg/stream.hpp"

namespace tunepeek {

// The entry of one word as a worker made it: the text bound for standard
// output and standard error, in the steps between which the listing synced
// its streams, and what the entry adds to the totals. The report's thread
// writes the steps and syncs where the listing did, so the streams see
// what one by one gives them, in the same order.
struct entry_record {
    // An entry syncs at most three times; a -v listing of a file without a
    // header can run to a megabyte, which is not held for the report. An
    // entry with a tag and a long name takes under 1 KiB; the window's
    // records are held in 4 MiB at most (1,024 slots at the most).
    static constexpr std::size_t most_steps = 4;
    static constexpr std::size_t most_bytes = 4096;

    struct step {
        std::size_t out = 0;  // the bytes for standard output, then
        std::size_t err = 0;  // those for standard error, in `text`
    };

    // False when the record does not hold the entry (a bound passed, no
    // memory, a resource short): the report's thread lists the word itself.
    bool complete = false;
    std::string text;
    std::array<step, most_steps> steps{};
    std::size_t step_count = 0;
    bool last_step_synced = false;
    run_totals totals{};

    void clear() {
        complete = true;
        text.clear();
        step_count = 0;
        last_step_synced = false;
        totals = {};
    }

    // Adds one step; past a bound the record is no longer complete.
    void add(std::string_view out, std::string_view err, bool synced) {
        if (!complete) return;
        if (step_count == most_steps || out.size() + err.size() > most_bytes - text.size()) {
            complete = false;
            text.clear();
            return;
        }
        text += out;
        text += err;
        steps[step_count++] = {out.size(), err.size()};
        last_step_synced = synced;
    }
};

}  // namespace tunepeek
