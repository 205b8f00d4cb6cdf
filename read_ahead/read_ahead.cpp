#include "read_ahead/read_ahead.hpp"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/threads.hpp"
#include "report/memory.hpp"

namespace tunepeek {

read_ahead::shape read_ahead::for_this_machine() { return for_processors(usable_processors()); }

read_ahead::shape read_ahead::for_processors(unsigned processors) {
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
    // For a run's first files from the cache the threads' start costs more
    // than they save (measured: 100 cached files took 1.1 to 1.3 times as
    // long with workers from the 16th to the 64th file as one by one; 300
    // files 0.7 to 0.86 times).
    how.cached_from = 128;
    return how;
}

read_ahead::read_ahead(const shape& how, word_source words, entry_maker make, std::function<bool()> prepare,
                       std::function<void()> finish)
    : policy_(how), words_(std::move(words)), make_(std::move(make)), prepare_(std::move(prepare)),
      finish_(std::move(finish)), bound_(packed({how.bound, 0})), workers_([this] { work(); }) {}

read_ahead::~read_ahead() { stop(); }

void read_ahead::stop() {
    // Nothing more is claimed: a run that ends early waits for no window.
    bound_.store(packed({}));
    workers_.stop();
}

ahead_counters read_ahead::counters() const {
    ahead_counters now;
    now.awake = workers_.awake();
    now.sleeping = workers_.sleeping();
    now.unclaimed = ring_.unclaimed();
    now.in_progress = in_flight_.load();
    now.wait_score = wait_score_.load();
    now.in_flight = now.in_progress;
    now.most_in_flight = bound().most;
    return now;
}

bool read_ahead::start(bool requests_wait) {
    if (requests_wait) wait_score_.store(ahead_policy::waits_seen);
    if (!with_memory([&] {
            ring_.allocate(policy_.shape().window);
            workers_.allocate(policy_.shape().bound);
        }))
        return false;
    fill();
    return true;
}

// Wakes or starts one more worker while the policy wants one; while
// requests wait, as many as there are files for.
void read_ahead::add_worker() {
    for (;;) {
        const ahead_counters now = counters();
        if (!policy_.may_add_worker(now)) return;
        if (now.sleeping > 0)
            workers_.wake(1);
        else if (!workers_.start_one())
            return;
        if (!ahead_policy::requests_wait(now)) return;
    }
}

// Takes words from the source until the window is full or the words end.
void read_ahead::fill() {
    while (taking_words_ && ring_.published() - consumed_ < ring_.window()) {
        listed_word& free = ring_.next_free();
        if (!words_(free)) {
            words_ended_ = true;
            closing_notes_ = std::move(free.word.notes);
            break;
        }
        ring_.publish();
        // The workers awake take the new words as they finish their
        // claims; one is added only when none is, or a source that is slow
        // to give its words would keep them waiting.
        if (workers_.awake() == 0) add_worker();
    }
}

// Counts a file that waited up, one that did not down; once requests
// wait, the workers wake and start up to the bound.
void read_ahead::note_wait(bool waited) {
    auto score = wait_score_.load();
    int after = policy_.after_wait(score, waited);
    while (after != score && !wait_score_.compare_exchange_weak(score, after)) after = policy_.after_wait(score, waited);
    if (!ahead_policy::begins_to_wait(score, after)) return;
    const ahead_counters now = counters();
    const unsigned allowed = policy_.workers_allowed(now);
    if (allowed > now.awake) workers_.wake(std::min<std::uint64_t>(now.unclaimed, allowed - now.awake));
    add_worker();
}

// The bound after a worker's file: halved by a shortage, grown back by
// the files made without one.
void read_ahead::note_bound(bool short_of_resources) {
    auto bits = bound_.load();
    for (;;) {
        const flight_bound before = unpacked(bits);
        const flight_bound after = short_of_resources ? ahead_policy::after_shortage(before) : policy_.after_file(before);
        if (after == before || bound_.compare_exchange_weak(bits, packed(after))) return;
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
    note_bound(make_watched(ring_.at(index)));
    ring_.made(index);
}

void read_ahead::make_here(std::uint64_t index) {
    make_watched(ring_.at(index));
    ring_.made_here(index);
}

void read_ahead::hold_workers() {
    bound_.store(packed({}));
    workers_.hold();
    while (in_flight_.load() != 0) std::this_thread::yield();
}

// Claims words, if the policy lets this worker, and makes them; false when
// it took none.
bool read_ahead::claim_and_make() {
    // The claim is held against the bound before the words are taken, so
    // that the workers never hold more than the bound at once.
    ahead_counters now = counters();
    now.in_flight = in_flight_.fetch_add(1) + 1;
    std::pair<std::uint64_t, std::uint64_t> claimed{0, 0};
    if (policy_.may_claim(now)) claimed = ring_.claim(policy_.batch(now));
    if (claimed.first != claimed.second) {
        // More words may wait than this worker takes: another may help.
        add_worker();
        for (auto index = claimed.first; index < claimed.second; ++index) make_on_worker(index);
    }
    in_flight_.fetch_sub(1);
    return claimed.first != claimed.second;
}

void read_ahead::work() {
    struct at_end {
        const std::function<void()>& finish;
        ~at_end() { finish(); }
    } finished{finish_};
    const bool prepared = prepare_();
    workers_.settle(prepared);
    if (!prepared) return;
    for (;;) {
        if (claim_and_make()) continue;
        if (workers_.stopping()) return;
        workers_.sleep([this] { return policy_.stays_awake(counters()); });
    }
}

void read_ahead::wait_until_made(std::uint64_t index) {
    if (ring_.is_made(index)) return;
    // The workers awake have not kept ahead: this thread makes its file
    // itself, and one more worker may help. Made first: after a switch
    // on one slow request its wait tells at once whether requests wait,
    // before workers are started for them. Going back to one by one, the
    // file is listed so, not recorded.
    std::uint64_t claimed = 0;
    if (ring_.claim_one(index, false, claimed)) {
        if (taking_words_) {
            make_here(claimed);
            add_worker();
        } else {
            ring_.at(claimed).record.complete = false;
            ring_.made_here(claimed);
        }
        return;
    }
    if (taking_words_) add_worker();
    // While a worker has the due file, this thread makes the next one no
    // worker has taken, where the policy lets it.
    // A cached file takes a worker microseconds: waiting for it without
    // sleeping costs less than being woken for it. While requests wait it
    // takes milliseconds, and the processor is the workers'.
    ahead_counters now;
    now.wait_score = wait_score_.load();
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::microseconds(ahead_policy::may_help(now) ? 50 : 0);
    while (!ring_.is_made(index)) {
        now.wait_score = wait_score_.load();
        if (ring_.claim_one(index, ahead_policy::may_help(now), claimed)) {
            make_here(claimed);
            continue;
        }
        if (std::chrono::steady_clock::now() >= give_up) {
            ring_.sleep_until_made(index);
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
    const std::size_t window = ring_.window();
    const std::size_t refill = std::min(window, std::max<std::size_t>(policy_.shape().batch, window / 8));
    if (!words_ended_ && window - (ring_.published() - consumed_) >= refill) fill();
    if (consumed_ == ring_.published()) return nullptr;
    wait_until_made(consumed_);
    entry_given_ = true;
    return &ring_.at(consumed_);
}

}  // namespace tunepeek
