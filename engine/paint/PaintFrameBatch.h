// Wakes the painter thread at a few points of each frame instead of at every dab. A frame
// queues ten or so deferred dabs, most of them when the painter has already run dry and gone
// to sleep, and every wake-up is a system call on the main thread. While a world has this
// service, PaintWorker::Post leaves a sleeping painter asleep; the service wakes it after
// the fixed steps (contacts), after the tweens (Update, routines and tweens), after the
// late updates and at the end of the frame. Anything that reads painted state waits for the
// queue, and that wait wakes the painter itself, so nothing is read before it is painted.
//
// A deferred PaintableTexture asks its world for the service on its first dab.
#pragma once

#include "engine/core/WorldService.h"

namespace engine {

class PaintFrameBatch : public WorldService {
public:
    explicit PaintFrameBatch(World& world);
    ~PaintFrameBatch() override;
    void OnPhase(Phase phase) override;
};

}  // namespace engine
