/*
 * Starts threads on demand up to a fixed number and wakes sleepers by handing out permits. Until
 * allocate() has run, most_ is 0 and start_one() gives false. wake() first lowers sleeping_, then
 * releases as many permits, each of which lets one acquire() return.
 */
#include "read_ahead/workers.hpp"

#include <new>
#include <system_error>

namespace tunepeek {

void workers::allocate(unsigned most) {
    threads_.reset(new std::thread[most]);
    most_ = most;
}

bool workers::start_one() {
    const std::unique_lock lock(start_, std::try_to_lock);
    if (!lock.owns_lock() || no_more_) return false;
    const unsigned index = started_.load();
    if (index == most_) return false;
    // Counted before it runs, so that it never counts itself asleep unstarted.
    started_.store(index + 1);
    try {
        threads_[index] = std::thread(body_);
    } catch (const std::system_error&) {
        no_more_ = true;
    } catch (const std::bad_alloc&) {
        no_more_ = true;
    }
    // Taken back, or hold() would wait forever for a worker that never settles.
    if (no_more_) started_.store(index);
    return !no_more_;
}

void workers::wake(std::uint64_t wanted) {
    unsigned woken = 0;
    // With 3 asleep and 5 wanted, 3 are woken; the exchange keeps the count from passing below
    // zero.
    for (auto asleep = sleeping_.load(); asleep > 0 && woken < wanted; asleep = sleeping_.load())
        if (sleeping_.compare_exchange_weak(asleep, asleep - 1)) ++woken;
    if (woken > 0) wakes_.release(woken);
}

void workers::settle(bool prepared) {
    // Before settled_, so that awake() already leaves this worker out when hold() returns.
    if (!prepared) ended_.fetch_add(1);
    settled_.fetch_add(1);
}

void workers::hold() {
    {
        const std::lock_guard lock(start_);
        no_more_ = true;
    }
    while (settled_.load() != started_.load()) std::this_thread::yield();
}

void workers::stop() {
    if (!threads_ || stopped_) return;
    stopped_ = true;
    {
        // Waits out a start under way, so started_ is final below.
        const std::lock_guard lock(start_);
        no_more_ = true;
    }
    // Set before the permits, so that a woken worker finds it.
    stopping_.store(true);
    const unsigned started = started_.load();
    wakes_.release(started);
    for (unsigned i = 0; i < started; ++i)
        if (threads_[i].joinable()) threads_[i].join();
}

void workers::wake_count::release(unsigned count) {
    {
        const std::lock_guard lock(lock_);
        count_ += count;
    }
    if (count == 1)
        given_.notify_one();
    else
        given_.notify_all();
}

void workers::wake_count::acquire() {
    std::unique_lock lock(lock_);
    while (count_ == 0) given_.wait(lock);
    --count_;
}

}  // namespace tunepeek
