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
#include <vector>

#include "cli/file_reads.hpp"

namespace tunepeek {

// One word in command-line order, with what was gathered for it.
struct listed_word {
    std::string word;
    std::string notes;  // the argument words' diagnostics, due just before this word's entry
    file_reads reads;   // last: the end of its bytes is seldom touched
};

// Reads the files ahead of the report: worker threads gather the reads of
// the files named by the next words (at most `window` of them, which bounds
// what is held), while the one thread that writes the report takes the
// words in order. That thread also takes the words from their source, in
// batches, and wakes sleeping workers only then, so that the hand-offs cost
// nothing per file; when it finds the next file not yet taken by a worker
// it gathers it itself, and when it must wait for one it starts another
// worker, up to `most_workers`.
class read_ahead {
public:
    // The next word and the diagnostics given before it; false at the end
    // (with the diagnostics given after the last word).
    using word_source = std::function<bool(std::string& word, std::string& notes)>;
    // Fills the reads for one word; called on the workers, at the same time.
    using gatherer = std::function<void(const std::string& word, file_reads& reads)>;

    struct shape {
        std::size_t window;     // words held at most
        unsigned most_workers;  // threads that gather at most
        unsigned first_workers;  // threads started at once
        std::size_t batch;      // words a worker takes at a time
    };
    // Enough in flight for a disk that wants many requests at once and for
    // this machine's processors (platform/processors.hpp).
    static shape for_this_machine();

    read_ahead(shape how, word_source words, gatherer gather);
    ~read_ahead();
    read_ahead(const read_ahead&) = delete;
    read_ahead& operator=(const read_ahead&) = delete;

    // Starts the first workers; false when no thread could be started, or
    // no memory found for the window: nothing was taken from the source then.
    bool start();
    // The next word in order, its reads gathered; nullptr after the last.
    // Valid until the next call.
    listed_word* next();
    // The diagnostics given after the last word.
    const std::string& closing_notes() const { return closing_notes_; }

private:
    struct slot {
        std::atomic<bool> gathered{false};
        listed_word entry;  // last: the end of its bytes is seldom touched
    };
    void fill();
    void gather(std::uint64_t index);
    void work();
    void add_worker();
    slot& at(std::uint64_t index) { return slots_[index % how_.window]; }

    const shape how_;
    word_source words_;
    gatherer gather_;
    std::unique_ptr<slot[]> slots_;
    std::vector<std::thread> workers_;
    bool words_ended_ = false;
    bool entry_given_ = false;
    std::string closing_notes_;
    std::uint64_t consumed_ = 0;             // words handed out by next(); this thread's own
    std::atomic<std::uint64_t> published_{0};  // words in the window so far
    std::atomic<std::uint64_t> claimed_{0};    // words taken for gathering so far
    // Sleeping: workers when there is nothing to take, this thread when the
    // word it needs is being gathered.
    std::mutex sleep_;
    std::condition_variable work_arrived_;
    std::condition_variable word_gathered_;
    std::atomic<unsigned> sleeping_workers_{0};
    static constexpr std::uint64_t nothing_awaited = UINT64_MAX;
    std::atomic<std::uint64_t> awaited_{nothing_awaited};
    bool stopping_ = false;  // under sleep_
};

}  // namespace tunepeek
