#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tunepeek {

// The sizes reading ahead works with.
struct ahead_shape {
    std::size_t window;          // words held at most
    unsigned bound;              // workers at most: the files in flight while requests wait
    std::size_t batch;           // words a worker takes at a time while none waits
    unsigned awake_when_cached;  // workers awake at most while no request waits
    std::size_t cached_from;     // files listed one by one before reading ahead from the cache
};

// What the mechanism counted, as it loaded it: the policy decides from
// these alone, with no thread and no clock.
struct ahead_counters {
    unsigned awake = 0;          // workers running or handed a wake
    unsigned sleeping = 0;       // workers waiting for a wake
    std::uint64_t unclaimed = 0;  // words in the window that no thread has taken
    unsigned in_progress = 0;    // workers on a claim of theirs
    int wait_score = 0;          // files that waited of late less those that did not
    unsigned in_flight = 0;      // claims the workers hold against the bound
    unsigned most_in_flight = 0;  // the bound as it stands
};

// The bound of the workers' requests in flight, and the files finished
// without a shortage since it last changed.
struct flight_bound {
    unsigned most = 0;
    unsigned finished = 0;
    friend bool operator==(const flight_bound&, const flight_bound&) = default;
};

// When reading ahead starts, adds and wakes workers, batches, lets the
// report's thread help, and backs off.
class ahead_policy {
public:
    // A file waited when two of its requests were slow (request_watch); the
    // requests wait from a score of two on: a file whose requests a busy
    // machine held up seldom comes twice in a row.
    static constexpr int waits_seen = 2;

    explicit constexpr ahead_policy(const ahead_shape& how) : how_(how) {}
    constexpr const ahead_shape& shape() const { return how_; }

    // Whether the run, one by one so far, reads ahead from here: from the
    // first slow request (`slow_in_a_row`: the files in a row, this one
    // too, with a request of 50 µs or more), or after its first files from
    // the cache where a worker may be awake then. After a switch that
    // found no request waiting (`false_switches`: on a busy processor
    // another task now and then holds up a cached open as long), one slow
    // file is no signal: two in a row are, after two such switches three,
    // which a busy machine seldom gives and a share gives at once.
    constexpr bool reads_ahead(std::size_t files_listed, int slow_in_a_row, int false_switches) const {
        return slow_in_a_row >= 1 + std::min(false_switches, 2) || from_cache(files_listed);
    }
    // Whether a run that read ahead on a slow request goes back to one by
    // one: its requests no longer wait, and from the cache it would not
    // read ahead yet.
    constexpr bool back_to_one_by_one(std::size_t files_listed, const ahead_counters& now) const {
        return !requests_wait(now) && !from_cache(files_listed);
    }

    static constexpr bool requests_wait(const ahead_counters& now) { return now.wait_score >= waits_seen; }
    // The score after a file that waited or not: never below 0, nor above the bound.
    constexpr int after_wait(int score, bool waited) const {
        if (!waited) return std::max(0, score - 1);
        return std::min(static_cast<int>(how_.bound), score + 1);
    }
    // Whether that file is the one from which the requests wait (the
    // workers asleep are woken then).
    static constexpr bool begins_to_wait(int score_before, int score_after) {
        return score_before < waits_seen && score_after >= waits_seen;
    }

    // While requests wait, as many workers as the bound in flight; from the
    // cache a worker is worth no more than a processor.
    constexpr unsigned workers_allowed(const ahead_counters& now) const {
        const unsigned wanted = requests_wait(now) ? how_.bound : how_.awake_when_cached;
        return std::min(wanted, now.most_in_flight);
    }
    // Whether one more worker is woken or started. While requests wait,
    // one for every file unclaimed or in progress: a worker on its file
    // takes none of the others. From the cache, only for a few batches'
    // worth unclaimed: the workers grow while words pile up, not each time
    // the report's thread gives a handful more.
    constexpr bool may_add_worker(const ahead_counters& now) const {
        if (now.awake >= workers_allowed(now)) return false;
        if (requests_wait(now)) return now.awake < now.in_progress + now.unclaimed;
        return now.unclaimed >= cached_worth();
    }
    // Whether a worker awake, itself counted, may claim: none over the
    // workers allowed, none over the bound in flight (`now.in_flight` with
    // its own claim counted). One that may not sleeps; no file goes back to
    // the report's thread for the bound alone.
    constexpr bool may_claim(const ahead_counters& now) const {
        return now.awake <= workers_allowed(now) && now.in_flight <= now.most_in_flight;
    }
    // Whether a worker about to sleep, itself not counted awake, stays
    // awake for words that came meanwhile.
    constexpr bool stays_awake(const ahead_counters& now) const {
        return now.unclaimed > 0 && now.awake < workers_allowed(now) && now.in_flight < now.most_in_flight;
    }
    // The words a worker takes at a time: while requests wait, a batch
    // would hold up the files behind its first on one worker.
    constexpr std::size_t batch(const ahead_counters& now) const { return requests_wait(now) ? 1 : how_.batch; }
    // Whether the report's thread, whose due file a worker has, makes the
    // next file no worker has taken: from the cache, yes (it never waits
    // for a worker not already on its file); while requests wait it would
    // sit on one, and the report wait for it.
    static constexpr bool may_help(const ahead_counters& now) { return !requests_wait(now); }

    // After a request short of a resource (descriptors, memory, a busy
    // system), the bound halves; never below one, so that a worker goes on
    // and the successes can bring the bound back.
    static constexpr flight_bound after_shortage(flight_bound bound) {
        if (bound.most == 0) return bound;
        return {std::max(1u, bound.most / 2), 0};
    }
    // After a worker's file made without a shortage: the bound grows by one
    // for every eighth of it in files so made, up to where it began (a
    // bound held at 0 stays there). A step of the whole bound's files, as
    // a connection grows a window a round trip, left four refusing files
    // in 400 at 2 ms 2.3 times as long as four others; an eighth, 1.27.
    static constexpr unsigned growth_share = 8;
    constexpr flight_bound after_file(flight_bound bound) const {
        if (bound.most == 0 || bound.most >= how_.bound) return bound;
        if (bound.finished + 1 >= files_to_grow(bound.most)) return {bound.most + 1, 0};
        return {bound.most, bound.finished + 1};
    }
    static constexpr unsigned files_to_grow(unsigned most) { return std::max(1u, most / growth_share); }

private:
    constexpr bool from_cache(std::size_t files_listed) const {
        return files_listed >= how_.cached_from && how_.awake_when_cached > 0;
    }
    constexpr std::size_t cached_worth() const {
        return std::max<std::size_t>(1, std::min(how_.window / 2, 4 * how_.batch));
    }

    ahead_shape how_;
};

}  // namespace tunepeek
