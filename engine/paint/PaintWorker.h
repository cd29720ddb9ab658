// The background thread that applies the dabs of textures that paint deferred
// (PaintableTexture::deferPainting). Jobs run one at a time in the order they were posted,
// so a texture's dabs land in the order it was given them; a big dab still fans out over
// the task pool from inside its job, in a task arena of the worker's own, so a main thread
// waiting in a parallel loop of its own never picks up a piece of a dab. The thread starts
// with the first job.
//
//   const uint64_t ticket = PaintWorker::Get().Post([=] { ... });
//   if (!PaintWorker::Get().Done(ticket)) PaintWorker::Get().Wait(ticket);  // sleeps, never spins
//
// Post waits (sleeping) while kMaxQueued jobs are waiting, so a caller that paints faster
// than the worker keeps pace with it instead of piling up work and memory.
// The thread runs below normal priority (kNice): it yields a busy core to the frame.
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

class PaintWorker {
public:
    static constexpr size_t kMaxQueued = 64;
    static constexpr int kNice = 10;  // the painter thread's scheduling priority

    static PaintWorker& Get();
    PaintWorker() = default;
    PaintWorker(const PaintWorker&) = delete;
    PaintWorker& operator=(const PaintWorker&) = delete;
    // Runs what is queued, then stops the thread.
    ~PaintWorker();

    // Queues `job`; answers its ticket (1, 2, 3, ...).
    uint64_t Post(std::function<void()> job);
    // Whether the job with this ticket (and every one before it) has run.
    bool Done(uint64_t ticket) const { return completed_.load(std::memory_order_acquire) >= ticket; }
    // Sleeps until Done(ticket), waking the worker first if a batch left it asleep.
    void Wait(uint64_t ticket);

    // While batching (a count: each world's PaintFrameBatch adds one), Post leaves a
    // sleeping worker asleep and Flush wakes it. Without batching, Post wakes it at once.
    void Batch(int delta);
    // Wakes the worker if it sleeps with jobs queued.
    void Flush();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;  // a job came, or the worker is to stop
    std::condition_variable done_;  // a job finished
    std::deque<std::function<void()>> jobs_;
    uint64_t posted_ = 0;
    int batching_ = 0;
    bool sleeping_ = false;  // the worker waits on wake_, and only notify_one gets it going
    std::atomic<uint64_t> completed_{0};
    bool stop_ = false;
    tbb::task_arena arena_;
    std::thread thread_;
};

}  // namespace engine
