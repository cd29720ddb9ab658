// Moves its object along its own up axis at speed units per second of game time.
#pragma once

#include "engine/core/Component.h"

class MovingObjectDirection : public engine::Component {
public:
    float speed = 0;

    void Update() override;
};
