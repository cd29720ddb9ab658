/*
 * Keeps a batch open on the paint worker for the service's lifetime, so queued dabs normally wait
 * for one of the four subscribed phases to wake it.
 */
#include "engine/paint/PaintFrameBatch.h"

#include "engine/core/World.h"
#include "engine/paint/PaintWorker.h"

namespace engine {

PaintFrameBatch::PaintFrameBatch(World& world) : WorldService(world) {
    for (Phase p : {Phase::FixedStep, Phase::Tweens, Phase::Animation, Phase::EndOfFrame}) world.Subscribe(p, this);
    PaintWorker::Get().Batch(+1);
}

PaintFrameBatch::~PaintFrameBatch() {
    world().Unsubscribe(this);
    PaintWorker::Get().Batch(-1);  // wakes the painter for what is still queued
}

void PaintFrameBatch::OnPhase(Phase) { PaintWorker::Get().Flush(); }

}  // namespace engine
