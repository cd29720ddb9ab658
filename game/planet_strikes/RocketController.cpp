/*
 * Flies the rocket with tweens on its transform: FlyToTarget starts the curved path, whose
 * completion starts a straight flight that ends in the pool. A contact cuts either one short, and
 * so does OnDisable, since both would otherwise go on to move or give back a reused rocket.
 */
#include "game/planet_strikes/RocketController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/tween/TweenManager.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/StrikeHit.h"
#include "game/planet_strikes/StrikeTrails.h"
#include "game/shell/GameConfig.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void RocketController::OnEnable() {
    BaseWeaponController::OnEnable();
    // Clears the trails on both ends of a use, so no streak joins the old place to the new spawn
    // point.
    ClearTrails(*gameObject());
}

void RocketController::OnDisable() {
    BaseWeaponController::OnDisable();
    // Tweens go on while their object is inactive: a rocket given back mid-flight must not
    // fly on and give back its next use.
    KillTweens();
    ClearTrails(*gameObject());
}

void RocketController::KillTweens() {
    // Also runs while the rocket is being disabled, so it copes with a missing world or tween
    // manager.
    if (engine::World* w = world())
        if (auto* tweens = w->FindService<engine::TweenManager>()) tweens->Kill(transform());
}

void RocketController::FlyToTarget(engine::Vector3 _targetPos, engine::Vector3 _deltaCurve) {
    auto& tweens = world()->Service<engine::TweenManager>();
    tweens.Kill(transform());
    const engine::Vector3 from = transform()->position();
    const float d = glm::distance(from, _targetPos);
    const float r = engine::Random::Range(8.0f, 15.0f);
    from_ = from;
    end_ = _targetPos;
    // Over a distance of 30 with r = 10, the waypoint lies 10.5 along the line and 3 to the side.
    waypoint_ = glm::mix(from, _targetPos, 0.35f) + engine::math::SafeNormalize(_deltaCurve) * d / r;
    // Speed-based, so speed is units per second and not a duration: a 24-unit path at 12 takes 2
    // s.
    tweens.LocalPath(*transform(), {waypoint_, _targetPos}, speed, engine::PathType::CatmullRom, 10)
        .SetSpeedBased()
        .SetEase(engine::Ease::Linear)
        .SetLookAt(0)
        .OnComplete([this] {
            auto& all = world()->Service<engine::TweenManager>();
            all.Kill(transform());
            // The end point is absolute, not an offset: a nose along (0, 0, 1) flies to (0, 0,
            // 50).
            all.LocalMove(*transform(), engine::math::SafeNormalize(transform()->forward()) * 50.0f, speed)
                .SetSpeedBased()
                .SetEase(engine::Ease::Linear)
                .OnComplete([this] { SimplePool::Despawn(gameObject()); });
        });
}

void RocketController::OnCollisionEnter(const engine::Collision& collision) {
    // The rockets of one salvo start side by side; they must not blow each other up.
    if (collision.gameObject && collision.gameObject->GetComponent<RocketController>()) return;
    // Stops the flight first, so no completion can give the rocket back a second time.
    KillTweens();
    const engine::Vector3 pos = transform()->position();
    // The planet is carved only when no shield took the hit; the explosion appears in both cases.
    if (!HitShield(collision, GameConfig::Damage_SmallRocket))
        if (PlanetMgr* planet = PlanetMgr::instance.Get())
            planet->ForceDestroyAtPos(FirstContact(collision, pos), radiusHole, power, engine::VoxelEditMode::Set,
                                      PaintType::PaintShape, radiusSurface, 1.0f);
    SimplePool::Spawn(explosionPrefab.Get(), pos, engine::math::identity);
    SimplePool::Despawn(gameObject());
}

}  // namespace Orbivex
