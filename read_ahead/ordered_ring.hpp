#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace tunepeek {

// A window of numbered slots, each holding a payload: one thread publishes
// them in order, any thread claims the next ones, whoever claimed one marks
// it made, and the publishing thread takes them in order, waiting for a
// slot until it is made. Each number's slot is its number modulo the window.
template <typename Payload>
class ordered_ring {
public:
    // Not make_unique, which would clear every slot's bytes; bad_alloc
    // passes to the caller.
    void allocate(std::size_t window) {
        slots_.reset(new slot[window]);
        window_ = window;
    }
    std::size_t window() const { return window_; }
    Payload& at(std::uint64_t index) { return slot_of(index).payload; }

    // The publishing thread's: the next slot to fill, then published.
    Payload& next_free() {
        slot& free = slot_of(published_.load(std::memory_order_relaxed));
        free.made.store(false, std::memory_order_relaxed);
        return free.payload;
    }
    void publish() { published_.fetch_add(1, std::memory_order_release); }
    std::uint64_t published() const { return published_.load(std::memory_order_acquire); }
    std::uint64_t unclaimed() const { return published_.load() - claimed_.load(); }

    // Claims up to `count` slots from the next unclaimed: [first, end),
    // empty when none is published unclaimed.
    std::pair<std::uint64_t, std::uint64_t> claim(std::uint64_t count) {
        auto first = claimed_.load(std::memory_order_relaxed);
        for (;;) {
            const auto published = published_.load(std::memory_order_acquire);
            if (first >= published) return {first, first};
            const auto end = std::min(first + count, published);
            if (claimed_.compare_exchange_weak(first, end, std::memory_order_acq_rel)) return {first, end};
        }
    }
    // The next unclaimed slot, if it is `index` or `any` is set.
    bool claim_one(std::uint64_t index, bool any, std::uint64_t& claimed) {
        auto next = claimed_.load(std::memory_order_relaxed);
        while (next == index || (any && next < published_.load(std::memory_order_relaxed)))
            if (claimed_.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel)) {
                claimed = next;
                return true;
            }
        return false;
    }

    bool is_made(std::uint64_t index) { return slot_of(index).made.load(std::memory_order_acquire); }
    // Made on the publishing thread itself: nobody waits for it.
    void made_here(std::uint64_t index) { slot_of(index).made.store(true, std::memory_order_relaxed); }
    void made(std::uint64_t index) {
        slot_of(index).made.store(true);
        if (awaited_.load() == index) {
            const std::lock_guard lock(due_lock_);
            slot_made_.notify_one();
        }
    }
    // The publishing thread sleeps until `index` is made.
    void sleep_until_made(std::uint64_t index) {
        std::unique_lock lock(due_lock_);
        awaited_.store(index);
        while (!slot_of(index).made.load()) slot_made_.wait(lock);
        awaited_.store(nothing);
    }

private:
    struct slot {
        std::atomic<bool> made{false};
        Payload payload;
    };
    slot& slot_of(std::uint64_t index) { return slots_[index % window_]; }

    std::unique_ptr<slot[]> slots_;
    std::size_t window_ = 0;
    std::atomic<std::uint64_t> published_{0};
    std::atomic<std::uint64_t> claimed_{0};
    std::mutex due_lock_;
    std::condition_variable slot_made_;
    static constexpr std::uint64_t nothing = UINT64_MAX;
    std::atomic<std::uint64_t> awaited_{nothing};  // the slot the publishing thread sleeps for
};

}  // namespace tunepeek
