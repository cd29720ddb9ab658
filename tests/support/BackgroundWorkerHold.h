// Keeps the background worker busy until released, so jobs a test queues meanwhile (dabs,
// grid builds) are sure to be pending when it looks; or waits for it to go to sleep. Queue fewer than
// BackgroundWorker::kMaxQueued jobs while holding, or Post waits for a worker that cannot run.
#pragma once

#include <chrono>
#include <future>
#include <thread>

#include "engine/core/BackgroundWorker.h"

class BackgroundWorkerHold {
public:
    explicit BackgroundWorkerHold(engine::BackgroundWorker& worker = engine::BackgroundWorker::Get()) {
        std::shared_future<void> go = go_.get_future().share();
        std::promise<void> started;
        std::future<void> running = started.get_future();
        worker.Post([go, started = std::make_shared<std::promise<void>>(std::move(started))] {
            started->set_value();
            go.wait();
        });
        worker.Flush();  // a batching world may have left the worker asleep
        running.wait();  // the worker is in the hold, not about to pass jobs queued next
    }
    BackgroundWorkerHold(const BackgroundWorkerHold&) = delete;
    BackgroundWorkerHold& operator=(const BackgroundWorkerHold&) = delete;
    ~BackgroundWorkerHold() { Release(); }
    void Release() {
        if (!released_) go_.set_value();
        released_ = true;
    }

private:
    std::promise<void> go_;
    bool released_ = false;
};

// Waits (a few seconds at most) for the worker to run dry and go to sleep; answers whether it did.
inline bool WorkerAsleepSoon(engine::BackgroundWorker& worker = engine::BackgroundWorker::Get()) {
    for (int i = 0; i < 2000 && !worker.Idle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return worker.Idle();
}
