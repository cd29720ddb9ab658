// What the beam ships share: the beam's ray (from the ship along its nose, 200 units,
// against the planet's core and the shield ships' fields), the test for a struck shield and
// the damage it then takes, the shockwave at a heavy beam's first impact, and the whole turns
// of a spinning hull or gun.
//
//   if (auto hit = CastShipBeam(*transform())) {
//       if (StruckShield(*hit)) DamageShield(*hit, GameConfig::Damage_LaserShip2);
//       else planet->ForceDestroyAtPos(hit->point, ...);
//   }
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Template;
class Transform;
}  // namespace engine

namespace Orbivex {

inline constexpr float kShipBeamLength = 200.0f;

std::optional<engine::RaycastHit> CastShipBeam(const engine::Transform& ship);
// True when the collider struck carries the tag "shield".
bool StruckShield(const engine::RaycastHit& hit);
// The shield ship owning the struck field (the object of its rigid body) takes `damage`.
void DamageShield(const engine::RaycastHit& hit, float damage);
// The shockwave where a beam first strikes, facing out from the planet centre; it clears the
// shell only when the beam struck the planet.
void SpawnBeamShockwave(const engine::Template* shockwave, const engine::RaycastHit& hit);
// A local turn of `t` by `turn` (Euler degrees) in `mode`, speed-based in degrees per second.
engine::Tween SpinTurn(engine::Transform& t, const engine::Vector3& turn, float degreesPerSecond,
                       engine::RotateMode mode);

}  // namespace Orbivex
