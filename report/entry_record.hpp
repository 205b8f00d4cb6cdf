#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "report/output.hpp"

namespace tunepeek {

// The entry of one file as it was made away from the console: the text
// bound for standard output and standard error, in the steps between which
// the listing synced, and what the entry adds to the totals. Written out
// with replay(), it gives the console what listing the file there gives it.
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
    // memory, a resource short): the file is then listed from the file.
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

// Writes a complete record's steps to `to`, synced where the listing synced.
void replay(const entry_record& record, entry_output& to);

// An entry_output that keeps what it is given in a record, step by step.
// Text that finds no memory leaves the record incomplete.
class entry_recorder final : public entry_output, public spill_target {
public:
    entry_recorder() { out.overflow = err.overflow = this; }
    entry_recorder(const entry_recorder&) = delete;
    entry_recorder& operator=(const entry_recorder&) = delete;

    // Keeps what follows in `record`.
    void record_into(entry_record& record) { record_ = &record; }
    // Ends the record with the text given since the last sync (which may
    // need memory).
    void end_record();
    // Drops what is held, record and all, ready for the next.
    void reset();

    void sync() override;
    void spill(sink& full, std::string_view more) override;

private:
    entry_record* record_ = nullptr;
};

}  // namespace tunepeek
