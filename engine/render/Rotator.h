// Turns its object at a steady rate: Euler degrees per second about the local axes
// (scaled time, so it stops while the game is paused).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rotator : public Component {
public:
    Vector3 degreesPerSecond{0, 10, 0};
    bool worldSpace = false;
    void Update() override;
};

}  // namespace engine
