// Keeps the paint worker busy until released, so dabs a test queues meanwhile are sure to
// be pending when it looks. Queue fewer than PaintWorker::kMaxQueued dabs while holding, or
// Paint waits for a worker that cannot run.
#pragma once

#include <future>

#include "engine/paint/PaintWorker.h"

class PaintWorkerHold {
public:
    PaintWorkerHold() {
        std::shared_future<void> go = go_.get_future().share();
        engine::PaintWorker::Get().Post([go] { go.wait(); });
    }
    PaintWorkerHold(const PaintWorkerHold&) = delete;
    PaintWorkerHold& operator=(const PaintWorkerHold&) = delete;
    ~PaintWorkerHold() { Release(); }
    void Release() {
        if (!released_) go_.set_value();
        released_ = true;
    }

private:
    std::promise<void> go_;
    bool released_ = false;
};
