// The physics world's private state: how bodies and colliders map onto Bullet objects.
// Shared by the physics .cpp files only.
//
// Every Bullet collision object is an Actor. A Rigidbody is one actor (a btRigidBody whose
// shape is its one collider's shape, or a compound of several); a static collider, a trigger
// collider and a mesh collider are each an actor of their own that follows its transform.
// Contacts map back to colliders through the actor and, in a compound, the child index.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Bullet.h"
#include "engine/physics/internal/TriangleGrid.h"

namespace engine::detail {

// Broadphase groups: who may meet whom. Kinematic and static never meet each other; a
// static trigger sees only moving things.
enum Group : int {
    kGroupDynamic = 1,
    kGroupKinematic = 2,
    kGroupStatic = 4,
    kGroupBodyTrigger = 8,
    kGroupStaticTrigger = 16,
    kGroupNone = 32,
};

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyRec;
struct ColliderRec;

struct Actor {
    enum class Kind { Body, Static, Trigger } kind = Kind::Static;
    btCollisionObject* object = nullptr;
    Transform* follow = nullptr;        // the transform whose pose this actor takes
    uint64_t stamp = 0;                 // follow's changeStamp after our last read or write
    bool inWorld = false;
    bool dirty = false;                 // shape or membership changed: rebuild before use
    int slot = -1;                      // index in the world's actor list
    ColliderRec* collider = nullptr;    // static, trigger and mesh actors: their collider
    BodyRec* attached = nullptr;        // the body this actor belongs to (itself for bodies)
};

struct ColliderRec {
    Collider* collider = nullptr;
    uint32_t key = 0;                   // registration order, for stable pair keys
    BodyRec* body = nullptr;            // the body it belongs to (or null)
    int child = -1;                     // index in the body's compound
    std::unique_ptr<btCollisionShape> shape;   // null for a mesh without triangles
    bool trigger = false;
    bool mesh = false;
    Vector3 scale{1};                   // lossy scale the shape was built with
    uint64_t childStamp = 0;            // compound children on other objects: last seen stamp
    // Static, trigger and mesh colliders are actors of their own.
    std::unique_ptr<Actor> actor;
    std::unique_ptr<btCollisionObject> object;
    bool solid() const { return !trigger && !mesh; }
};

struct BodyRec : Actor {
    Rigidbody* body = nullptr;
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRec*> colliders;  // every collider that belongs to this body
    std::vector<ColliderRec*> shapeOf;    // solid colliders by compound child index
    float mass = 0;                       // as built
    Vector3 preVelocity{0};               // velocity before the step (for relativeVelocity)
    int depth = 0;
    bool kinematic = false;
    // A kinematic body without solid colliders meets nothing and is moved only by its
    // transform, so it stays out of Bullet's world: one broadphase entry less for each
    // such body (a flame puff carrying a trigger), and nothing to wake when it goes.
    bool outside = false;
    // Settling (PhysicsSettings::settleTime): how long the body has stayed within the settle
    // distance of its anchor pose; a settled body is held as a static, sleeping object.
    bool settled = false;
    // Settled on request (Rigidbody::Settle) rather than after coming to rest: it has never
    // moved, so whatever it touches may be all that holds it up.
    bool held = false;
    float quiet = -1;  // below 0: no anchor taken yet
    btTransform anchor = btTransform::getIdentity();
};

// Gives a settled body its mass back (the solver moves it again); does not wake it.
inline void Unsettle(BodyRec& b) {
    if (!b.settled) return;
    b.settled = false;
    b.held = false;
    b.quiet = -1;
    btRigidBody& r = *b.rigid;
    btVector3 inertia(0, 0, 0);
    r.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
    r.setMassProps(b.mass, inertia);  // also clears the static flag
    r.updateInertiaTensor();
}

// Wakes a body, settled or merely asleep.
inline void Wake(BodyRec& b) {
    Unsettle(b);
    b.rigid->activate(true);
}

// Bullet treats its custom concave type as a signed-distance field, so the grid shape takes
// a concave type no Bullet code path special-cases.
inline constexpr int kGridShapeType = FAST_CONCAVE_MESH_PROXYTYPE;

// A concave shape over a TriangleGrid: Bullet asks it for the triangles in a box.
class TriangleGridShape final : public btConcaveShape {
public:
    explicit TriangleGridShape(std::shared_ptr<const TriangleGrid> grid);
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax) const override;
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    void setLocalScaling(const btVector3& scaling) override { scaling_ = scaling; }
    const btVector3& getLocalScaling() const override { return scaling_; }
    void calculateLocalInertia(btScalar, btVector3& inertia) const override { inertia.setValue(0, 0, 0); }
    const char* getName() const override { return "TriangleGrid"; }
    const TriangleGrid& grid() const { return *grid_; }

private:
    std::shared_ptr<const TriangleGrid> grid_;
    btVector3 scaling_{1, 1, 1};
};

}  // namespace engine::detail
