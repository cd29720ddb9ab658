// What every planet strike does with its first contact: a collider tagged "shield" means a
// shield ship took the hit (it gets the damage through TakeDamage, the planet nothing);
// anything else is the planet, struck at the first contact point.
//
//   if (!HitShield(collision, GameConfig::Damage_SmallRocket))
//       planet->ForceDestroyAtPos(FirstContact(collision, pos), ...);
#pragma once

#include "engine/core/Math.h"

namespace engine {
struct Collision;
}

namespace Orbivex {

// True when the collider hit carries the tag "shield"; the object it belongs to then takes
// `damage` on its BaseWeaponController, if it has one.
bool HitShield(const engine::Collision& collision, float damage);
// The first contact point, or `fallback` when the contact came without points.
engine::Vector3 FirstContact(const engine::Collision& collision, const engine::Vector3& fallback);
// The rotation turning the negative forward axis along `outward`: a flash at a point of the
// planet then faces away from the planet centre.
engine::Quaternion FacingOut(const engine::Vector3& outward);

}  // namespace Orbivex
