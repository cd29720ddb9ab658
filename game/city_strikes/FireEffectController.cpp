/*
 * Runs a fire's life as one routine, started on enable and stopped on disable, so a fire returned
 * early by a city reset leaves no timer behind to despawn it during its next use.
 */
#include "game/city_strikes/FireEffectController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/shell/SimplePool.h"

namespace Urbivex {

void FireEffectController::OnEnable() {
    BaseEffectControllerUVX::OnEnable();
    StartRoutine(ieLifeTime());
}

void FireEffectController::OnDisable() {
    BaseEffectControllerUVX::OnDisable();
    StopAllRoutines();
}

engine::Routine FireEffectController::ieLifeTime() {
    co_await engine::NextFrame{};  // the spawner has parented us by now
    // Set after parenting, so the fire takes on the scale of what it burns on.
    transform()->SetLocalScale(engine::Vector3(1.0f));
    co_await engine::WaitForSeconds{engine::Random::Range(minLifeTime, maxLifeTime)};
    // Detached first, so the pooled fire doesn't stay a child of a piece that may itself be
    // removed.
    transform()->SetParent(nullptr, true);
    SimplePool::Despawn(gameObject());
}

}  // namespace Urbivex
