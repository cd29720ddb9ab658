// A capsule collider: `height` is the whole length including both caps, `direction` the
// object axis it runs along (0 = x, 1 = y, 2 = z). A height below twice the radius makes
// a sphere.
//   { "type": "CapsuleCollider", "radius": 0.5, "height": 2, "direction": 1 }
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    void SetRadius(float value);
    void SetHeight(float value);
    void SetDirection(int axis);
    ColliderShape Shape() const override;
};

}  // namespace engine
