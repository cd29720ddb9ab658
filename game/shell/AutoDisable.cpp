/*
 * Sets a deadline on each enable and switches the object off in the first update that reaches it.
 */
#include "game/shell/AutoDisable.h"

#include "engine/core/World.h"

namespace {
double Now(const engine::World* w, bool unscaled) {
    if (!w) return 0;
    return unscaled ? w->time.unscaledTime : w->time.time;
}
}  // namespace

void AutoDisable::OnEnable() {
    deadline_ = Now(world(), ignoreTimescale) + timeDelay;
    // Set again here, so another enable restarts the full delay.
    waiting_ = true;
}

void AutoDisable::Update() {
    if (!waiting_ || Now(world(), ignoreTimescale) < deadline_) return;
    waiting_ = false;
    gameObject()->SetActive(false);
}
