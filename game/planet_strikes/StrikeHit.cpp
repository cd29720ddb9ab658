/*
 * Sorts a strike's contact into shield or planet and supplies the point and rotation for its
 * effects, keeping no state between calls.
 */
#include "game/planet_strikes/StrikeHit.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/planet_strikes/BaseWeaponController.h"
#include "game/shell/Tags.h"

namespace Orbivex {

bool HitShield(const engine::Collision& collision, float damage) {
    const engine::GameObject* hitCollider = collision.collider ? collision.collider->gameObject() : nullptr;
    if (!hitCollider || !hitCollider->CompareTag(Tags::Shield)) return false;
    if (collision.gameObject)
        if (auto* target = collision.gameObject->GetComponent<BaseWeaponController>()) target->TakeDamage(damage);
    // True even when no BaseWeaponController took the damage: the tag alone decides that the
    // planet is spared.
    return true;
}

engine::Vector3 FirstContact(const engine::Collision& collision, const engine::Vector3& fallback) {
    return collision.contacts.empty() ? fallback : collision.contacts.front().point;
}

// Normalised here, so a caller can pass a position relative to the planet centre at its full
// length.
engine::Quaternion FacingOut(const engine::Vector3& outward) {
    return engine::math::FromToRotation(engine::math::back, engine::math::SafeNormalize(outward));
}

}  // namespace Orbivex
