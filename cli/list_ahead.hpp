#pragma once

#include <string>

#include "cli/listing.hpp"
#include "platform/byte_source.hpp"
#include "platform/input_file.hpp"
#include "read_ahead/read_ahead.hpp"
#include "read_ahead/request_watch.hpp"
#include "report/entry_record.hpp"

namespace tunepeek {

// Obtains what the calling thread needs to make entries, so that what a
// worker holds is held from its start, whatever it lists later; false
// without the memory for it.
bool prepare_to_make_entries();
// Gives back what prepare_to_make_entries took for this thread.
void finish_making_entries();
// Makes the entry of `word` into its record, on the calling thread (a
// worker), from `file` (null when it cannot be opened), masked as `like`'s
// streams mask.
void make_entry(listed_word& word, byte_source* file, const entry_output& like);

// Lists the files as list_one_by_one does, the same steps on both streams
// in the same order, while workers make the entries ahead (read_ahead);
// `requests_wait` when the files listed before were seen to wait. False
// when it could not start: nothing was taken from `next_file` then.
// `lists`, where given, are the response files whose descriptors a file's
// open may take when none is free.
template <typename Files, typename Opener>
bool list_ahead(listing& list, read_ahead::shape how, Files&& next_file, Opener open, bool requests_wait = false,
                file_words* lists = nullptr) {
    const auto words = [&next_file](listed_word& into) { return next_file(into.word); };
    const auto make = [&open, &list](listed_word& word, request_watch& watch) {
        word.record.clear();
        auto file = watch([&] { return open(word.word.name); });
        if (watch.short_of_resources) {
            word.record.complete = false;
        } else if (!file) {
            make_entry(word, nullptr, list.output);
        } else {
            watched_file watched(*file, watch);
            make_entry(word, &watched, list.output);
        }
    };
    read_ahead ahead(how, words, make, prepare_to_make_entries, finish_making_entries);
    if (!ahead.start(requests_wait)) return false;
    // A report that cannot be written ends the run; the workers stop first.
    struct stopping_first {
        std::function<void()>* hook;
        ~stopping_first() {
            if (hook) *hook = nullptr;
        }
    } registered{list.before_exit};
    if (list.before_exit) *list.before_exit = [&ahead] { ahead.stop(); };
    // A list opened again for its next piece, and finding no descriptor,
    // has one once the workers hold none.
    struct held_for_lists {
        file_words* lists;
        ~held_for_lists() {
            if (lists) lists->when_no_descriptor_for_list(nullptr);
        }
    } holding{lists};
    if (lists) lists->when_no_descriptor_for_list([&ahead] { ahead.hold_workers(); });
    // What has no record is listed here as one by one lists it; an open
    // short of a resource is tried again once the workers hold none, and
    // then with the descriptors the lists hold.
    const auto open_here = [&ahead, &open, lists](const std::string& name) {
        request_watch watch;
        auto file = watch([&] { return open(name); });
        if (!watch.short_of_resources) return file;
        ahead.hold_workers();
        auto again = open(name);
        if (again || !lists || !open_lacked_descriptor() || !lists->give_up_lists()) return again;
        return open(name);
    };
    while (const listed_word* next = ahead.next()) {
        const file_word& word = next->word;
        list.notes(word.notes);
        if (next->record.complete) {
            list.replay(next->record);
        } else {
            auto file = open_here(word.name);
            list.entry(word.name, word.verbose, file ? &*file : nullptr);
        }
    }
    list.notes(ahead.closing_notes());
    return true;
}

}  // namespace tunepeek
