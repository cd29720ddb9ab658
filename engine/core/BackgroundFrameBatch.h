// Wakes the background worker at a few points of each frame instead of at every job. A
// frame queues ten or so deferred paint dabs and a small carve's collider grids, most of
// them when the worker has already run dry and gone to sleep, and every wake-up is a system
// call on the main thread. While a world has this service, BackgroundWorker::Post leaves a
// sleeping worker asleep; the service wakes it after the fixed steps (contacts), after the
// tweens (Update, routines and tweens), after the late updates and at the end of the frame,
// each time only if it sleeps with jobs queued. Anything that reads what a job makes waits
// for it, and that wait wakes the worker itself, so nothing is read before it is made.
//
// Whatever posts during a world's frame asks the world for the service first:
//   world.Service<BackgroundFrameBatch>();
#pragma once

#include "engine/core/WorldService.h"

namespace engine {

class BackgroundFrameBatch : public WorldService {
public:
    explicit BackgroundFrameBatch(World& world);
    ~BackgroundFrameBatch() override;
    void OnPhase(Phase phase) override;
};

}  // namespace engine
