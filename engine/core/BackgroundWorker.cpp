#include "engine/core/BackgroundWorker.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine {

BackgroundWorker& BackgroundWorker::Get() {
    static BackgroundWorker worker;
    return worker;
}

BackgroundWorker::~BackgroundWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool BackgroundWorker::WakeIfAsleep(std::unique_lock<std::mutex>& lock) {
    if (!sleeping_) return false;
    sleeping_ = false;  // one wake is enough, however many ask before the thread runs
    wakes_.fetch_add(1, std::memory_order_relaxed);
    lock.unlock();
    wake_.notify_one();
    return true;
}

uint64_t BackgroundWorker::Queue(std::unique_lock<std::mutex>& lock, std::function<void()> job) {
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    jobs_.push_back(std::move(job));
    const uint64_t ticket = ++posted_;
    if (batching_ == 0) WakeIfAsleep(lock);
    return ticket;
}

uint64_t BackgroundWorker::Post(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    if (jobs_.size() >= kMaxQueued) {
        if (WakeIfAsleep(lock)) lock.lock();  // a batch left it asleep with a full queue
        done_.wait(lock, [&] { return jobs_.size() < kMaxQueued; });
    }
    return Queue(lock, std::move(job));
}

uint64_t BackgroundWorker::TryPost(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    return jobs_.size() >= kMaxQueued ? 0 : Queue(lock, std::move(job));
}

void BackgroundWorker::Wait(uint64_t ticket) {
    std::unique_lock lock(mutex_);
    if (Done(ticket)) return;
    if (WakeIfAsleep(lock)) lock.lock();
    done_.wait(lock, [&] { return Done(ticket); });
}

void BackgroundWorker::Batch(int delta) {
    std::unique_lock lock(mutex_);
    batching_ += delta;
    if (batching_ == 0 && !jobs_.empty()) WakeIfAsleep(lock);
}

void BackgroundWorker::Flush() {
    std::unique_lock lock(mutex_);
    if (!jobs_.empty()) WakeIfAsleep(lock);
}

bool BackgroundWorker::Idle() {
    std::lock_guard lock(mutex_);
    return jobs_.empty() && (sleeping_ || !thread_.joinable()) && Done(posted_);
}

void BackgroundWorker::Run() {
    pthread_setname_np(pthread_self(), "background");
    // Below the main thread and the task pool: on a two-core machine a frame's parallel
    // re-mesh then gets the second core at once, and this thread catches up after it. It
    // never falls far behind, since Post waits for it once kMaxQueued jobs are queued.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kNice);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!stop_ && jobs_.empty()) {
            sleeping_ = true;
            // Post, Flush, Wait or the destructor; a spurious wake-up looks again.
            wake_.wait(lock, [&] { return !sleeping_ || stop_; });
            sleeping_ = false;
            continue;
        }
        if (jobs_.empty()) return;  // stopping, and nothing left to run
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        arena_.execute(job);
        job = nullptr;  // what the job holds (a decal's mask) goes before it counts as done
        lock.lock();
        completed_.fetch_add(1, std::memory_order_release);
        done_.notify_all();
    }
}

}  // namespace engine
