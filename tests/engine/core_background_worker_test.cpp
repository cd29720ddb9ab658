// The engine's background worker: jobs run once each, in the order they were posted, with
// or without a ticket; a batch leaves a sleeping worker asleep until one flush wakes it
// once for everything queued; a full queue drops what TryPost offers; and a worker that goes
// away runs what it still holds first. Each test has a worker of its own (the engine's is
// shared by everything that runs in the process), so its wake count is the test's alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/BackgroundWorker.h"
#include "support/BackgroundWorkerHold.h"

using namespace engine;

namespace {

using namespace std::chrono_literals;

// Posts and offers interleaved, more than the queue holds, each one noting its place:
// they run in the order they were queued, and a ticket is done only once every job queued
// before it is.
TEST(BackgroundWorker, RunsJobsOnceEachInTheOrderTheyCame) {
    BackgroundWorker worker;
    std::vector<int> ran;  // written by the worker only, read once it is done
    std::vector<int> queued;
    uint64_t last = 0;
    for (int i = 0; i < 300; ++i) {
        auto job = [&ran, i] { ran.push_back(i); };
        if (i % 3 == 2) {
            if (const uint64_t t = worker.TryPost(job)) {
                EXPECT_GT(t, last);
                last = t;
                queued.push_back(i);
            }
        } else {
            const uint64_t t = worker.Post(job);
            EXPECT_GT(t, last);
            last = t;
            queued.push_back(i);
            if (i % 50 == 0) {
                worker.Wait(t);
                EXPECT_EQ(ran.size(), queued.size());  // everything before it, and nothing after
                EXPECT_EQ(ran.back(), i);
            }
        }
    }
    worker.Wait(last);
    EXPECT_EQ(ran, queued);
}

// While batching, nothing queued wakes a sleeping worker; the first flush wakes it once for
// all of it, and flushes, posts and waits after that, before it has run dry, wake it no more.
TEST(BackgroundWorker, ABatchIsHandedOverInOneWake) {
    BackgroundWorker worker;
    worker.Wait(worker.Post([] {}));  // starts the thread
    ASSERT_TRUE(WorkerAsleepSoon(worker));
    const uint64_t before = worker.wakes();
    worker.Batch(+1);
    std::atomic<int> count{0};
    for (int i = 0; i < 20; ++i) i % 2 ? worker.Post([&] { ++count; }) : worker.TryPost([&] { ++count; });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(worker.wakes(), before);
    EXPECT_EQ(count.load(), 0);

    // The first job holds the worker, so everything after it finds the worker awake.
    std::atomic<bool> go{false};
    worker.Post([&] {
        while (!go) std::this_thread::yield();
    });
    const uint64_t held = worker.Post([] {});
    worker.Flush();
    worker.Flush();
    worker.Post([&] { ++count; });
    go = true;
    worker.Wait(held);
    EXPECT_GE(count.load(), 20);
    EXPECT_EQ(worker.wakes(), before + 1);

    // Run dry, it sleeps again: a wait for a job it has not reached wakes it.
    ASSERT_TRUE(WorkerAsleepSoon(worker));
    worker.Wait(worker.Post([&] { ++count; }));
    EXPECT_EQ(count.load(), 22);
    EXPECT_EQ(worker.wakes(), before + 2);
    worker.Batch(-1);
}

// A full queue: Post waits for room, TryPost drops the job and answers 0 at once.
TEST(BackgroundWorker, AFullQueueDropsWhatIsOffered) {
    BackgroundWorker worker;
    std::atomic<int> count{0};
    uint64_t last = 0;
    {
        BackgroundWorkerHold hold(worker);
        for (size_t i = 0; i < BackgroundWorker::kMaxQueued; ++i) last = worker.TryPost([&] { ++count; });
        EXPECT_NE(last, 0u);
        EXPECT_EQ(worker.TryPost([&] { count += 1000; }), 0u);
    }
    worker.Wait(worker.Post([&] { ++count; }));
    EXPECT_EQ(count.load(), static_cast<int>(BackgroundWorker::kMaxQueued) + 1);
}

// A worker that goes away with jobs queued runs each of them once first: left asleep by a
// batch, and behind a job still running.
TEST(BackgroundWorker, ShutsDownAfterRunningWhatIsQueued) {
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "behind a running job" : "asleep in a batch");
        auto count = std::make_shared<std::atomic<int>>(0);
        {
            BackgroundWorker worker;
            worker.Wait(worker.Post([] {}));
            ASSERT_TRUE(WorkerAsleepSoon(worker));
            if (busy)
                worker.Post([] { std::this_thread::sleep_for(30ms); });
            else
                worker.Batch(+1);
            for (int i = 0; i < 40; ++i) {
                if (i % 2)
                    worker.Post([count] { ++*count; });
                else
                    worker.TryPost([count] { ++*count; });
            }
            EXPECT_LT(count->load(), 40);
        }
        EXPECT_EQ(count->load(), 40);
    }
}

}  // namespace
