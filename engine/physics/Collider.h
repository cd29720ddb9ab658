// Base of the collision shapes an object carries (BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider). A collider belongs to the nearest Rigidbody on its own
// object or an ancestor (several colliders of one body make a compound); with none it is
// static. A trigger collider takes no part in contacts or queries: it reports
// OnTriggerEnter / OnTriggerStay instead. Colliders take part while their component is
// enabled and their object active; they join and leave the physics world at once.
//
//   auto* box = obj->AddComponent<engine::BoxCollider>();
//   box->SetSize({2, 1, 2});          // live changes go through the setters
//   engine::Bounds b = box->bounds(); // world-space box
//
// Sizes follow the object's scale as it is when the shape is built or changed.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Bounds.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderRec;
class TriangleGrid;
}  // namespace detail

// What a collider's shape is, in world units and world orientation (for the backend and
// the geometric queries). Capsules run along `axis` with `halfHeight` from the centre to
// the centre of each cap.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
    Vector3 position{0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 halfExtents{0.5f};
    float radius = 0.5f;
    float halfHeight = 0.5f;
    int axis = 1;
    const detail::TriangleGrid* mesh = nullptr;  // in the collider's object space, scaled
};

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& other);
    ~Collider() override;

    // Template fields.
    bool isTrigger = false;
    Vector3 center{0};  // offset of the shape in the object's space

    void SetTrigger(bool value);
    void SetCenter(const Vector3& value);

    // The world-space box around the shape.
    Bounds bounds() const;
    // The point of the shape nearest to p; p itself when it lies inside.
    Vector3 ClosestPoint(const Vector3& p) const;
    // The body this collider belongs to, or null when static.
    Rigidbody* attachedRigidbody() const;
    // Creation order of colliders: queries sort by it so their answers are stable.
    uint64_t serial() const { return serial_; }
    // The shape as it is now, in world space.
    virtual ColliderShape Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Subclasses call this after a change of size; the physics world rebuilds the shape.
    void ShapeChanged();
    // Helpers for subclasses: the object's world pose and scale with `center` applied.
    void BasePose(ColliderShape& s, Vector3& scale) const;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    detail::ColliderRec* rec_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    uint64_t serial_;
};

}  // namespace engine
