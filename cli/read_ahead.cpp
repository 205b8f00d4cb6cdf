#include "cli/read_ahead.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "platform/threads.hpp"
#include "report/memory.hpp"

namespace tunepeek {

read_ahead::shape read_ahead::for_this_machine() {
    const unsigned processors = usable_processors();
    shape how{};
    // A disk serves many requests at once far faster than one after
    // another, so a worker waiting on its read is worth having even where
    // the processors are few.
    how.workers = std::min(64u, std::max(16u, 2 * processors));
    // Where the reads come from the cache, a worker is worth no more than a
    // processor, and the report's thread wants one of them.
    how.awake_when_cached = std::max(1u, processors - 1);
    // Far more than are in flight, so that a slow file holds up no worker.
    how.window = 256;
    how.batch = 8;
    // On one processor the threads would only take turns, unless the
    // reads wait on the device.
    how.one_by_one_while_cached = processors == 1;
    return how;
}

read_ahead::read_ahead(const shape& how, word_source words, gatherer gather, std::function<bool()> prepare)
    : how_(how), words_(std::move(words)), gather_(std::move(gather)), prepare_(std::move(prepare)) {}

read_ahead::~read_ahead() {
    if (!workers_ || !workers_[0].joinable()) return;
    {
        // Every worker has taken its room before any ends, so that a short
        // run holds what a long one does.
        std::unique_lock lock(sleep_);
        workers_ready_.wait(lock, [this] { return starting_done_ && prepared_ == started_workers_; });
        stopping_ = true;
    }
    work_arrived_.notify_all();
    // The first worker has started the others by the time it ends.
    workers_[0].join();
    for (unsigned i = 1; i < started_workers_; ++i) workers_[i].join();
}

bool read_ahead::start() {
    // Not make_unique, which would clear every slot's bytes: only the bytes
    // read are ever touched.
    const bool room = with_memory([&] {
        slots_.reset(new slot[how_.window]);
        workers_.reset(new std::thread[std::max(1u, how_.workers)]);
    });
    if (!room) return false;
    try {
        workers_[0] = std::thread([this] {
            start_workers();
            work();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// The first worker starts the others, so that the report's thread can begin
// at once. A thread that cannot be had is no error: the ones started
// gather, and the report's thread gathers whatever none has taken.
void read_ahead::start_workers() {
    started_workers_ = 1;
    started_.store(1);
    try {
        for (; started_workers_ < how_.workers; started_.store(++started_workers_))
            workers_[started_workers_] = std::thread([this] { work(); });
    } catch (const std::system_error&) {
    }
    const std::lock_guard lock(sleep_);
    starting_done_ = true;
    workers_ready_.notify_all();
}

// Takes words from the source until the window is full or the words end.
void read_ahead::fill() {
    auto published = published_.load(std::memory_order_relaxed);
    while (published - consumed_ < how_.window) {
        slot& free = at(published);
        free.gathered.store(false, std::memory_order_relaxed);
        if (!words_(free.entry.word, free.entry.notes)) {
            words_ended_ = true;
            closing_notes_ = std::move(free.entry.notes);
            break;
        }
        published_.store(++published);
        // The workers awake take the new words as they finish their
        // batches; one is woken only when none is.
        if (workers_awake() == 0) wake_a_worker();
    }
}

// Wakes one more worker, if one sleeps and one more may be awake.
void read_ahead::wake_a_worker() {
    if (sleeping_.load() == 0 || workers_awake() >= workers_allowed()) return;
    const std::lock_guard lock(sleep_);
    work_arrived_.notify_one();
}

void read_ahead::gather(std::uint64_t index) {
    slot& taken = at(index);
    gather_(taken.entry.word, taken.entry.reads);
    taken.gathered.store(true);
    if (awaited_.load() == index) {
        const std::lock_guard lock(sleep_);
        slot_gathered_.notify_one();
    }
}

void read_ahead::work() {
    const bool prepared = prepare_();
    {
        const std::lock_guard lock(sleep_);
        ++prepared_;
        workers_ready_.notify_all();
    }
    if (!prepared) return;
    bool waited_on_device = false;
    for (;;) {
        auto first = claimed_.load(std::memory_order_relaxed);
        std::uint64_t end = first;
        while (end == first && workers_awake() <= workers_allowed()) {
            const auto published = published_.load(std::memory_order_acquire);
            if (first == published) break;
            const auto last = std::min<std::uint64_t>(first + how_.batch, published);
            if (claimed_.compare_exchange_weak(first, last, std::memory_order_acq_rel)) end = last;
        }
        if (end != first) {
            // More words wait than this worker takes: another may help.
            if (unclaimed() >= how_.batch) wake_a_worker();
            const auto device_reads = device_reads_of_this_thread();
            for (auto index = first; index < end; ++index) gather(index);
            // Reads that wait on the device are worth more workers awake.
            const bool on_device = device_reads_of_this_thread() != device_reads;
            if (on_device != waited_on_device) {
                waited_on_device = on_device;
                if (on_device)
                    on_device_.fetch_add(1);
                else
                    on_device_.fetch_sub(1);
            }
            continue;
        }
        std::unique_lock lock(sleep_);
        sleeping_.fetch_add(1);
        while (!stopping_ && (unclaimed() == 0 || workers_awake() >= workers_allowed())) work_arrived_.wait(lock);
        sleeping_.fetch_sub(1);
        if (stopping_) return;
    }
}

void read_ahead::wait_until_gathered(std::uint64_t index) {
    slot& due = at(index);
    if (due.gathered.load(std::memory_order_acquire)) return;
    // The workers awake have not kept ahead: one more may help.
    wake_a_worker();
    // While a worker has the due file, this thread gathers the next one no
    // worker has taken; but not while the reads wait on the device, when
    // it would sit on one and the report wait for it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    while (!due.gathered.load(std::memory_order_acquire)) {
        auto next_free = claimed_.load(std::memory_order_relaxed);
        const bool helping = next_free == index || (on_device_.load() == 0 && next_free < published_.load());
        if (helping && claimed_.compare_exchange_weak(next_free, next_free + 1, std::memory_order_acq_rel)) {
            gather(next_free);
            continue;
        }
        // A file in the cache takes a worker microseconds: waiting for it
        // without sleeping costs less than being woken for it.
        if (!helping && std::chrono::steady_clock::now() >= give_up) {
            std::unique_lock lock(sleep_);
            awaited_.store(index);
            while (!due.gathered.load()) slot_gathered_.wait(lock);
            awaited_.store(nothing);
            return;
        }
    }
}

const listed_word* read_ahead::next() {
    if (entry_given_) {
        ++consumed_;
        entry_given_ = false;
    }
    // Refilled a batch of slots at a time, not one per file.
    const std::size_t refill = std::max<std::size_t>(how_.batch, how_.window / 8);
    if (!words_ended_ && how_.window - (published_.load(std::memory_order_relaxed) - consumed_) >= std::min(refill, how_.window))
        fill();
    if (consumed_ == published_.load(std::memory_order_relaxed)) return nullptr;
    wait_until_gathered(consumed_);
    entry_given_ = true;
    return &at(consumed_).entry;
}

}  // namespace tunepeek
