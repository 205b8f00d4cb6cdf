#include "report/entry_record.hpp"

namespace tunepeek {

void replay(const entry_record& record, entry_output& to) {
    // Through append, which writes at once what finds no memory.
    const std::string_view text = record.text;
    std::size_t at = 0;
    for (std::size_t i = 0; i < record.step_count; ++i) {
        const auto& step = record.steps[i];
        append(to.out, text.substr(at, step.out));
        at += step.out;
        append(to.err, text.substr(at, step.err));
        at += step.err;
        if (i + 1 < record.step_count || record.last_step_synced) to.sync();
    }
}

void entry_recorder::sync() {
    record_->add(out.text, err.text, true);
    out.text.clear();
    err.text.clear();
}

void entry_recorder::end_record() {
    if (!out.text.empty() || !err.text.empty()) record_->add(out.text, err.text, false);
}

void entry_recorder::reset() {
    record_ = nullptr;
    // A -v listing of a file without a header leaves a megabyte of room.
    for (sink* stream : {&out, &err}) {
        stream->text.clear();
        stream->spilling = false;
        if (stream->text.capacity() > entry_record::most_bytes) std::string().swap(stream->text);
    }
}

void entry_recorder::spill(sink&, std::string_view) { record_->complete = false; }

}  // namespace tunepeek
