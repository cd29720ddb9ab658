#include "game/planet_strikes/DebrisController.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void DebrisController::MoveTotarget(engine::Vector3 targetPos) {
    auto& tweens = world()->Service<engine::TweenManager>();
    tweens.Kill(transform());
    transform()->SetLocalScale(engine::math::one);
    tweens.Move(*transform(), targetPos, speedMove)
        .SetSpeedBased()
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] { SimplePool::Despawn(gameObject()); });
}

void DebrisController::OnDisable() {
    BaseWeaponController::OnDisable();
    // Tweens outlive an inactive object: a chunk given back mid-flight (a planet switch)
    // must not drag on toward the old hole and then give back its next use.
    if (engine::World* w = world())
        if (auto* tweens = w->FindService<engine::TweenManager>()) tweens->Kill(transform());
}

}  // namespace Orbivex
