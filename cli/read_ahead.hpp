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

#include "cli/file_reads.hpp"

namespace tunepeek {

// One word in command-line order, with what was gathered for it.
struct listed_word {
    std::string word;
    std::string notes;  // the argument words' diagnostics, due just before this word's entry
    file_reads reads;   // last: the end of its bytes is seldom touched
};

// Reads the files ahead of the report. The thread that writes the report
// takes the words from their source into a window of numbered slots (at
// most `window` words, which bounds what is held), a batch at a time;
// worker threads take the slots in batches and gather their files' reads;
// the report's thread takes the slots in order. A thread sleeps only when
// it has nothing to do, and is woken for a batch, never for a single file.
// When the report's next file has not been taken by a worker, the report's
// thread gathers it itself; so it never waits for a worker that is not
// already on its file.
class read_ahead {
public:
    // The next word and the diagnostics given before it; false at the end
    // (with the diagnostics given after the last word).
    using word_source = std::function<bool(std::string& word, std::string& notes)>;
    // Fills the reads for one word; called on the workers, at the same time.
    using gatherer = std::function<void(const std::string& word, file_reads& reads)>;

    struct shape {
        std::size_t window;  // words held at most
        unsigned workers;    // threads that gather
        std::size_t batch;   // words a worker takes at a time
        // Workers awake at most while the reads are served from the cache;
        // each worker whose last batch waited on the device adds one.
        unsigned awake_when_cached;
        // Better listed one by one until the reads are seen to wait on the device.
        bool one_by_one_while_cached;
    };
    // What suits this machine (platform/threads.hpp).
    static shape for_this_machine();

    // `prepare` runs on each worker as it starts, so that what a worker
    // holds it holds from then on (false: it cannot gather, and ends).
    read_ahead(const shape& how, word_source words, gatherer gather, std::function<bool()> prepare);
    ~read_ahead();
    read_ahead(const read_ahead&) = delete;
    read_ahead& operator=(const read_ahead&) = delete;

    // Starts the workers; false when no thread could be had, or no memory
    // for the window: nothing has been taken from the source then.
    bool start();
    // The next word in order, its reads gathered; nullptr after the last.
    // Valid until the next call.
    const listed_word* next();
    // The diagnostics given after the last word, once next() gave nullptr.
    const std::string& closing_notes() const { return closing_notes_; }

private:
    struct slot {
        std::atomic<bool> gathered{false};
        listed_word entry;
    };
    slot& at(std::uint64_t index) { return slots_[index % how_.window]; }
    void fill();
    void start_workers();
    void work();
    void gather(std::uint64_t index);
    void wait_until_gathered(std::uint64_t index);
    unsigned workers_awake() const { return started_.load() - sleeping_.load(); }
    unsigned workers_allowed() const { return how_.awake_when_cached + on_device_.load(); }
    std::uint64_t unclaimed() const { return published_.load() - claimed_.load(); }
    void wake_a_worker();

    const shape how_;
    word_source words_;
    gatherer gather_;
    std::function<bool()> prepare_;
    std::unique_ptr<slot[]> slots_;
    std::unique_ptr<std::thread[]> workers_;
    // Written by the first worker as it starts the others, under sleep_ once
    // starting_done_ is set.
    unsigned started_workers_ = 0;

    // This thread's: the words handed out by next(), and the source's end.
    std::uint64_t consumed_ = 0;
    bool entry_given_ = false;
    bool words_ended_ = false;
    std::string closing_notes_;
    // Words put in the window, and taken to be gathered.
    std::atomic<std::uint64_t> published_{0};
    std::atomic<std::uint64_t> claimed_{0};

    // Sleeping, and what the sleepers wait for.
    std::mutex sleep_;
    bool stopping_ = false;       // under sleep_
    bool starting_done_ = false;  // under sleep_
    unsigned prepared_ = 0;       // workers past prepare_, under sleep_
    std::condition_variable work_arrived_, slot_gathered_, workers_ready_;
    std::atomic<unsigned> started_{0};
    std::atomic<unsigned> sleeping_{0};
    std::atomic<unsigned> on_device_{0};  // workers whose last batch read from the device
    static constexpr std::uint64_t nothing = UINT64_MAX;
    std::atomic<std::uint64_t> awaited_{nothing};  // the slot the report's thread sleeps for
};

}  // namespace tunepeek
