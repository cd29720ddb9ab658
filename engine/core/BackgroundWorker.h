// The engine's one background thread for work the main thread hands off during a frame and
// reads back later: deferred paint dabs, and the grids of chunk colliders a small carve
// re-made. Jobs run one at a time in the order they were posted, so a texture's dabs land in
// the order it was given them; a job may still fan out over the task pool from inside, in a
// task arena of the worker's own, so a main thread waiting in a parallel loop of its own
// never picks up a piece of it. The thread starts with the first job.
//
//   const uint64_t ticket = BackgroundWorker::Get().Post([=] { ... });
//   if (!BackgroundWorker::Get().Done(ticket)) BackgroundWorker::Get().Wait(ticket);  // sleeps
//
// Waking the thread once it has run dry and gone to sleep is a system call on the poster's
// thread, and on a machine with idle processors a costly one. So while a world batches (its
// BackgroundFrameBatch service), Post leaves a sleeping thread asleep and the frame's flush
// points wake it: every job posted in between rides one wake. A job that is only an early
// start on work its owner can do itself when it needs it (a collider's grid) goes in with
// TryPost, which never waits for room.
//
// Post waits (sleeping) while kMaxQueued jobs are waiting, so a caller that posts faster than
// the thread works keeps pace with it instead of piling up work and memory. The thread runs
// below normal priority (kNice): it yields a busy core to the frame. Post, TryPost, Wait,
// Batch and Flush may be called from any thread but the worker's own (a job that waits for
// a later one would wait for ever). The destructor runs what is queued, then stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <tbb/task_arena.h>

namespace engine {

class BackgroundWorker {
public:
    static constexpr size_t kMaxQueued = 64;
    static constexpr int kNice = 10;  // the thread's scheduling priority

    static BackgroundWorker& Get();
    BackgroundWorker() = default;
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;
    ~BackgroundWorker();

    // Queues `job`; answers its ticket, one more than the last job's (the first is 1).
    uint64_t Post(std::function<void()> job);
    // Post that never waits: with kMaxQueued waiting it drops `job` and answers 0. For work
    // whose owner does it itself if no one has begun it when it is needed.
    uint64_t TryPost(std::function<void()> job);
    // Whether the job with this ticket (and every one posted before it) has run.
    bool Done(uint64_t ticket) const { return completed_.load(std::memory_order_acquire) >= ticket; }
    // Sleeps until Done(ticket), waking the thread first if a batch left it asleep.
    void Wait(uint64_t ticket);

    // While batching (a count: each world's BackgroundFrameBatch adds one), Post leaves a
    // sleeping thread asleep and Flush wakes it. Without batching, Post wakes it at once.
    void Batch(int delta);
    // Wakes the thread if it sleeps with jobs queued.
    void Flush();

    // How many times a sleeping thread has been woken (each one a system call on the waker).
    uint64_t wakes() const { return wakes_.load(std::memory_order_relaxed); }
    // Nothing queued or running, and the thread asleep (or not started).
    bool Idle();

private:
    void Run();
    // With the lock held: starts the thread if need be, queues `job`, wakes the thread
    // unless batching; answers the ticket.
    uint64_t Queue(std::unique_lock<std::mutex>& lock, std::function<void()> job);
    // With the lock held: wakes the thread if it sleeps, releasing the lock to notify (then
    // true); false (the lock still held) if it is awake.
    bool WakeIfAsleep(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_;  // a job came, or the thread is to stop
    std::condition_variable done_;  // a job finished
    std::deque<std::function<void()>> jobs_;
    uint64_t posted_ = 0;
    int batching_ = 0;
    bool sleeping_ = false;  // the thread waits on wake_ until a waker clears this
    std::atomic<uint64_t> completed_{0};
    std::atomic<uint64_t> wakes_{0};
    bool stop_ = false;
    tbb::task_arena arena_;
    std::thread thread_;
};

}  // namespace engine
