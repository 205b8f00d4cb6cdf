// The reading-ahead policy as a value: what docs/design.md says it does,
// held against its pure functions with counters set by hand, no thread and
// no clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "read_ahead/policy.hpp"
#include "read_ahead/read_ahead.hpp"

using namespace tunepeek;

namespace {

const ahead_policy one_processor(read_ahead::for_processors(1));
const ahead_policy two_processors(read_ahead::for_processors(2));
const ahead_policy fifteen_processors(read_ahead::for_processors(15));

ahead_counters from_cache(std::uint64_t unclaimed) {
    ahead_counters now;
    now.unclaimed = unclaimed;
    now.most_in_flight = 64;
    return now;
}

ahead_counters while_requests_wait(std::uint64_t unclaimed) {
    ahead_counters now = from_cache(unclaimed);
    now.wait_score = ahead_policy::waits_seen;
    return now;
}

// The workers as the mechanism drives them, stepped until nothing changes:
// workers are added while the policy wants one, and each awake worker
// without a claim claims a batch where the policy lets it. The counters
// after; `most_awake` the most awake at any step.
struct workers_model {
    ahead_counters now;
    unsigned most_awake = 0;

    void settle(const ahead_policy& policy) {
        for (bool changed = true; changed;) {
            changed = false;
            while (policy.may_add_worker(now)) {
                ++now.awake;
                changed = true;
                most_awake = std::max(most_awake, now.awake);
            }
            while (now.in_progress < now.awake && now.unclaimed > 0) {
                ahead_counters claiming = now;
                claiming.in_flight = now.in_flight + 1;
                if (!policy.may_claim(claiming)) break;
                now.unclaimed -= std::min<std::uint64_t>(now.unclaimed, policy.batch(now));
                ++now.in_progress;
                ++now.in_flight;
                changed = true;
            }
        }
    }
    // The worker's claims made: each goes back to claiming.
    void finish_all() {
        now.in_progress = 0;
        now.in_flight = 0;
    }
};

TEST(read_ahead_policy, one_processor_and_a_fast_disk_start_no_worker) {
    // The run stays one by one however long it is...
    EXPECT_FALSE(one_processor.reads_ahead(1'000'000, 0, 0));
    // ... and once reading ahead, no worker is added while no request waits.
    workers_model model{from_cache(1000)};
    model.settle(one_processor);
    EXPECT_EQ(model.most_awake, 0u);
    EXPECT_EQ(one_processor.workers_allowed(from_cache(1000)), 0u);
}

TEST(read_ahead_policy, a_fast_disk_reads_ahead_after_the_first_files_where_a_worker_may_be_awake) {
    const std::size_t first = fifteen_processors.shape().cached_from;
    EXPECT_FALSE(fifteen_processors.reads_ahead(0, 0, 0));
    EXPECT_FALSE(fifteen_processors.reads_ahead(first - 1, 0, 0));
    EXPECT_TRUE(fifteen_processors.reads_ahead(first, 0, 0));
    // From the cache a worker is worth a processor, the report's thread having one.
    workers_model model{from_cache(1000)};
    model.settle(fifteen_processors);
    EXPECT_EQ(model.most_awake, 14u);
    model.now = from_cache(1000);
    model.most_awake = 0;
    model.settle(two_processors);
    EXPECT_EQ(model.most_awake, 1u);
}

TEST(read_ahead_policy, a_slow_request_switches_to_reading_ahead) {
    for (const ahead_policy& policy : {one_processor, two_processors, fifteen_processors}) {
        // The first file's open, before any file is listed.
        EXPECT_TRUE(policy.reads_ahead(0, 1, 0));
        EXPECT_FALSE(policy.reads_ahead(0, 0, 0));
        // After a switch that found no request waiting, one slow file is
        // no signal; two in a row are; after two such switches, three.
        EXPECT_FALSE(policy.reads_ahead(3, 1, 1));
        EXPECT_TRUE(policy.reads_ahead(3, 2, 1));
        EXPECT_FALSE(policy.reads_ahead(3, 2, 2));
        EXPECT_TRUE(policy.reads_ahead(3, 3, 2));
        EXPECT_TRUE(policy.reads_ahead(3, 3, 50));
    }
}

TEST(read_ahead_policy, a_switch_that_finds_no_request_waiting_goes_back_to_one_by_one) {
    ahead_counters now = while_requests_wait(100);
    EXPECT_FALSE(fifteen_processors.back_to_one_by_one(2, now));
    now.wait_score = ahead_policy::waits_seen - 1;
    EXPECT_TRUE(fifteen_processors.back_to_one_by_one(2, now));
    EXPECT_TRUE(one_processor.back_to_one_by_one(100'000, now));
    // Past its first files, a run on several processors reads ahead from the cache anyway.
    EXPECT_FALSE(fifteen_processors.back_to_one_by_one(fifteen_processors.shape().cached_from, now));
}

TEST(read_ahead_policy, the_wait_score_counts_files_that_waited_up_and_others_down) {
    const ahead_policy& policy = fifteen_processors;
    EXPECT_EQ(policy.after_wait(0, false), 0);
    EXPECT_EQ(policy.after_wait(0, true), 1);
    EXPECT_EQ(policy.after_wait(2, false), 1);
    EXPECT_EQ(policy.after_wait(64, true), 64);
    EXPECT_FALSE(ahead_policy::begins_to_wait(0, 1));
    EXPECT_TRUE(ahead_policy::begins_to_wait(1, 2));
    EXPECT_FALSE(ahead_policy::begins_to_wait(2, 3));
}

TEST(read_ahead_policy, requests_waiting_allow_up_to_64_in_flight) {
    for (const ahead_policy& policy : {one_processor, two_processors, fifteen_processors}) {
        EXPECT_EQ(policy.workers_allowed(while_requests_wait(1000)), 64u);
        workers_model model{while_requests_wait(1000)};
        model.settle(policy);
        EXPECT_EQ(model.most_awake, 64u);
        EXPECT_EQ(model.now.in_flight, 64u);
        // One file at a time each: a batch would hold the files behind its first.
        EXPECT_EQ(model.now.unclaimed, 1000u - 64);
    }
}

// An album on a share: as many requests in flight as it has files, from
// its start, the workers on their files counted.
TEST(read_ahead_policy, a_short_list_on_slow_storage_has_all_its_files_in_flight_at_once) {
    for (const std::uint64_t files : {10u, 48u, 50u, 100u}) {
        SCOPED_TRACE(files);
        workers_model model{while_requests_wait(files)};
        model.settle(fifteen_processors);
        EXPECT_EQ(model.now.in_flight, std::min<std::uint64_t>(files, 64));
        EXPECT_EQ(model.most_awake, std::min<std::uint64_t>(files, 64));
    }
    // Halfway through, the workers on their files are no reason to stop.
    ahead_counters now = while_requests_wait(23);
    now.awake = 25;
    now.in_progress = 25;
    now.in_flight = 25;
    EXPECT_TRUE(fifteen_processors.may_add_worker(now));
    now.awake = 48;
    EXPECT_FALSE(fifteen_processors.may_add_worker(now));
}

TEST(read_ahead_policy, from_the_cache_workers_take_batches) {
    EXPECT_EQ(fifteen_processors.batch(from_cache(100)), 8u);
    EXPECT_EQ(fifteen_processors.batch(while_requests_wait(100)), 1u);
    workers_model model{from_cache(80)};
    model.settle(fifteen_processors);
    EXPECT_EQ(model.now.unclaimed, 0u);
    EXPECT_EQ(model.now.in_progress, 10u);
    // A worker is added only for a few batches' worth unclaimed.
    EXPECT_FALSE(fifteen_processors.may_add_worker(from_cache(31)));
    EXPECT_TRUE(fifteen_processors.may_add_worker(from_cache(32)));
}

// The report's thread makes the next file no worker has taken while its
// own is on a worker, from the cache; not while requests wait, when it
// would sit on one and the report wait for it.
TEST(read_ahead_policy, from_the_cache_the_reports_thread_helps) {
    EXPECT_TRUE(ahead_policy::may_help(from_cache(100)));
    EXPECT_TRUE(ahead_policy::may_help(from_cache(0)));
    EXPECT_FALSE(ahead_policy::may_help(while_requests_wait(100)));
}

TEST(read_ahead_policy, a_shortage_halves_the_bound) {
    flight_bound bound{64, 17};
    const unsigned halves[] = {32, 16, 8, 4, 2, 1, 1};
    for (const unsigned half : halves) {
        bound = ahead_policy::after_shortage(bound);
        EXPECT_EQ(bound, (flight_bound{half, 0}));
    }
    // The workers allowed and their claims follow the bound.
    ahead_counters now = while_requests_wait(1000);
    now.most_in_flight = 32;
    EXPECT_EQ(fifteen_processors.workers_allowed(now), 32u);
    workers_model model{now};
    model.settle(fifteen_processors);
    EXPECT_EQ(model.most_awake, 32u);
    EXPECT_EQ(model.now.in_flight, 32u);
    // A worker over the bound claims nothing (it sleeps: no file goes back
    // to the report's thread for the bound alone).
    now.awake = 20;
    now.in_flight = 33;
    EXPECT_FALSE(fifteen_processors.may_claim(now));
    now.in_flight = 32;
    EXPECT_TRUE(fifteen_processors.may_claim(now));
    // Held (the report's thread's own open was short), it stays held.
    EXPECT_EQ(ahead_policy::after_shortage({0, 0}), (flight_bound{0, 0}));
    EXPECT_EQ(fifteen_processors.after_file({0, 0}), (flight_bound{0, 0}));
}

TEST(read_ahead_policy, successes_bring_the_bound_back) {
    const ahead_policy& policy = fifteen_processors;
    flight_bound bound = ahead_policy::after_shortage({64, 0});
    // One more for every eighth of the bound in files made without a shortage.
    std::uint64_t files = 0;
    while (bound.most < 64 && files < 100'000) {
        const flight_bound before = bound;
        bound = policy.after_file(bound);
        ++files;
        EXPECT_TRUE(bound.most == before.most || bound.most == before.most + 1);
    }
    EXPECT_EQ(bound.most, 64u);
    std::uint64_t expected = 0;
    for (unsigned most = 32; most < 64; ++most) expected += most / 8;
    EXPECT_EQ(files, expected);
    // Never past where it began.
    for (int i = 0; i < 1000; ++i) bound = policy.after_file(bound);
    EXPECT_EQ(bound.most, 64u);
    // A shortage in between halves it again and starts the count anew.
    bound = policy.after_file(ahead_policy::after_shortage(policy.after_file({40, 0})));
    EXPECT_EQ(bound, (flight_bound{20, 1}));
    // A small bound grows by one a file.
    EXPECT_EQ(policy.after_file({3, 0}), (flight_bound{4, 0}));
}

TEST(read_ahead_policy, never_more_awake_than_allowed) {
    for (const ahead_policy& policy : {one_processor, two_processors, fifteen_processors}) {
        for (const int score : {0, 1, 2, 10})
            for (const unsigned most : {0u, 1u, 7u, 32u, 64u})
                for (const unsigned awake : {0u, 1u, 6u, 14u, 31u, 63u, 64u})
                    for (const std::uint64_t unclaimed : {0u, 1u, 8u, 40u, 1000u}) {
                        ahead_counters now;
                        now.awake = awake;
                        now.unclaimed = unclaimed;
                        now.in_progress = awake / 2;
                        now.in_flight = awake / 2;
                        now.wait_score = score;
                        now.most_in_flight = most;
                        const unsigned allowed = policy.workers_allowed(now);
                        EXPECT_LE(allowed, most);
                        EXPECT_LE(allowed, 64u);
                        EXPECT_TRUE(!policy.may_add_worker(now) || awake < allowed);
                        // A worker counts itself awake: over the allowed it claims nothing.
                        EXPECT_TRUE(awake <= allowed || !policy.may_claim(now));
                        EXPECT_TRUE(!policy.stays_awake(now) || awake < allowed);
                    }
        // Stepped from a standing start, at every bound.
        for (const unsigned most : {1u, 5u, 64u})
            for (const int score : {0, 2}) {
                ahead_counters now = from_cache(500);
                now.wait_score = score;
                now.most_in_flight = most;
                workers_model model{now};
                model.settle(policy);
                model.finish_all();
                model.settle(policy);
                EXPECT_LE(model.most_awake, policy.workers_allowed(now));
            }
    }
}

}  // namespace
