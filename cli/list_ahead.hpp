#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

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

// How a run comes to read ahead: whether its requests were seen to wait,
// and the files it listed before; and, where given, the response files
// whose descriptors a file's open may take when none is free.
struct ahead_start {
    bool requests_wait = false;
    std::size_t files_listed = 0;
    file_words* lists = nullptr;
};

// How reading ahead ended: every file listed; the run back to one by one
// (the files left in the source, `files_listed` counting those before);
// or not started, for want of memory (the file in hand listed, the rest
// left in the source).
struct ahead_end {
    enum { listed, back_to_one_by_one, not_started } how;
    std::size_t files_listed;
};

// Lists the files as list_one_by_one does, the same steps on both streams
// in the same order, while workers make the entries ahead (read_ahead).
// `list_in_hand()`, when given, lists the file the run was on when it
// switched (its word taken, its file open), once the workers have their
// first words, and tells whether its requests waited (request_watch). A
// run that read ahead on a slow request goes back to one by one when its
// requests no longer wait (ahead_policy::back_to_one_by_one).
template <typename Files, typename Opener, typename InHand = std::nullptr_t>
ahead_end list_ahead(listing& list, read_ahead::shape how, Files&& next_file, Opener open, ahead_start start = {},
                     InHand list_in_hand = nullptr) {
    const auto words = [&next_file](listed_word& into) { return next_file(into.word); };
    const auto make = [&open, &list](listed_word& word, request_watch& watch) {
        word.record.clear();
        auto file = watch([&] { return open(word.word.name); });
        // A line that names nothing is taken apart by the report's thread.
        if (watch.short_of_resources || line_names_nothing(word.word, static_cast<bool>(file))) {
            word.record.complete = false;
        } else if (!file) {
            make_entry(word, nullptr, list.output);
        } else {
            watched_file watched(*file, watch);
            make_entry(word, &watched, list.output);
        }
    };
    read_ahead ahead(how, words, make, prepare_to_make_entries, finish_making_entries);
    std::size_t files = start.files_listed;
    bool in_hand_listed = false;
    const auto in_hand = [&] {
        if constexpr (!std::is_null_pointer_v<InHand>) {
            if (in_hand_listed) return;
            in_hand_listed = true;
            const bool waited = list_in_hand();
            ahead.note_wait(waited);
            ++files;
        }
    };
    // A report that cannot be written ends the run; the workers stop first.
    struct stopping_first {
        std::function<void()>* hook;
        ~stopping_first() {
            if (hook) *hook = nullptr;
        }
    } registered{list.before_exit};
    if (list.before_exit) *list.before_exit = [&ahead] { ahead.stop(); };
    // A list opened (or opened again for its next piece) while no
    // descriptor is free has one once the file in hand is listed, and
    // closed, and the workers hold none: the words are taken from the
    // start, while that file is still open.
    struct held_for_lists {
        file_words* lists;
        ~held_for_lists() {
            if (lists) lists->when_no_descriptor_for_list(nullptr);
        }
    } holding{start.lists};
    if (start.lists)
        start.lists->when_no_descriptor_for_list([&] {
            in_hand();
            ahead.hold_workers();
        });
    if (!ahead.start(start.requests_wait)) {
        in_hand();
        return {ahead_end::not_started, files};
    }
    in_hand();
    // What has no record is listed here as one by one lists it; an open
    // short of a resource is tried again once the workers hold none, and
    // then with the descriptors the lists hold.
    const auto open_here = [&ahead, &open, lists = start.lists](const std::string& name) {
        request_watch watch;
        auto file = watch([&] { return open(name); });
        if (!watch.short_of_resources) return file;
        ahead.hold_workers();
        auto again = open(name);
        if (again || !lists || !open_lacked_descriptor() || !lists->give_up_lists()) return again;
        return open(name);
    };
    bool taking = true;
    while (const listed_word* next = ahead.next()) {
        const file_word& word = next->word;
        list.notes(word.notes);
        if (next->record.complete) {
            list.replay(next->record);
        } else {
            auto file = open_here(word.name);
            if (line_names_nothing(word, static_cast<bool>(file)))
                list_words_of_line(list, word, open_here);
            else
                list.entry(word.name, word.verbose, file ? &*file : nullptr);
        }
        ++files;
        if (taking && start.requests_wait && ahead.policy().back_to_one_by_one(files, ahead.counters())) {
            ahead.stop_taking_words();
            taking = false;
        }
    }
    if (!ahead.words_ended()) return {ahead_end::back_to_one_by_one, files};
    list.notes(ahead.closing_notes());
    return {ahead_end::listed, files};
}

}  // namespace tunepeek
