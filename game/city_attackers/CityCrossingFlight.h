// The straight crossing flown by the city's aircraft (helicopter and bomber): from 50 units
// out on the far side of the city's vertical axis, over the centre and the tapped point, to
// 50 units out on the target's side, at a fixed height, then back to the pool.
//
//   FlyAcrossCity(*this, target, 30.0f, speed);   // placed at its start at once
#pragma once

#include "engine/core/Math.h"

namespace Urbivex {

class BaseWeaponController;

constexpr float kCrossingReach = 50;  // how far out on each side of the axis the line runs

// The horizontal direction of the line (the target's, seen from the vertical axis). A target
// on the axis itself gives no direction; the aircraft then crosses along world forward, which
// still passes over it.
engine::Vector3 CrossingDirection(const engine::Vector3& target);

// Stops the aircraft's routines and tweens (an earlier flight's), levels it, puts it at the
// line's start and flies it along the line at `speed` units per second, facing the way it
// flies; at the end it goes back to the pool.
void FlyAcrossCity(BaseWeaponController& aircraft, const engine::Vector3& target, float height, float speed);
// Ends the flight and the attack of an aircraft leaving play: tweens go on while an object
// is inactive, so one sent back early would otherwise fly on in its pool.
void StopCrossing(BaseWeaponController& aircraft);

// Distance in x and z only.
float HorizontalDistance(const engine::Vector3& a, const engine::Vector3& b);

// Seconds from the start of the crossing until the aircraft is `range` units (horizontally)
// short of the target; negative when the line never comes that close.
float SecondsUntilWithin(const engine::Vector3& target, float range, float speed);

}  // namespace Urbivex
