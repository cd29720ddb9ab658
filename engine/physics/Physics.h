// Scene queries on the current world (World::Current()) for game code, and the component
// registration the app and tests call once:
//
//   engine::RegisterPhysicsComponents();
//   if (auto hit = engine::Physics::Raycast(ray.origin, ray.direction, 100, mask)) use(hit->point);
//   for (engine::Collider* c : engine::Physics::OverlapSphere(p, 2, maskDebris)) ...
//
// Queries ignore trigger colliders and see the world as the last fixed step left it, plus
// colliders added or changed since (SyncTransforms brings moved transforms in early).
#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and MeshCollider with
// the component registry (idempotent).
void RegisterPhysicsComponents();

namespace Physics {
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Nearest hit along the ray within maxDistance; `direction` need not be unit length.
std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                                  LayerMask mask = kAllLayers);
// Colliders overlapping the sphere, in creation order.
std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers);
// Whether any collider overlaps the sphere: what OverlapSphere would answer non-empty, but
// it stops at the first one found and builds no list.
bool CheckSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers);
// Whether any collider overlaps the capsule from a to b with the given radius.
bool CheckCapsule(const Vector3& a, const Vector3& b, float radius, LayerMask mask = kAllLayers);
// Moves colliders and bodies whose transforms changed since the last step (normally done
// at the start of each step).
void SyncTransforms();
}  // namespace Physics

}  // namespace engine
