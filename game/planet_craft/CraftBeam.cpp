/*
 * Casts a beam ship's ray and deals with what it struck. The hit from CastShipBeam is handed on to
 * the functions that tell a shield from the planet, damage the shield's owner or place the impact
 * effect. SpinTurn stands apart: it makes the turning tween used for charging and winding down.
 */
#include "game/planet_craft/CraftBeam.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "game/planet_strikes/BaseEffectController.h"
#include "game/planet_strikes/BaseWeaponController.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"

namespace Orbivex {

std::optional<engine::RaycastHit> CastShipBeam(const engine::Transform& ship) {
    return engine::Physics::Raycast(ship.position(), ship.forward(), kShipBeamLength, LayermaskMgr::maskCoreShieldMix());
}

bool StruckShield(const engine::RaycastHit& hit) {
    return hit.collider && hit.collider->gameObject()->CompareTag(Tags::Shield);
}

void DamageShield(const engine::RaycastHit& hit, float damage) {
    engine::GameObject* owner = nullptr;
    // The rigid body is asked first because the struck collider may sit on a child object that has
    // no weapon controller.
    if (engine::Rigidbody* body = hit.rigidbody()) owner = body->gameObject();
    else if (hit.collider) owner = hit.collider->gameObject();
    if (!owner) return;
    if (auto* ship = owner->GetComponent<BaseWeaponController>()) ship->TakeDamage(damage);
}

void SpawnBeamShockwave(const engine::Template* shockwave, const engine::RaycastHit& hit) {
    // The planet's centre is the origin, so the hit point is also the outward direction.
    engine::GameObject* fx =
        SimplePool::Spawn(shockwave, hit.point, engine::math::LookRotation(engine::math::SafeNormalize(hit.point)));
    if (!fx) return;
    // Written both ways, since a pooled effect may still carry the value of its last use.
    if (auto* effect = fx->GetComponent<BaseEffectController>()) effect->isClearSurface = !StruckShield(hit);
}

// Speed sets the length: a 360 degree turn at 180 degrees per second lasts 2 seconds.
engine::Tween SpinTurn(engine::Transform& t, const engine::Vector3& turn, float degreesPerSecond,
                       engine::RotateMode mode) {
    return t.gameObject()->world()->Service<engine::TweenManager>().LocalRotate(t, turn, degreesPerSecond, mode).SetSpeedBased();
}

}  // namespace Orbivex
