/*
 * Holds one batching count on the shared BackgroundWorker while the service lives and flushes at
 * four phases. The +1 and -1 must stay paired, or posts would go on leaving the worker asleep.
 */
#include "engine/core/BackgroundFrameBatch.h"

#include "engine/core/BackgroundWorker.h"
#include "engine/core/World.h"

namespace engine {

BackgroundFrameBatch::BackgroundFrameBatch(World& world) : WorldService(world) {
    for (Phase p : {Phase::FixedStep, Phase::Tweens, Phase::Animation, Phase::EndOfFrame}) world.Subscribe(p, this);
    BackgroundWorker::Get().Batch(+1);
}

BackgroundFrameBatch::~BackgroundFrameBatch() {
    world().Unsubscribe(this);
    BackgroundWorker::Get().Batch(-1);  // wakes the worker for what is still queued
}

void BackgroundFrameBatch::OnPhase(Phase) { BackgroundWorker::Get().Flush(); }

}  // namespace engine
