// A sphere collider of `radius` around `center` (scaled by the largest axis of the object).
//   { "type": "SphereCollider", "radius": 0.45, "isTrigger": true }
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    void SetRadius(float value);
    ColliderShape Shape() const override;
};

}  // namespace engine
