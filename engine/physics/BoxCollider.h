// A box collider: `size` along the object's axes, around `center`.
//   { "type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0, 0] }
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};
    void SetSize(const Vector3& value);
    ColliderShape Shape() const override;
};

}  // namespace engine
