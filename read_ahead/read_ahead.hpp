#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "read_ahead/ordered_ring.hpp"
#include "read_ahead/policy.hpp"
#include "read_ahead/request_watch.hpp"
#include "read_ahead/workers.hpp"
#include "report/entry_record.hpp"
#include "words/file_word.hpp"

namespace tunepeek {

// One file in command-line order, with the entry made of it.
struct listed_word {
    file_word word;
    entry_record record;
};

// Makes the files' entries ahead of the report. The thread that writes the
// report takes the words from their source into an ordered ring of slots
// (at most `window` words, which bounds what is held), a batch at a time;
// workers claim the slots and make each word's entry into its record; the
// report's thread takes the slots in order. It makes a slot's entry itself
// when no worker has claimed it, so it never waits for a worker that is
// not already on its file. When to add, wake, batch, help and back off is
// the policy's (ahead_policy), asked with the counters as loaded here.
class read_ahead {
public:
    using shape = ahead_shape;
    // Fills the next file's word; false at the end (with the diagnostics
    // given after the last file in its notes).
    using word_source = std::function<bool(listed_word& into)>;
    // Makes a word's entry into its record, its requests watched by
    // `watch`; called on the workers at the same time, and on the report's
    // thread.
    using entry_maker = std::function<void(listed_word& word, request_watch& watch)>;

    // What suits this machine (platform/threads.hpp).
    static shape for_this_machine();
    // What suits a machine of `processors` (at least 1).
    static shape for_processors(unsigned processors);

    // `prepare` runs on each worker as it starts, so that what a worker
    // holds it holds from then on (false: it cannot make entries, and ends);
    // `finish` as it ends, to give that back.
    read_ahead(const shape& how, word_source words, entry_maker make, std::function<bool()> prepare,
               std::function<void()> finish);
    ~read_ahead();
    // Ends the workers and waits for them, as the end of the run does;
    // also where the run ends early (a report that cannot be written), so
    // that the process never ends with workers in the middle of a file.
    void stop();
    read_ahead(const read_ahead&) = delete;
    read_ahead& operator=(const read_ahead&) = delete;

    // Takes the first words, for the workers to begin on. False when there
    // is no memory for the window: nothing has been taken from the source
    // then. `requests_wait`: as already seen (one by one).
    bool start(bool requests_wait);
    // The next word in order, its entry made (but where its record is not
    // complete); nullptr after the last, or after the last taken once
    // stop_taking_words() was called. Valid until the next call.
    listed_word* next();
    // No more words are taken from the source: those taken are given, the
    // rest stay there. No worker is added from now on, and a word no
    // worker has claimed is given without a record, for the caller to list
    // one by one.
    void stop_taking_words() { taking_words_ = false; }
    bool words_ended() const { return words_ended_; }
    // The diagnostics given after the last word, once next() gave nullptr.
    const std::string& closing_notes() const { return closing_notes_; }
    // Stops the workers' requests and starts for the rest of the run, and
    // waits until none is in flight and every worker started is past its
    // start (where the C library may open a file of its own): for the
    // report's thread, whose own request failed for want of a resource, so
    // that it may try once more as one by one.
    void hold_workers();

    // Counts a file listed elsewhere (the file in hand at the switch) that
    // waited or not, as the workers count theirs.
    void note_wait(bool waited);

    const ahead_policy& policy() const { return policy_; }
    ahead_counters counters() const;

private:
    void fill();
    void work();
    bool claim_and_make();
    bool make_watched(listed_word& entry);
    void make_on_worker(std::uint64_t index);
    void make_here(std::uint64_t index);
    void note_bound(bool short_of_resources);
    void wait_until_made(std::uint64_t index);
    flight_bound bound() const { return unpacked(bound_.load()); }
    void add_worker();

    static std::uint64_t packed(flight_bound bound) { return std::uint64_t{bound.most} << 32 | bound.finished; }
    static flight_bound unpacked(std::uint64_t bits) {
        return {static_cast<unsigned>(bits >> 32), static_cast<unsigned>(bits & 0xFFFF'FFFFu)};
    }

    const ahead_policy policy_;
    word_source words_;
    entry_maker make_;
    std::function<bool()> prepare_;
    std::function<void()> finish_;
    ordered_ring<listed_word> ring_;

    // This thread's: the words handed out by next(), and the source's end.
    std::uint64_t consumed_ = 0;
    bool entry_given_ = false;
    bool words_ended_ = false;
    bool taking_words_ = true;
    std::string closing_notes_;

    // The files that waited of late less those that did not; the workers'
    // claims held against the bound (which are also the workers on a claim
    // of theirs), and the bound with its files finished since it last
    // changed, packed so that it changes whole.
    std::atomic<int> wait_score_{0};
    std::atomic<unsigned> in_flight_{0};
    std::atomic<std::uint64_t> bound_;

    // Last, so that the workers end before what they use.
    workers workers_;
};

}  // namespace tunepeek
