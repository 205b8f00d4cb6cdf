#include "read_ahead/read_ahead.hpp"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "platform/threads.hpp"
#include "report/memory.hpp"

namespace tunepeek {

read_ahead::shape read_ahead::for_this_machine() {
    const unsigned processors = usable_processors();
    shape how{};
    // A share, a stick or a disk answers many requests at once far faster
    // than one after another; 64 in flight is what most want at the most.
    how.bound = 64;
    // Far more than are in flight, so that a slow file holds up no worker;
    // with many processors, wide enough that the workers go on while the
    // report's file is in the hands of one that the system has set aside
    // for a while (a time slice of milliseconds): 15 processors with 256
    // slots ran dry, slept and were woken again a few times a run, at 3
    // or 4 futex calls each. Few processors list faster through a narrow
    // window, which stays in their caches (2 processors: 1.45 to 1.54 times
    // the floor with 256 slots, 1.19 to 1.30 with 1,024).
    how.window = std::clamp<std::size_t>(64 * std::size_t{processors}, 256, 1024);
    how.batch = 8;
    // Where the files come from the cache, a worker is worth no more than
    // a processor, and the report's thread wants one of them: on one
    // processor the report's thread lists every file itself until a
    // request waits.
    how.awake_when_cached = processors - 1;
    return how;
}

read_ahead::read_ahead(const shape& how, word_source words, entry_maker make, std::function<bool()> prepare,
                       std::function<void()> finish)
    : how_(how), words_(std::move(words)), make_(std::move(make)), prepare_(std::move(prepare)),
      finish_(std::move(finish)),
      most_in_flight_(how.bound) {}

read_ahead::~read_ahead() { stop(); }

void read_ahead::stop() {
    if (!workers_ || stopped_) return;
    stopped_ = true;
    {
        const std::lock_guard lock(start_);
        no_more_workers_ = true;
    }
    // Nothing more is claimed: a run that ends early waits for no window.
    most_in_flight_.store(0);
    stopping_.store(true);
    const unsigned started = started_.load();
    wakes_.release(started);
    for (unsigned i = 0; i < started; ++i)
        if (workers_[i].joinable()) workers_[i].join();
}

bool read_ahead::start(bool requests_wait) {
    if (requests_wait) wait_score_.store(waits_seen);
    // Not make_unique, which would clear every slot's bytes.
    return with_memory([&] {
        slots_.reset(new slot[how_.window]);
        workers_.reset(new std::thread[how_.bound]);
    });
}

// Wakes or starts one more worker, where one more may be awake and enough
// words wait; while requests wait, as many as there are words for.
void read_ahead::add_worker() {
    for (;;) {
        if (workers_awake() >= workers_allowed() || most_in_flight_.load() == 0) return;
        if (requests_wait()) {
            if (workers_awake() >= unclaimed()) return;
        } else {
            // While the files come from the cache, a worker is added only
            // for a few batches' worth: the workers awake grow while words
            // pile up, not each time the report's thread gives a handful more.
            const std::size_t worth = std::max<std::size_t>(1, std::min(how_.window / 2, 4 * how_.batch));
            if (unclaimed() < worth) return;
        }
        if (sleeping_.load() > 0)
            wake_workers(false);
        else if (!start_worker())
            return;
        if (!requests_wait()) return;
    }
}

void read_ahead::wake_count::release(unsigned count) {
    {
        const std::lock_guard lock(lock_);
        count_ += count;
    }
    if (count == 1)
        given_.notify_one();
    else
        given_.notify_all();
}

void read_ahead::wake_count::acquire() {
    std::unique_lock lock(lock_);
    while (count_ == 0) given_.wait(lock);
    --count_;
}

// Wakes one sleeping worker, or as many as there are words unclaimed.
void read_ahead::wake_workers(bool all) {
    const auto wanted = all ? unclaimed() : 1;
    unsigned woken = 0;
    for (auto asleep = sleeping_.load(); asleep > 0 && woken < wanted; asleep = sleeping_.load())
        if (sleeping_.compare_exchange_weak(asleep, asleep - 1)) ++woken;
    if (woken > 0) wakes_.release(woken);
}

// Sleeps until woken, unless words came meanwhile that this worker may take.
void read_ahead::sleep() {
    sleeping_.fetch_add(1);
    if (unclaimed() > 0 && workers_awake() < workers_allowed() && most_in_flight_.load() > 0) {
        // Awake again, unless a waker counted this worker woken already.
        auto asleep = sleeping_.load();
        while (asleep > 0 && !sleeping_.compare_exchange_weak(asleep, asleep - 1)) {
        }
        if (asleep > 0) return;
    }
    wakes_.acquire();
}

// One thread starts a worker at a time; the others go on with their work
// (false: none was started).
// A thread that cannot be had is no error: those started make the entries,
// and the report's thread makes whatever none has taken.
bool read_ahead::start_worker() {
    const std::unique_lock lock(start_, std::try_to_lock);
    if (!lock.owns_lock() || no_more_workers_) return false;
    const unsigned index = started_.load();
    if (index == how_.bound) return false;
    // Counted before it runs, so that it never counts itself asleep unstarted.
    started_.store(index + 1);
    try {
        workers_[index] = std::thread([this] { work(); });
    } catch (const std::system_error&) {
        no_more_workers_ = true;
    } catch (const std::bad_alloc&) {
        no_more_workers_ = true;
    }
    if (no_more_workers_) started_.store(index);
    return !no_more_workers_;
}

// Takes words from the source until the window is full or the words end.
void read_ahead::fill() {
    auto published = published_.load(std::memory_order_relaxed);
    while (published - consumed_ < how_.window) {
        slot& free = at(published);
        free.made.store(false, std::memory_order_relaxed);
        if (!words_(free.entry)) {
            words_ended_ = true;
            closing_notes_ = std::move(free.entry.word.notes);
            break;
        }
        published_.store(++published);
        // The workers awake take the new words as they finish their
        // batches; one is added only when none is, or a source that is
        // slow to give its words would keep them waiting.
        if (workers_awake() == 0) add_worker();
    }
}

// Counts a file that waited up, one that did not down; once requests
// wait, the workers wake and start up to the bound.
void read_ahead::note_wait(bool waited) {
    auto score = wait_score_.load();
    if (!waited) {
        while (score > 0 && !wait_score_.compare_exchange_weak(score, score - 1)) {
        }
        return;
    }
    while (score < static_cast<int>(how_.bound) && !wait_score_.compare_exchange_weak(score, score + 1)) {
    }
    if (score + 1 != waits_seen) return;
    if (sleeping_.load() > 0) wake_workers(true);
    add_worker();
}

void read_ahead::made(std::uint64_t index) {
    at(index).made.store(true);
    if (awaited_.load() == index) {
        const std::lock_guard lock(due_lock_);
        slot_made_.notify_one();
    }
}

// Makes the entry, its requests watched; whether one failed for want of a
// resource, which is no verdict on the file: the report's thread lists it.
bool read_ahead::make_watched(listed_word& entry) {
    request_watch watch;
    make_(entry, watch);
    note_wait(watch.waited());
    if (watch.short_of_resources) entry.record.complete = false;
    return watch.short_of_resources;
}

void read_ahead::make_on_worker(std::uint64_t index) {
    listed_word& entry = at(index).entry;
    if (in_flight_.fetch_add(1) >= most_in_flight_.load()) {
        entry.record.complete = false;
    } else if (make_watched(entry)) {
        // Fewer requests are in flight from now on.
        auto most = most_in_flight_.load();
        while (most > 0 && !most_in_flight_.compare_exchange_weak(most, most / 2)) {
        }
    }
    in_flight_.fetch_sub(1);
    made(index);
}

void read_ahead::make_here(std::uint64_t index) {
    make_watched(at(index).entry);
    at(index).made.store(true, std::memory_order_relaxed);
}

void read_ahead::hold_workers() {
    {
        const std::lock_guard lock(start_);
        no_more_workers_ = true;
    }
    most_in_flight_.store(0);
    while (in_flight_.load() != 0 || settled_.load() != started_.load()) std::this_thread::yield();
}

void read_ahead::work() {
    struct at_end {
        const std::function<void()>& finish;
        ~at_end() { finish(); }
    } finished{finish_};
    const bool prepared = prepare_();
    if (!prepared) ended_.fetch_add(1);
    settled_.fetch_add(1);
    if (!prepared) return;
    for (;;) {
        auto first = claimed_.load(std::memory_order_relaxed);
        std::uint64_t end = first;
        while (end == first && workers_awake() <= workers_allowed() && most_in_flight_.load() > 0) {
            const auto published = published_.load(std::memory_order_acquire);
            if (first == published) break;
            // While requests wait, a batch would hold up the files behind
            // its first on one worker.
            const auto take = requests_wait() ? 1 : how_.batch;
            const auto last = std::min<std::uint64_t>(first + take, published);
            if (claimed_.compare_exchange_weak(first, last, std::memory_order_acq_rel)) end = last;
        }
        if (end != first) {
            // More words wait than this worker takes: another may help.
            add_worker();
            for (auto index = first; index < end; ++index) make_on_worker(index);
            continue;
        }
        if (stopping_.load()) return;
        sleep();
    }
}

void read_ahead::wait_until_made(std::uint64_t index) {
    slot& due = at(index);
    if (due.made.load(std::memory_order_acquire)) return;
    // The workers awake have not kept ahead: one more may help.
    add_worker();
    // While a worker has the due file, this thread makes the next one no
    // worker has taken; but not while requests wait, when it would sit on
    // one and the report wait for it.
    // A cached file takes a worker microseconds: waiting for it without
    // sleeping costs less than being woken for it. While requests wait it
    // takes milliseconds, and the processor is the workers'.
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::microseconds(requests_wait() ? 0 : 50);
    while (!due.made.load(std::memory_order_acquire)) {
        auto next_free = claimed_.load(std::memory_order_relaxed);
        const bool helping = next_free == index || (!requests_wait() && next_free < published_.load());
        if (helping && claimed_.compare_exchange_weak(next_free, next_free + 1, std::memory_order_acq_rel)) {
            make_here(next_free);
            continue;
        }
        if (!helping && std::chrono::steady_clock::now() >= give_up) {
            std::unique_lock lock(due_lock_);
            awaited_.store(index);
            while (!due.made.load()) slot_made_.wait(lock);
            awaited_.store(nothing);
            return;
        }
    }
}

listed_word* read_ahead::next() {
    if (entry_given_) {
        ++consumed_;
        entry_given_ = false;
    }
    // Refilled a batch of slots at a time, not one per file.
    const std::size_t refill = std::max<std::size_t>(how_.batch, how_.window / 8);
    if (!words_ended_ && how_.window - (published_.load(std::memory_order_relaxed) - consumed_) >= std::min(refill, how_.window))
        fill();
    if (consumed_ == published_.load(std::memory_order_relaxed)) return nullptr;
    wait_until_made(consumed_);
    entry_given_ = true;
    return &at(consumed_).entry;
}

}  // namespace tunepeek
