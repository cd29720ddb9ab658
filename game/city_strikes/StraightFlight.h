// The flight of the city's meteor and rocket: face the target and go, the rest is physics.
#pragma once

#include "engine/core/Math.h"

namespace engine {
class Component;
}

namespace Urbivex {

// Turns the strike's forward towards target, stops its spin and sets its velocity to
// forward x speed.
void FlyStraightAt(engine::Component& strike, const engine::Vector3& target, float speed);

}  // namespace Urbivex
