#include "cli/read_ahead.hpp"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "platform/processors.hpp"

namespace tunepeek {

read_ahead::shape read_ahead::for_this_machine() {
    const unsigned processors = std::max(1u, usable_processors());
    shape how{};
    // A disk serves many requests at once far faster than one after
    // another, so a worker waiting on its read is worth having even where
    // the processors are few; where they are many, each keeps one busy.
    // All start at once: the memory they hold is then the same for every
    // run that reads ahead, however long.
    how.most_workers = std::min(64u, std::max(16u, 2 * processors));
    how.first_workers = how.most_workers;
    how.batch = 4;
    // Far more than are in flight, so that a slow file holds no worker up.
    how.window = 256;
    return how;
}

read_ahead::read_ahead(shape how, word_source words, gatherer gather)
    : how_(how), words_(std::move(words)), gather_(std::move(gather)) {}

read_ahead::~read_ahead() {
    {
        const std::lock_guard lock(sleep_);
        stopping_ = true;
    }
    work_arrived_.notify_all();
    for (auto& worker : workers_) worker.join();
}

bool read_ahead::start() {
    slots_.reset(new (std::nothrow) slot[how_.window]);
    if (!slots_) return false;
    for (unsigned i = 0; i < how_.first_workers; ++i) add_worker();
    return !workers_.empty();
}

void read_ahead::add_worker() {
    if (workers_.size() >= how_.most_workers) return;
    // A thread that cannot be had is no error: the others gather, or this one does.
    try {
        workers_.reserve(how_.most_workers);
        workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

// Takes words from the source until the window is full or the words end.
// Sleeping workers are woken after the first batch (so that they start on
// it while the rest is taken) and at the end, never per word.
void read_ahead::fill() {
    auto published = published_.load(std::memory_order_relaxed);
    std::size_t taken = 0;
    const auto wake_sleepers = [this] {
        if (sleeping_workers_.load() == 0) return;
        const std::lock_guard lock(sleep_);
        work_arrived_.notify_all();
    };
    while (published - consumed_ < how_.window) {
        slot& free = at(published);
        free.gathered.store(false, std::memory_order_relaxed);
        if (!words_(free.entry.word, free.entry.notes)) {
            words_ended_ = true;
            closing_notes_ = std::move(free.entry.notes);
            break;
        }
        published_.store(++published);
        if (++taken == how_.batch) wake_sleepers();
    }
    if (taken != how_.batch) wake_sleepers();
}

void read_ahead::gather(std::uint64_t index) {
    slot& taken = at(index);
    gather_(taken.entry.word, taken.entry.reads);
    taken.gathered.store(true);
    if (awaited_.load() == index) {
        const std::lock_guard lock(sleep_);
        word_gathered_.notify_one();
    }
}

void read_ahead::work() {
    for (;;) {
        auto first = claimed_.load(std::memory_order_relaxed);
        std::uint64_t end = first;
        while (end == first) {
            const auto published = published_.load(std::memory_order_acquire);
            if (first == published) break;
            const auto last = std::min<std::uint64_t>(first + how_.batch, published);
            if (claimed_.compare_exchange_weak(first, last, std::memory_order_acq_rel)) end = last;
        }
        if (end != first) {
            for (auto index = first; index < end; ++index) gather(index);
            continue;
        }
        std::unique_lock lock(sleep_);
        sleeping_workers_.fetch_add(1);
        while (!stopping_ && claimed_.load() == published_.load()) work_arrived_.wait(lock);
        sleeping_workers_.fetch_sub(1);
        if (stopping_) return;
    }
}

listed_word* read_ahead::next() {
    if (entry_given_) {
        ++consumed_;
        entry_given_ = false;
    }
    // Refilled a batch at a time, so that workers are woken once per batch.
    const std::size_t refill = std::max<std::size_t>(1, how_.window / 8);
    if (!words_ended_ && how_.window - (published_.load(std::memory_order_relaxed) - consumed_) >= refill) fill();
    if (consumed_ == published_.load(std::memory_order_relaxed)) return nullptr;

    slot& due = at(consumed_);
    if (!due.gathered.load(std::memory_order_acquire)) {
        auto unclaimed = consumed_;
        if (claimed_.compare_exchange_strong(unclaimed, consumed_ + 1, std::memory_order_acq_rel)) {
            gather_(due.entry.word, due.entry.reads);
        } else {
            // Taken but not gathered yet: one more worker would have kept ahead.
            add_worker();
            std::unique_lock lock(sleep_);
            awaited_.store(consumed_);
            while (!due.gathered.load()) word_gathered_.wait(lock);
            awaited_.store(nothing_awaited);
        }
    }
    entry_given_ = true;
    return &due.entry;
}

}  // namespace tunepeek
