/*
 * Turns each enable into a deadline on the chosen clock and acts in the first update at or past
 * it.
 */
#include "game/shell/AutoDeSpawn.h"

#include "engine/core/World.h"
#include "game/shell/SimplePool.h"

namespace {
double Now(const engine::World* w, bool unscaled) {
    if (!w) return 0;
    return unscaled ? w->time.unscaledTime : w->time.time;
}
}  // namespace

void AutoDeSpawn::OnEnable() {
    deadline_ = Now(world(), ignoreTimescale) + timeDelay;
    waiting_ = true;
}

void AutoDeSpawn::Update() {
    if (!waiting_ || Now(world(), ignoreTimescale) < deadline_) return;
    // Cleared first, so a kept object stays idle until its next enable.
    waiting_ = false;
    if (probalityNoDespawn <= 0) SimplePool::Despawn(gameObject());
}
