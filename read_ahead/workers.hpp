#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tunepeek {

// Threads that run the same body, started one at a time as they are
// wanted, put to sleep and woken by counters alone (the lock is taken only
// to sleep and to wake, never to find out whether to).
class workers {
public:
    explicit workers(std::function<void()> body) : body_(std::move(body)) {}
    ~workers() { stop(); }
    workers(const workers&) = delete;
    workers& operator=(const workers&) = delete;

    // Room for `most` threads; bad_alloc passes to the caller.
    void allocate(unsigned most);

    // A worker counts as awake from the moment a wake is handed to it, so
    // that the workers woken never outnumber those allowed.
    unsigned awake() const { return started_.load() - sleeping_.load() - ended_.load(); }
    unsigned sleeping() const { return sleeping_.load(); }

    // One thread starts a worker at a time; the others go on with their
    // work (false: none was started). A thread that cannot be had is no
    // error: those started do the work.
    bool start_one();
    // Wakes up to `wanted` sleeping workers.
    void wake(std::uint64_t wanted);
    // The calling worker sleeps until woken, unless `still_wanted()`, asked
    // once it counts as sleeping (so that no wake is missed), says
    // otherwise.
    template <typename Wanted>
    void sleep(Wanted still_wanted) {
        sleeping_.fetch_add(1);
        if (still_wanted()) {
            // Awake again, unless a waker counted this worker woken already.
            auto asleep = sleeping_.load();
            while (asleep > 0 && !sleeping_.compare_exchange_weak(asleep, asleep - 1)) {
            }
            if (asleep > 0) return;
        }
        wakes_.acquire();
    }
    // The calling worker is past its start (`prepared`: false when it
    // cannot work, and ends).
    void settle(bool prepared);
    // No worker starts from now on; waits until every one started is past
    // its start (where the C library may open a file of its own).
    void hold();
    bool stopping() const { return stopping_.load(); }
    // Ends the workers (each returns from its body when it finds
    // stopping()) and waits for them.
    void stop();

private:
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

    std::function<void()> body_;
    std::unique_ptr<std::thread[]> threads_;
    unsigned most_ = 0;
    bool stopped_ = false;  // the owner's alone

    std::mutex start_;
    bool no_more_ = false;  // under start_
    std::atomic<unsigned> started_{0};
    std::atomic<unsigned> ended_{0};    // workers that could not prepare
    std::atomic<unsigned> settled_{0};  // workers past their start, or ended

    wake_count wakes_;
    std::atomic<unsigned> sleeping_{0};
    std::atomic<bool> stopping_{false};
};

}  // namespace tunepeek
