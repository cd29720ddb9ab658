#include "engine/paint/PaintWorker.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace engine {

PaintWorker& PaintWorker::Get() {
    static PaintWorker worker;
    return worker;
}

PaintWorker::~PaintWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

uint64_t PaintWorker::Post(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    if (jobs_.size() >= kMaxQueued) {
        if (sleeping_) wake_.notify_one();  // a batch left it asleep with a full queue
        done_.wait(lock, [&] { return jobs_.size() < kMaxQueued; });
    }
    jobs_.push_back(std::move(job));
    const uint64_t ticket = ++posted_;
    const bool wake = sleeping_ && batching_ == 0;
    lock.unlock();
    if (wake) wake_.notify_one();
    return ticket;
}

void PaintWorker::Wait(uint64_t ticket) {
    std::unique_lock lock(mutex_);
    if (Done(ticket)) return;
    if (sleeping_) wake_.notify_one();
    done_.wait(lock, [&] { return Done(ticket); });
}

void PaintWorker::Batch(int delta) {
    std::unique_lock lock(mutex_);
    batching_ += delta;
    const bool wake = batching_ == 0 && sleeping_ && !jobs_.empty();
    lock.unlock();
    if (wake) wake_.notify_one();
}

void PaintWorker::Flush() {
    std::unique_lock lock(mutex_);
    const bool wake = sleeping_ && !jobs_.empty();
    lock.unlock();
    if (wake) wake_.notify_one();
}

void PaintWorker::Run() {
    pthread_setname_np(pthread_self(), "painter");
    // Below the main thread and the task pool: on a two-core machine a frame's parallel
    // re-mesh then gets the second core at once, and the painter catches up after it. It
    // never falls far behind, since Post waits for it once kMaxQueued dabs are queued.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kNice);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!stop_ && jobs_.empty()) {
            sleeping_ = true;
            wake_.wait(lock);  // Post, Flush, Wait or the destructor; a spurious wake-up looks again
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
