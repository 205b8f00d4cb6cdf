#pragma once

// The tests' output: every step of an entry, each with the text it gave
// standard output and standard error and whether a sync ended it, so that
// two runs are compared by what a terminal would be shown and when, not
// only by their texts.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "report/output.hpp"
#include "report/sink.hpp"

namespace tunepeek {

struct output_step {
    std::string out, err;
    bool synced = true;
    bool operator==(const output_step&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const output_step& step) {
    return os << "{out \"" << step.out << "\", err \"" << step.err << "\"" << (step.synced ? ", sync}" : "}");
}

class recorded_output final : public entry_output, public spill_target {
public:
    recorded_output() { out.overflow = err.overflow = this; }
    recorded_output(const recorded_output&) = delete;
    recorded_output& operator=(const recorded_output&) = delete;

    // A sync with nothing since the last changes nothing a reader sees.
    void sync() override {
        if (out.text.empty() && err.text.empty()) return;
        synced_.push_back({out.text, err.text, true});
        out.text.clear();
        err.text.clear();
    }
    // The tests do not refuse memory; a spill keeps its text in its step.
    void spill(sink& full, std::string_view more) override { full.text += more; }

    // The steps so far, the text since the last sync as the last of them.
    std::vector<output_step> steps() const {
        auto all = synced_;
        if (!out.text.empty() || !err.text.empty()) all.push_back({out.text, err.text, false});
        return all;
    }
    std::string out_text() const { return joined(&output_step::out); }
    std::string err_text() const { return joined(&output_step::err); }

private:
    std::string joined(std::string output_step::*stream) const {
        std::string text;
        for (const auto& step : steps()) text += step.*stream;
        return text;
    }

    std::vector<output_step> synced_;
};

}  // namespace tunepeek
