// The flight the beam ships and the shield ship share: straight to a point `height` units
// above the tapped spot, nose first, then a turn to face the planet centre, then `arrived`.
// And the charge spin of a hull or gun: one whole turn speeding up, then turning on forever.
//
//   FlyAboveAndFaceCentre(*this, hit, 13, speed, 1.5f, [this] { StartAttack(); });
//   StartChargeSpin(*trModel, {0, 0, 360}, rotateSpeed, engine::RotateMode::FastBeyond360);
#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/TweenManager.h"

namespace engine {
class Component;
class Transform;
}  // namespace engine

namespace Orbivex {

// Kills the ship's running tweens first; the turn eases in, the flight eases out.
void FlyAboveAndFaceCentre(engine::Component& ship, const engine::Vector3& targetpos, float height, float speed,
                           float turnSeconds, std::function<void()> arrived);
// Starts from the identity, with every earlier tween of `t` killed.
void StartChargeSpin(engine::Transform& t, const engine::Vector3& turn, float degreesPerSecond, engine::RotateMode mode);

}  // namespace Orbivex
