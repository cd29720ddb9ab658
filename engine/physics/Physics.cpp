/*
 * Forwards scene queries to the physics service of the current world, and registers the physics
 * components with the fields a template may set. The queries look the service up through Current
 * on each call, so nothing is cached here when the world changes. With no current world they
 * answer as an empty scene would: no hit, an empty list or false. RaycastHit looks up its body and
 * transform when asked, through the collider it holds.
 */
#include "engine/physics/Physics.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

void RegisterPhysicsComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints);
    // The fields common to the shapes are registered once on the abstract base, and the concrete
    // colliders take them over through Base<Collider>().
    r.RegisterAbstract<Collider>("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    r.Register<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size);
    r.Register<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius);
    r.Register<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    // No fields of its own: the triangles are handed over at run time through SetMesh.
    r.Register<MeshCollider>("MeshCollider").Base<Collider>();
}

namespace Physics {

namespace {
// Null without a current world, so callers must test the result.
PhysicsWorld* Current() {
    World* w = World::Current();
    return w ? &w->Service<PhysicsWorld>() : nullptr;
}
}  // namespace

std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask mask) {
    PhysicsWorld* p = Current();
    return p ? p->Raycast(origin, direction, maxDistance, mask) : std::nullopt;
}

std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask) {
    PhysicsWorld* p = Current();
    return p ? p->OverlapSphere(center, radius, mask) : std::vector<Collider*>{};
}

bool CheckSphere(const Vector3& center, float radius, LayerMask mask) {
    PhysicsWorld* p = Current();
    return p && p->CheckSphere(center, radius, mask);
}

bool CheckCapsule(const Vector3& a, const Vector3& b, float radius, LayerMask mask) {
    PhysicsWorld* p = Current();
    return p && p->CheckCapsule(a, b, radius, mask);
}

void SyncTransforms() {
    if (PhysicsWorld* p = Current()) p->SyncTransforms();
}

}  // namespace Physics
}  // namespace engine
