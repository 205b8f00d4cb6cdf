#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "read_ahead/request_watch.hpp"
#include "report/entry_record.hpp"
#include "words/file_word.hpp"

namespace tunepeek {

// One file in command-line order, with the entry made of it.
struct listed_word {
    file_word word;
    entry_record record;
};

// Makes the files' entries ahead of the report. The thread that writes the
// report takes the words from their source into a window of numbered slots
// (at most `window` words, which bounds what is held), a batch at a time;
// worker threads take the slots and make each word's entry into its
// record; the report's thread takes the slots in order. It makes a slot's
// entry itself when no worker has taken it, so it never waits for a worker
// that is not already on its file.
//
// Workers start as words wait unclaimed, one more at a time, up to the
// processors less one while the files come from the cache. Once the
// requests are seen to wait (request_watch, wait_score_), they start and
// wake up to the bound, whatever the processors, and take one file at a
// time. A request that
// failed for want of a resource leaves its word to the report's thread,
// which lists it one by one, and halves the workers' requests in flight.
class read_ahead {
public:
    // Fills the next file's word; false at the end (with the diagnostics
    // given after the last file in its notes).
    using word_source = std::function<bool(listed_word& into)>;
    // Makes a word's entry into its record, its requests watched by
    // `watch`; called on the workers at the same time, and on the report's
    // thread.
    using entry_maker = std::function<void(listed_word& word, request_watch& watch)>;

    struct shape {
        std::size_t window;          // words held at most
        unsigned bound;              // workers at most: the files in flight while requests wait
        std::size_t batch;           // words a worker takes at a time while none waits
        unsigned awake_when_cached;  // workers awake at most while no request waits
    };
    // What suits this machine (platform/threads.hpp).
    static shape for_this_machine();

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

    // False when there is no memory for the window: nothing has been taken
    // from the source then. `requests_wait`: as already seen (one by one).
    bool start(bool requests_wait);
    // The next word in order, its entry made (but where its record is not
    // complete); nullptr after the last. Valid until the next call.
    listed_word* next();
    // The diagnostics given after the last word, once next() gave nullptr.
    const std::string& closing_notes() const { return closing_notes_; }
    // Stops the workers' requests and starts for the rest of the run, and
    // waits until none is in flight and every worker started is past its
    // start (where the C library may open a file of its own): for the
    // report's thread, whose own request failed for want of a resource, so
    // that it may try once more as one by one.
    void hold_workers();

private:
    struct slot {
        std::atomic<bool> made{false};
        listed_word entry;
    };
    slot& at(std::uint64_t index) { return slots_[index % how_.window]; }
    void fill();
    void work();
    bool make_watched(listed_word& entry);
    void make_on_worker(std::uint64_t index);
    void make_here(std::uint64_t index);
    void made(std::uint64_t index);
    void note_wait(bool waited);
    void wait_until_made(std::uint64_t index);
    bool requests_wait() const { return wait_score_.load() >= waits_seen; }
    unsigned workers_awake() const { return started_.load() - sleeping_.load() - ended_.load(); }
    unsigned workers_allowed() const { return requests_wait() ? how_.bound : how_.awake_when_cached; }
    std::uint64_t unclaimed() const { return published_.load() - claimed_.load(); }
    void add_worker();
    bool start_worker();
    void wake_workers(bool all);
    void sleep();

    const shape how_;
    word_source words_;
    entry_maker make_;
    std::function<bool()> prepare_;
    std::function<void()> finish_;
    bool stopped_ = false;  // the report's thread's alone
    std::unique_ptr<slot[]> slots_;
    std::unique_ptr<std::thread[]> workers_;

    // This thread's: the words handed out by next(), and the source's end.
    std::uint64_t consumed_ = 0;
    bool entry_given_ = false;
    bool words_ended_ = false;
    std::string closing_notes_;
    // Words put in the window, and taken to be made.
    std::atomic<std::uint64_t> published_{0};
    std::atomic<std::uint64_t> claimed_{0};

    // Starting: one thread at a time starts one, under start_.
    std::mutex start_;
    bool no_more_workers_ = false;  // under start_
    std::atomic<unsigned> started_{0};
    std::atomic<unsigned> ended_{0};    // workers that could not prepare
    std::atomic<unsigned> settled_{0};  // workers past prepare, or ended

    // Requests: the files that waited of late less those that did not
    // (requests wait from two on: a file whose requests are held up by a
    // busy machine seldom comes twice in a row), the workers' requests in
    // flight and how many may be.
    static constexpr int waits_seen = 2;
    std::atomic<int> wait_score_{0};
    std::atomic<unsigned> in_flight_{0};
    std::atomic<unsigned> most_in_flight_;

    // Wakes handed out and not yet taken. Not std::counting_semaphore nor
    // std::atomic::wait: where the system has no futex (Windows), GCC 12's
    // library waits for them its own way, and with them runs hung under
    // Wine now and then.
    class wake_count {
    public:
        void release(unsigned count);
        void acquire();

    private:
        std::mutex lock_;
        std::condition_variable given_;
        unsigned count_ = 0;  // under lock_
    };

    // Sleeping: a worker sleeps on wakes_, counted in sleeping_ until one
    // is handed its wake, from when it counts as awake, so that the workers
    // woken never outnumber those allowed. The lock is taken only to sleep
    // and to wake, never to find out whether to.
    wake_count wakes_;
    std::atomic<unsigned> sleeping_{0};
    std::atomic<bool> stopping_{false};
    // The report's thread sleeps for its slot, under due_lock_.
    std::mutex due_lock_;
    std::condition_variable slot_made_;
    static constexpr std::uint64_t nothing = UINT64_MAX;
    std::atomic<std::uint64_t> awaited_{nothing};  // the slot the report's thread sleeps for
};

}  // namespace tunepeek
