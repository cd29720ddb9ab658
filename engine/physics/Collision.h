// What OnCollisionEnter receives: the other side of a pair that started touching in this
// fixed step, seen from the component's own collider.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vector3 point{0};      // world space, on the touching surfaces
    Vector3 normal{0};     // unit, pointing from the other collider towards this one
    float separation = 0;  // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other collider's body, or null when static
    GameObject* gameObject = nullptr; // the other body's object, else the other collider's
    std::vector<ContactPoint> contacts;
    Vector3 impulse{0};               // total impulse the contact gave this side in the step
    Vector3 relativeVelocity{0};      // other's velocity minus this side's, before the step
};

}  // namespace engine
