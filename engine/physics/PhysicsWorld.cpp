/*
 * Runs Bullet for one world and keeps its objects in step with the engine's transforms and
 * components. Bodies and colliders are tracked as actors: a change takes an actor out of Bullet
 * and marks it dirty, and Flush rebuilds it before the next step or query. A step pushes moved
 * transforms in, simulates, pulls poses back, updates settling, then gathers contact events and
 * delivers them last, since callbacks may change the scene. Solid colliders of a body merge into
 * its shape, while triggers, meshes and static colliders have actors of their own. Transform
 * change stamps tell game code's moves from the simulation's own writes, and registration keys
 * identify touching pairs from step to step.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/SlotList.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/internal/Backend.h"

namespace engine {

using namespace detail;

namespace {

// PairFilter wants both sides to accept each other, so a pair exists only where each mask names
// the other's group. Dynamic accepts kinematic and static and is accepted by both; kinematic
// against static is dropped because neither mask names the other. Two static triggers never pair
// either, while a body's trigger meets static colliders.
constexpr int kMaskDynamic = kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupBodyTrigger | kGroupStaticTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupBodyTrigger | kGroupStaticTrigger;
constexpr int kMaskStatic = kGroupDynamic | kGroupBodyTrigger;
constexpr int kMaskBodyTrigger = kMaskDynamic;
constexpr int kMaskStaticTrigger = kGroupDynamic | kGroupKinematic | kGroupBodyTrigger;
constexpr int kSolidGroups = kGroupDynamic | kGroupKinematic | kGroupStatic;
// A contact point this close (or one that carried an impulse) counts as touching.
constexpr float kTouchDistance = 0.005f;
// A settled body stays in touch with a moving one while a point between them is this close.
constexpr float kHoldReach = 2 * kTouchDistance;
// Raycast allows an infinite distance, but Bullet needs a finite end point for the ray, so the
// reach is capped here.
constexpr float kMaxRayLength = 1.0e5f;

// RebuildBody and RebuildLoose store the pointer as an Actor*, and it must be read back as exactly
// that type; a cast to BodyRec comes after a check of `kind`.
Actor* ActorOf(const btCollisionObject* o) { return static_cast<Actor*>(o->getUserPointer()); }

// For a body's actor this is the body itself, for a trigger or mesh under a body its owner, and
// for a static collider null.
BodyRec* BodyOfActor(const Actor* a) { return a ? a->attached : nullptr; }

// The collider behind a contact or hit on actor `a`; `index` is the compound child.
ColliderRec* ColliderAt(const Actor* a, int index) {
    // Outside a body the actor has one collider and the index is ignored, which matters because
    // for meshes it can be a triangle number. For a body it indexes shapeOf, which RebuildBody
    // keeps in the order of the compound's children. A body with one direct shape has no children
    // and Bullet may report -1, so an index out of range falls back to the first collider.
    if (!a) return nullptr;
    if (a->kind != Actor::Kind::Body) return a->collider;
    const auto* b = static_cast<const BodyRec*>(a);
    if (b->shapeOf.empty()) return nullptr;
    if (index >= 0 && index < static_cast<int>(b->shapeOf.size())) return b->shapeOf[index];
    return b->shapeOf.front();
}

// The layer is read from the object at query time, so a layer change needs no rebuild. A null
// record is in no layer.
bool LayerIn(const ColliderRec* rec, LayerMask mask) {
    return rec && (mask & Layers::MaskOf(rec->collider->gameObject()->layer)) != 0;
}

// Our drag slows a body by the factor 1 / (1 + drag dt) each step: at drag 0 nothing, and the
// larger the drag the closer each step brings the velocity to rest. Bullet's damping instead
// scales velocity by (1 - damping)^dt, so we pick the damping that gives the same factor.
float DragToDamping(float drag, float dt) {
    // Example: drag 1 at dt 0.02 gives 1 - 1.02^-50, about 0.63; Bullet then scales by 0.37^0.02,
    // about 0.98, which is 1 / 1.02. The negated tests also turn a NaN drag or step into no
    // damping.
    if (!(drag > 0) || !(dt > 0)) return 0;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Replaces Bullet's own filter when a broadphase pair is about to form. Beyond the group masks it
// compares the owning bodies; colliders without a body pass, since null never counts as a shared
// owner.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const BodyRec* ba = BodyOfActor(ActorOf(static_cast<btCollisionObject*>(a->m_clientObject)));
        const BodyRec* bb = BodyOfActor(ActorOf(static_cast<btCollisionObject*>(b->m_clientObject)));
        return !ba || ba != bb;  // a body never meets its own triggers and meshes
    }
};

// One touching manifold with the colliders it joins. The manifold belongs to Bullet, so these
// entries are read within CollectEvents, before callbacks can remove an object and its contacts.
struct ManifoldHit {
    uint64_t key;
    const btPersistentManifold* manifold;
    ColliderRec* c0;  // on the manifold's body 0
    ColliderRec* c1;
};

// The smaller key goes in the upper 32 bits, so the order of the sides doesn't matter: 7 with 3
// and 3 with 7 both give (3 << 32) | 7.
uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

}  // namespace

// The shape shares ownership of the grid, so the triangles Bullet walks stay alive while the shape
// does, even after the collider has been given another mesh.
TriangleGridShape::TriangleGridShape(std::shared_ptr<const TriangleGrid> grid) : grid_(std::move(grid)) {
    m_shapeType = kGridShapeType;
    m_collisionMargin = 0;
}

// The box arrives in the mesh's own space, the space of the grid's vertices, so nothing is
// transformed here. The triangle's number goes along as the index, with part 0.
void TriangleGridShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                            const btVector3& aabbMax) const {
    const TriangleGrid& g = *grid_;
    g.ForEachInBox(FromBt(aabbMin), FromBt(aabbMax), [&](uint32_t t, const Vector3& a, const Vector3& b, const Vector3& c) {
        btVector3 tri[3] = {ToBt(a), ToBt(b), ToBt(c)};
        callback->processTriangle(tri, 0, static_cast<int>(t));
    });
}

// Turns the grid's box into a world box without visiting vertices: the centre is transformed, and
// the half extents are multiplied by the absolute rotation matrix. Half extents (1, 2, 3) turned
// 90 degrees about y become (3, 2, 1).
void TriangleGridShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const {
    const btVector3 lo = ToBt(grid_->boundsMin()), hi = ToBt(grid_->boundsMax());
    const btVector3 halfExtents = (hi - lo) * 0.5f + btVector3(m_collisionMargin, m_collisionMargin, m_collisionMargin);
    const btVector3 localCenter = (hi + lo) * 0.5f;
    const btMatrix3x3 abs = t.getBasis().absolute();
    const btVector3 center = t(localCenter);
    const btVector3 extent = halfExtents.dot3(abs[0], abs[1], abs[2]);
    aabbMin = center - extent;
    aabbMax = center + extent;
}

// ---------------------------------------------------------------- state

struct PhysicsWorld::Impl {
    // With forced updates off, Bullet refreshes the boxes of active objects only, which spares the
    // many resting ones. In return, whoever moves a static collider must refresh its box, as Push
    // does.
    explicit Impl(World& w) : world(w) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        dynamics.setForceUpdateAllAabbs(false);
        ApplyGlobals();
    }
    // Bullet's world is emptied first, while the objects and shapes it points to still exist.
    // Bodies marked `outside` count as in the world but were never added to Bullet, so they are
    // left out.
    ~Impl() {
        for (Actor* a : actors) {
            if (!a) continue;
            const bool outside = a->kind == Actor::Kind::Body && static_cast<BodyRec*>(a)->outside;
            if (a->inWorld && !outside) dynamics.removeCollisionObject(a->object);
            a->inWorld = false;
        }
        // Components that outlive us must not reach back.
        std::vector<ColliderRec*> colliders;
        // Records are gathered before any is deleted, because deleting a collider's record frees
        // its actor, which this walk still reads. A collider merged into a body is found through
        // the body, one with its own actor through that actor; the test on `actor` keeps the
        // latter from being listed, and deleted, twice.
        std::vector<BodyRec*> owned;
        for (Actor* a : actors) {
            if (!a) continue;
            if (a->kind == Actor::Kind::Body) {
                auto* b = static_cast<BodyRec*>(a);
                b->body->rec_ = nullptr;
                b->body->physics_ = nullptr;
                owned.push_back(b);
                for (ColliderRec* c : b->colliders)
                    if (!c->actor) colliders.push_back(c);
            } else {
                colliders.push_back(a->collider);
            }
        }
        for (ColliderRec* c : colliders) {
            c->collider->rec_ = nullptr;
            c->collider->physics_ = nullptr;
            delete c;
        }
        for (BodyRec* b : owned) delete b;
    }

    // Bullet keeps the sleep time and the contact threshold as process-wide variables, not per
    // world, so the values applied last hold for every Bullet world in the process. At least one
    // solver iteration is enforced.
    void ApplyGlobals() {
        dynamics.getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
        gDeactivationTime = settings.sleepTime;
        gContactBreakingThreshold = settings.contactBreakingThreshold;
        dynamics.setGravity(ToBt(gravity));
    }

    // The slot is the actor's own index in the list, so removal can blank its entry without a
    // search.
    void AddActor(Actor* a) {
        a->slot = static_cast<int>(actors.size());
        actors.push_back(a);
    }
    // Must run before an actor is freed: it clears the references in Bullet, in the actor list and
    // in the dirty list. The list entry becomes a null hole rather than being erased, so a loop by
    // index, such as the one in Push, keeps its place; Compact closes the holes later.
    void RemoveActor(Actor* a) {
        TakeOut(a);
        if (a->slot >= 0) {
            actors[a->slot] = nullptr;
            actorHoles = true;
            a->slot = -1;
        }
        if (a->dirty) std::erase(dirty, a);
        a->dirty = false;
    }
    // Calling it again does nothing. Settled neighbours are woken while the body is still in
    // place, because the search uses its current shape and pose.
    void TakeOut(Actor* a) {
        if (!a->inWorld) return;
        a->inWorld = false;
        if (a->kind != Actor::Kind::Body) {
            dynamics.removeCollisionObject(a->object);
            return;
        }
        auto* b = static_cast<BodyRec*>(a);
        if (b->outside) return;
        WakeSettledAround(*a->object);
        dynamics.removeRigidBody(static_cast<btRigidBody*>(a->object));
    }
    // The flag keeps an actor in the dirty list once however often it changes before the next
    // flush. The queries and the step flush first, so the actor is back before they look.
    void MarkDirty(Actor* a) {
        // Out of the world until rebuilt, so nothing touches a shape about to go.
        TakeOut(a);
        if (!a->dirty) {
            a->dirty = true;
            dirty.push_back(a);
        }
    }

    static BodyRec* SettledBody(const btCollisionObject* o) {
        Actor* a = ActorOf(o);
        if (!a || a->kind != Actor::Kind::Body) return nullptr;
        auto* b = static_cast<BodyRec*>(a);
        return b->settled ? b : nullptr;
    }

    // Settled bodies resting on or against `o` must not hang in the air once it goes.
    void WakeSettledAround(const btCollisionObject& o) {
        // The box is widened by the distance at which contacts may still exist, so bodies that
        // rest a small gap away are found as well. They are collected during the walk and woken
        // after it, so that nothing changes while the broadphase is being traversed. With settling
        // off no body is settled, as SetSettings wakes them, and there is nothing to search.
        if (!(settings.settleTime > 0)) return;
        struct Callback final : btBroadphaseAabbCallback {
            std::vector<BodyRec*> found;
            bool process(const btBroadphaseProxy* proxy) override {
                if (BodyRec* b = SettledBody(static_cast<const btCollisionObject*>(proxy->m_clientObject))) found.push_back(b);
                return true;
            }
        } cb;
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        const btScalar pad = settings.contactBreakingThreshold + settings.collisionMargin;
        broadphase.aabbTest(lo - btVector3(pad, pad, pad), hi + btVector3(pad, pad, pad), cb);
        for (BodyRec* b : cb.found) Wake(*b);
    }

    // A body moving faster than it may sleep, before or after this step (a body that hit
    // something this step may have been stopped by it).
    static bool Disturbs(const btCollisionObject* o, const PhysicsSettings& s) {
        // The larger of the speeds before and after the step counts: a body that came in at 5 and
        // was stopped dead by the hit still disturbs what it hit. The speed before comes from
        // preVelocity, which Push records. Squares are compared to save the roots.
        const Actor* a = ActorOf(o);
        if (!a || a->kind != Actor::Kind::Body) return false;
        const auto* b = static_cast<const BodyRec*>(a);
        const btRigidBody& r = *b->rigid;
        if (b->settled || !r.isActive()) return false;
        const float v2 = std::max(r.getLinearVelocity().length2(), glm::dot(b->preVelocity, b->preVelocity));
        return v2 > s.sleepLinearVelocity * s.sleepLinearVelocity ||
               r.getAngularVelocity().length2() > s.sleepAngularVelocity * s.sleepAngularVelocity;
    }

    // Zero mass takes the body out of the solver's work, and out of the islands that would keep a
    // whole pile awake. It stays in the broadphase under its old group, so queries still find it
    // and moving bodies still collide with it. A rebuild gives it its mass back.
    void Settle(BodyRec& b) {
        btRigidBody& r = *b.rigid;
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        r.clearForces();
        r.setMassProps(0, btVector3(0, 0, 0));  // static to the solver and the islands
        r.updateInertiaTensor();
        r.forceActivationState(ISLAND_SLEEPING);
        b.settled = true;
    }

    // An awake body that the solver moves (not settled, not kinematic), or null.
    static BodyRec* MovingBody(const btCollisionObject* o) {
        Actor* a = ActorOf(o);
        if (!a || a->kind != Actor::Kind::Body) return nullptr;
        auto* b = static_cast<BodyRec*>(a);
        return !b->settled && !b->kinematic && b->rigid->isActive() ? b : nullptr;
    }

    // Negative while the shapes overlap. Without points the result is a huge distance; the caller
    // skips empty manifolds beforehand.
    static btScalar NearestPoint(const btPersistentManifold& m) {
        btScalar d = BT_LARGE_FLOAT;
        for (int p = 0; p < m.getNumContacts(); ++p) d = std::min(d, m.getContactPoint(p).getDistance());
        return d;
    }

    // After a step: wake settled bodies that something moving touches, and held ones that a
    // moving body they touched has left; then settle the bodies that have stayed put, or
    // slower than the sleep velocities, for long enough. (Rubble that came to rest by itself
    // is not let go that way: in a pile some neighbour always shifts, and the pile would
    // never sleep.)
    void UpdateSettling(float dt) {
        // Runs after Pull and works on the contacts the step has just left. Waking comes before
        // settling, so a body disturbed in this step is judged afterwards by its current motion.
        const PhysicsSettings& s = settings;
        if (!(s.settleTime > 0)) return;
        heldNow.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            BodyRec* s0 = SettledBody(m->getBody0());
            BodyRec* s1 = SettledBody(m->getBody1());
            // Goes on only when exactly one side is settled: two settled bodies leave each other
            // alone, and two unsettled ones are the solver's business.
            if (!s0 == !s1) continue;
            BodyRec* held = s0 ? s0 : s1;
            const btCollisionObject* other = s0 ? m->getBody1() : m->getBody0();
            const btScalar nearest = NearestPoint(*m);
            if (nearest <= kTouchDistance && Disturbs(other, s)) {
                Wake(*held);
                continue;
            }
            BodyRec* mover = MovingBody(other);
            if (!held->held || !mover || nearest > kHoldReach) continue;
            // Two limits keep a jittering contact from flickering. A point at 0.004 starts the
            // touch; at 0.008 it goes on only because the pair was listed last step; beyond 0.01
            // it ends. Ids are stored instead of pointers, since either body may be gone by the
            // next step.
            const HeldTouch t{held->body->GetId(), mover->body->GetId()};
            // In touch from a point within the touch distance on, until none is within reach.
            if (nearest <= kTouchDistance || std::binary_search(heldTouch.begin(), heldTouch.end(), t)) heldNow.push_back(t);
        }
        // A body it rested on or leaned against moved off without hitting it (fell away, slid
        // out from under it): a held body must not hang in the air.
        std::sort(heldNow.begin(), heldNow.end());
        // A pair can have several manifolds and be listed more than once. Sorted order is needed
        // by the searches below and by those of the next step.
        heldNow.erase(std::unique(heldNow.begin(), heldNow.end()), heldNow.end());
        for (const HeldTouch& t : heldTouch) {
            if (std::binary_search(heldNow.begin(), heldNow.end(), t)) continue;
            BodyRec* held = LiveBody(t.held);
            BodyRec* mover = LiveBody(t.mover);
            // A mover that merely fell asleep or settled is still lying there, so the touch ending
            // in the list is no reason to wake the held body. A mover that was removed resolves to
            // null here; TakeOut has already woken what lay around it.
            if (held && held->settled && mover && mover->inWorld && !mover->settled && mover->rigid->isActive()) Wake(*held);
        }
        heldTouch.swap(heldNow);
        for (BodyRec* b : bodies) {
            if (!b || !b->inWorld || b->kinematic || b->settled || b->shapeOf.empty()) continue;
            const btRigidBody& r = *b->rigid;
            if (!r.isActive()) {
                b->quiet = -1;  // asleep the ordinary way
                continue;
            }
            const btTransform& w = r.getWorldTransform();
            // Slow enough to sleep for that long: its group is what keeps it awake.
            if (r.getDeactivationTime() >= s.settleTime) {
                Settle(*b);
                continue;
            }
            // Drift is measured from the anchor pose, not from the previous step, so slow creep
            // adds up. With a settleDistance of 0.01, a body creeping 0.001 a step soon passes the
            // limit and restarts its time from a new anchor, while one that trembles about a point
            // keeps collecting time. A negative `quiet` means there is no anchor yet.
            if (b->quiet >= 0 && (w.getOrigin() - b->anchor.getOrigin()).length() <= s.settleDistance &&
                w.getRotation().angleShortestPath(b->anchor.getRotation()) <= s.settleAngle) {
                b->quiet += dt;
                if (b->quiet >= s.settleTime) Settle(*b);
            } else {
                b->anchor = w;
                b->quiet = 0;
            }
        }
    }

    // Null when the object is gone, no longer registered, or registered with another world. The
    // cast relies on HeldTouch storing ids of Rigidbody components only.
    BodyRec* LiveBody(ObjectId id) const {
        auto* rb = static_cast<Rigidbody*>(Object::Resolve(id));
        return rb && rb->physics_ == self ? rb->rec_ : nullptr;
    }

    // The search starts at the object itself, so a body there wins over one on a parent. A
    // Rigidbody that isn't registered with this world is passed over and the walk continues
    // upward.
    BodyRec* NearestBody(const GameObject* g, const BodyRec* exclude) const {
        for (const Transform* t = &g->transform(); t; t = t->parent()) {
            for (const auto& c : t->gameObject()->components()) {
                auto* rb = dynamic_cast<Rigidbody*>(c.get());
                if (rb && rb->rec_ && rb->rec_ != exclude && rb->physics_ == &owner()) return rb->rec_;
            }
        }
        return nullptr;
    }
    PhysicsWorld& owner() const { return *self; }

    // Reads the collider afresh and records what later checks compare with: the scale, by which
    // Push detects rescaling, and the trigger flag. False means there is no shape, as for a mesh
    // without triangles.
    bool BuildShape(ColliderRec* rec) {
        Collider& c = *rec->collider;
        const ColliderShape s = c.Shape();
        rec->scale = c.transform()->lossyScale();
        rec->trigger = c.isTrigger;
        rec->mesh = s.kind == ColliderShape::Kind::Mesh;
        // A body or its compound may still point at the old shape, so it is put aside until Flush
        // has rebuilt its users.
        if (rec->shape) deadShapes.push_back(std::move(rec->shape));
        switch (s.kind) {
            case ColliderShape::Kind::Box: {
                const Vector3 he = glm::max(s.halfExtents, Vector3(1e-4f));
                auto box = std::make_unique<btBoxShape>(ToBt(he));
                // The margin is held to a fifth of the thinnest half extent: a plate with half
                // extents (1, 0.05, 1) gets at most 0.01, however large the general setting is.
                box->setMargin(std::min(settings.collisionMargin, 0.2f * std::min(he.x, std::min(he.y, he.z))));
                rec->shape = std::move(box);
                break;
            }
            case ColliderShape::Kind::Sphere:
                rec->shape = std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
                break;
            case ColliderShape::Kind::Capsule: {
                const float r = std::max(s.radius, 1e-4f);
                // Bullet's capsule height is the distance between the cap centres, without the
                // caps. With radius 0.5 and halfHeight 0.5 that is 1, for a total length of 2.
                // When nothing is left between the caps, a sphere does the same job.
                const float h = 2 * s.halfHeight;
                if (h <= 1e-5f)
                    rec->shape = std::make_unique<btSphereShape>(r);
                else if (s.axis == 0)
                    rec->shape = std::make_unique<btCapsuleShapeX>(r, h);
                else if (s.axis == 2)
                    rec->shape = std::make_unique<btCapsuleShapeZ>(r, h);
                else
                    rec->shape = std::make_unique<btCapsuleShape>(r, h);
                break;
            }
            case ColliderShape::Kind::Mesh: {
                auto grid = static_cast<MeshCollider&>(c).SharedGrid();
                if (grid && grid->mayHaveTriangles()) rec->shape = std::make_unique<TriangleGridShape>(std::move(grid));
                break;
            }
        }
        return rec->shape != nullptr;
    }

    // Takes the body's position and rotation out of the shape's world pose: a body at (10, 0, 0)
    // without rotation and a shape at (10, 2, 0) give a child at (0, 2, 0). The body's scale is
    // not divided out, because shape sizes and offsets are in world units already.
    btTransform RelativePose(const BodyRec* b, const ColliderRec* rec) const {
        const ColliderShape s = rec->collider->Shape();
        const Transform* t = b->follow;
        const Quaternion inv = glm::inverse(t->rotation());
        return ToBt(inv * (s.position - t->position()), glm::normalize(inv * s.rotation));
    }

    // Applies what can change without a rebuild. The damping depends on the step length, so
    // Simulate calls this again when dt changes. RebuildBody sets the mass first, since Bullet
    // turns the gravity given here into a force by way of the mass.
    void ApplyBodySettings(BodyRec* b) {
        Rigidbody& rb = *b->body;
        btRigidBody& r = *b->rigid;
        r.setDamping(DragToDamping(rb.drag, lastDt), DragToDamping(rb.angularDrag, lastDt));
        // Bullet hands the world's gravity to a body when it is added and again when the world's
        // gravity changes. The flag stops both for bodies that should not fall.
        if (rb.useGravity && !b->kinematic) {
            r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            r.setGravity(ToBt(gravity));
        } else {
            r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            r.setGravity(btVector3(0, 0, 0));
        }
        const int k = rb.constraints;
        using namespace RigidbodyConstraints;
        // A factor of 0 blocks what later forces and impulses would add on that axis, but leaves
        // existing velocity alone. The lines below therefore multiply it away too; otherwise a
        // spinning body would go on spinning after being frozen.
        r.setLinearFactor(btVector3(k & FreezePositionX ? 0 : 1, k & FreezePositionY ? 0 : 1, k & FreezePositionZ ? 0 : 1));
        r.setAngularFactor(btVector3(k & FreezeRotationX ? 0 : 1, k & FreezeRotationY ? 0 : 1, k & FreezeRotationZ ? 0 : 1));
        if (k & FreezeRotation) r.setAngularVelocity(r.getAngularVelocity() * r.getAngularFactor());
        if (k & FreezePosition) r.setLinearVelocity(r.getLinearVelocity() * r.getLinearFactor());
        r.setSleepingThresholds(settings.sleepLinearVelocity, settings.sleepAngularVelocity);
    }

    // Runs from Flush, with the body out of Bullet's world. It works the shape, mass, flags and
    // pose out again from the components, but keeps the Bullet body once it exists, so velocities
    // survive a change of shape.
    void RebuildBody(BodyRec* b) {
        Rigidbody& rb = *b->body;
        b->shapeOf.clear();
        for (ColliderRec* c : b->colliders) {
            c->child = -1;
            if (c->solid() && c->shape) {
                c->child = static_cast<int>(b->shapeOf.size());
                b->shapeOf.push_back(c);
            }
        }
        btCollisionShape* shape = &placeholder;
        std::unique_ptr<btCompoundShape> compound;
        // One collider on the body's own object with no offset has the body's pose, so its shape
        // is used directly and the compound is saved. Any other arrangement needs a compound to
        // hold the child poses.
        if (b->shapeOf.size() == 1 && b->shapeOf[0]->collider->gameObject() == rb.gameObject() &&
            b->shapeOf[0]->collider->center == Vector3(0)) {
            shape = b->shapeOf[0]->shape.get();
        } else if (!b->shapeOf.empty()) {
            // The first argument asks Bullet for a search tree over the children, which is built
            // only for more than 8 of them.
            compound = std::make_unique<btCompoundShape>(b->shapeOf.size() > 8, static_cast<int>(b->shapeOf.size()));
            for (ColliderRec* c : b->shapeOf) {
                compound->addChildShape(RelativePose(b, c), c->shape.get());
                c->childStamp = c->collider->transform()->changeStamp();
            }
            shape = compound.get();
        }
        // The Bullet body still points at the old compound until its shape is replaced below, so
        // the old one must not be freed here.
        if (b->compound) deadShapes.push_back(std::move(b->compound));
        b->compound = std::move(compound);

        b->kinematic = rb.isKinematic;
        b->settled = false;
        b->held = false;
        b->quiet = -1;
        const float mass = b->kinematic ? 0.0f : rb.mass;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        const Transform* t = b->follow;
        const btTransform pose = ToBt(t->position(), t->rotation());
        if (!b->rigid) {
            btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
            ci.m_startWorldTransform = pose;
            ci.m_friction = settings.friction;
            ci.m_restitution = settings.restitution;
            b->rigid = std::make_unique<btRigidBody>(ci);
            b->object = b->rigid.get();
            b->rigid->setUserPointer(static_cast<Actor*>(b));
            // Velocities set before the Bullet body existed, or saved by Remove when the component
            // was last taken out, take effect now.
            b->rigid->setLinearVelocity(ToBt(rb.pendingVelocity_));
            b->rigid->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
        } else {
            b->rigid->setCollisionShape(shape);
            b->rigid->setMassProps(mass, inertia);
        }
        btRigidBody& r = *b->rigid;
        // Bullet marks a body static when its mass is set to zero, which happens to kinematic and
        // settled bodies. Both flags are cleared so that a kinematic body carries the kinematic
        // one alone and a dynamic body neither.
        int flags = r.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        r.setCollisionFlags(flags);
        r.setWorldTransform(pose);
        // With both poses equal, Bullet sees no movement between them and derives no velocity from
        // a jump made during the rebuild.
        r.setInterpolationWorldTransform(pose);
        r.updateInertiaTensor();
        ApplyBodySettings(b);
        int group = b->kinematic ? kGroupKinematic : kGroupDynamic;
        int mask = b->kinematic ? kMaskKinematic : kMaskDynamic;
        // Without solid colliders the placeholder must meet nothing, hence the empty group and
        // mask. A dynamic body is still added, so that it falls and moves; a kinematic one has
        // nothing left to simulate and stays outside, yet counts as in the world so that Push
        // follows its transform.
        if (b->shapeOf.empty()) group = kGroupNone, mask = 0;
        b->outside = b->kinematic && b->shapeOf.empty();
        if (!b->outside) dynamics.addRigidBody(&r, group, mask);
        b->inWorld = true;
        if (b->kinematic) {
            r.setLinearVelocity(btVector3(0, 0, 0));
            r.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            r.activate(true);
        }
        // The pose has just been read, so Push must not take it for a new move.
        b->stamp = t->changeStamp();
        b->mass = mass;
    }

    // A collider of its own actor (static, trigger or mesh) that stays one after a change of
    // shape: the same steps as removing it and adding it again (out of Bullet's world now,
    // back in at the next flush, last among the actors and its body's colliders, the next
    // registration number spent), keeping its record, actor and collision object instead of
    // freeing and allocating them. A chunk collider goes through here on every re-mesh.
    // Answers false, changing nothing, when the collider must join its body's shape instead.
    bool Reshape(ColliderRec& rec) {
        Actor* a = rec.actor.get();
        if (!a) return false;
        Collider& c = *rec.collider;
        // The body is looked up again because the object may have been reparented or a body added
        // above it since the last registration. The record then moves from the old body's list to
        // the new one's, and keeps its key, so pairs already touching are not reported as new.
        BodyRec* body = NearestBody(c.gameObject(), nullptr);
        // A collider's kind of shape is its class's: a mesh stays a mesh.
        if (body && !c.isTrigger && !rec.mesh) return false;
        RemoveActor(a);
        if (rec.body) std::erase(rec.body->colliders, &rec);
        ++nextKey;
        rec.body = body;
        rec.child = -1;
        BuildShape(&rec);
        if (body) body->colliders.push_back(&rec);
        // Must follow BuildShape, which refreshes the record's trigger flag.
        a->kind = rec.trigger ? Actor::Kind::Trigger : Actor::Kind::Static;
        a->attached = body;
        a->follow = c.transform();
        AddActor(a);
        MarkDirty(a);
        return true;
    }

    // Puts a collider with its own actor back into Bullet. Without a shape it stays out with
    // inWorld false, so Push and the queries pass over it. The collision object is made on the
    // first build and reused afterwards.
    void RebuildLoose(Actor* a) {
        ColliderRec* rec = a->collider;
        if (!rec->shape) return;  // a mesh without triangles takes part in nothing
        if (!rec->object) {
            rec->object = std::make_unique<btCollisionObject>();
            rec->object->setUserPointer(a);
            a->object = rec->object.get();
        }
        btCollisionObject& o = *rec->object;
        o.setCollisionShape(rec->shape.get());
        const ColliderShape s = rec->collider->Shape();
        o.setWorldTransform(ToBt(s.position, s.rotation));
        o.setFriction(settings.friction);
        o.setRestitution(settings.restitution);
        int group, mask, flags;
        // A trigger gets contact points but no push. Under a body it moves along, hence the
        // kinematic flag and a group that also meets static colliders. A solid mesh stays static
        // to Bullet even under a body; Push carries it along by its transform.
        if (rec->trigger) {
            flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                    (rec->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
            group = rec->body ? kGroupBodyTrigger : kGroupStaticTrigger;
            mask = rec->body ? kMaskBodyTrigger : kMaskStaticTrigger;
        } else {
            flags = btCollisionObject::CF_STATIC_OBJECT;
            group = kGroupStatic;
            mask = kMaskStatic;
        }
        o.setCollisionFlags(flags);
        dynamics.addCollisionObject(&o, group, mask);
        // Triggers must notice sleeping bodies entering; static shapes never need waking.
        o.forceActivationState(rec->trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        a->inWorld = true;
        a->stamp = a->follow->changeStamp();
    }

    // The list is swapped out first, so an actor marked during the work would wait for the next
    // flush. Old shapes are freed only after the loop, when no rebuilt body points at them any
    // more. With nothing dirty this costs one test, so queries can call it freely.
    void Flush() {
        if (dirty.empty()) return;
        std::vector<Actor*> work;
        work.swap(dirty);
        for (Actor* a : work) {
            if (!a->dirty) continue;
            a->dirty = false;
            if (a->kind == Actor::Kind::Body)
                RebuildBody(static_cast<BodyRec*>(a));
            else
                RebuildLoose(a);
        }
        deadShapes.clear();
    }

    // Bodies are sorted by their depth in the hierarchy, parents first, because Pull writes world
    // poses and a parent's write moves its children. The stable sort keeps the registration order
    // among equals.
    void Compact() {
        if (actorHoles) {
            CloseGaps(actors, [](Actor* a) -> int& { return a->slot; });
            actorHoles = false;
        }
        if (bodiesChanged) {
            std::erase(bodies, nullptr);
            std::stable_sort(bodies.begin(), bodies.end(), [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
            bodiesChanged = false;
        }
    }

    // Moved transforms into the simulation.
    void Push() {
        Flush();
        Compact();
        // Index loop: a rescaled collider re-registers, which appends to the list.
        for (size_t i = 0; i < actors.size(); ++i) {
            Actor* a = actors[i];
            if (!a || !a->inWorld) continue;
            Transform* t = a->follow;
            const uint64_t stamp = t->changeStamp();
            if (a->kind == Actor::Kind::Body) {
                auto* b = static_cast<BodyRec*>(a);
                btRigidBody& r = *b->rigid;
                if (b->compound) UpdateChildren(b);
                if (stamp != b->stamp) {
                    const Vector3 p = t->position();
                    const Quaternion q = t->rotation();
                    // A NaN or infinite pose would spread through the solver to whatever the body
                    // touches. The transform is set back to the last simulated pose, and the stamp
                    // is taken after that write so it isn't seen as another move.
                    if (!math::IsFinite(p) || !math::IsFinite(q)) {
                        Log::Warn("physics: '{}' was moved to a non-finite pose; it stays where it was",
                                  t->gameObject()->name);
                        const btTransform& w = r.getWorldTransform();
                        t->SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
                        b->stamp = t->changeStamp();
                        continue;
                    }
                    const btTransform pose = ToBt(p, q);
                    r.setWorldTransform(pose);
                    // A kinematic body keeps its previous pose as the interpolation pose:
                    // Bullet derives the velocity it pushes with from the difference.
                    if (!b->kinematic) r.setInterpolationWorldTransform(pose);
                    Wake(*b);
                    b->stamp = stamp;
                }
                // Kept from before the step because the solver changes velocities on impact.
                // Disturbs and the relative velocity of collision events read it; a sleeping body
                // counts as still.
                b->preVelocity = r.isActive() ? FromBt(r.getLinearVelocity()) : Vector3(0);
            } else if (stamp != a->stamp) {
                ColliderRec* rec = a->collider;
                // Sizes are baked into the shape, so a new scale needs a new one. The actor leaves
                // Bullet and goes to the end of the list, where this loop skips it as not in the
                // world, and the flush at the end brings it back.
                if (t->lossyScale() != rec->scale) {
                    self->ShapeChanged(*rec->collider);
                    continue;
                }
                const ColliderShape s = rec->collider->Shape();
                if (!math::IsFinite(s.position) || !math::IsFinite(s.rotation)) {
                    Log::Warn("physics: collider on '{}' was moved to a non-finite pose; it stays where it was",
                              t->gameObject()->name);
                    // Taking the stamp over keeps the warning from being repeated each step; the
                    // next real move is looked at again.
                    a->stamp = stamp;
                    continue;
                }
                a->object->setWorldTransform(ToBt(s.position, s.rotation));
                // Bullet doesn't refresh the box of an inactive static object by itself, and with
                // a stale box, pairs and rays would miss the collider at its new place. Triggers
                // are never deactivated, so the step refreshes theirs.
                if (!rec->trigger) dynamics.updateSingleAabb(a->object);
                a->stamp = stamp;
            }
        }
        Flush();
    }

    // Compound children on other objects than the body's own may move on their own.
    void UpdateChildren(BodyRec* b) {
        // A collider on the body's own object moves with it and is skipped. The others are
        // compared by their own stamps, and the compound's box is recomputed once after all moves;
        // the `false` below postpones it.
        bool changed = false;
        for (ColliderRec* c : b->shapeOf) {
            const Transform* ct = c->collider->transform();
            if (ct == b->follow || ct->changeStamp() == c->childStamp) continue;
            b->compound->updateChildTransform(c->child, RelativePose(b, c), false);
            c->childStamp = ct->changeStamp();
            changed = true;
        }
        if (changed) {
            b->compound->recalculateLocalAabb();
            Wake(*b);
        }
    }

    // Kinematic bodies are driven by their transforms and are not written back. A sleeping child
    // body is written when its parent moved, which puts it back at its simulated world pose
    // instead of letting the hierarchy drag it along.
    void Pull() {
        pulled.clear();
        for (BodyRec* b : bodies) {
            if (!b || !b->inWorld || b->kinematic) continue;
            // A sleeping body is written back only when a parent's write just moved it.
            if (!b->rigid->isActive() && (b->depth == 0 || b->follow->changeStamp() == b->stamp)) continue;
            const btTransform& w = b->rigid->getWorldTransform();
            b->follow->SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
            pulled.push_back(b);
        }
        // Stamps only after every write: a parent's write restamps its children.
        for (BodyRec* b : pulled) {
            // Without the new stamps the next Push would take these writes for moves by game code
            // and wake every body it had just moved.
            b->stamp = b->follow->changeStamp();
            for (ColliderRec* c : b->shapeOf) c->childStamp = c->collider->transform()->changeStamp();
        }
    }

    // Holds references that resolve to null instead of raw pointers, because the callback of an
    // earlier event may destroy a collider or body named in a later one.
    struct Event {
        Ref<Collider> self, other;
        Ref<Rigidbody> otherBody;
        enum class Type { CollisionEnter, TriggerEnter, TriggerStay } type;
        std::vector<ContactPoint> contacts;
        Vector3 impulse{0}, relativeVelocity{0};
    };

    // Works in passes: keep the manifolds that touch, sort them so those of one pair lie together,
    // then compare each pair with the previous step. Nothing is delivered here, since a callback
    // could remove objects and with them the manifolds being read.
    void CollectEvents(std::vector<Event>& events) {
        hits.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const Actor* a0 = ActorOf(m->getBody0());
            const Actor* a1 = ActorOf(m->getBody1());
            if (!a0 || !a1) continue;
            const bool trigger = (a0->collider && a0->collider->trigger) || (a1->collider && a1->collider->trigger);
            bool touching = false;
            for (int p = 0; p < points && !touching; ++p) {
                const btManifoldPoint& cp = m->getContactPoint(p);
                // A trigger needs real overlap, while solid shapes count from 0.005 apart, as
                // resting bodies often hover a little. An impulse counts at any distance, so a
                // fast hit that already bounced off isn't lost.
                touching = trigger ? cp.getDistance() <= 0 : (cp.getDistance() <= kTouchDistance || cp.m_appliedImpulse > 0);
            }
            if (!touching) continue;
            // The child indices of the first point stand for the whole manifold. Colliders are
            // told apart one by one, so a body landing on two colliders of a compound makes two
            // pairs.
            const btManifoldPoint& first = m->getContactPoint(0);
            ColliderRec* c0 = ColliderAt(a0, first.m_index0);
            ColliderRec* c1 = ColliderAt(a1, first.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            hits.push_back({PairKey(c0->key, c1->key), m, c0, c1});
        }
        // Sorting by key also leaves the touch and trigger lists built below in ascending order,
        // which the binary searches of the next step depend on.
        std::stable_sort(hits.begin(), hits.end(), [](const ManifoldHit& a, const ManifoldHit& b) { return a.key < b.key; });

        touch.clear();
        triggers.clear();
        for (size_t i = 0; i < hits.size();) {
            size_t j = i;
            while (j < hits.size() && hits[j].key == hits[i].key) ++j;
            const ManifoldHit& h = hits[i];
            // Sides in key order: the lower registration first.
            ColliderRec* lo = h.c0->key < h.c1->key ? h.c0 : h.c1;
            ColliderRec* hi = lo == h.c0 ? h.c1 : h.c0;
            if (h.c0->trigger || h.c1->trigger) {
                triggers.push_back(h.key);
                // Enter on the first step of an overlap; Stay on every step of it, the first too.
                if (!std::binary_search(prevTriggers.begin(), prevTriggers.end(), h.key)) {
                    events.push_back({lo->collider, hi->collider, nullptr, Event::Type::TriggerEnter, {}, {}, {}});
                    events.push_back({hi->collider, lo->collider, nullptr, Event::Type::TriggerEnter, {}, {}, {}});
                }
                events.push_back({lo->collider, hi->collider, nullptr, Event::Type::TriggerStay, {}, {}, {}});
                events.push_back({hi->collider, lo->collider, nullptr, Event::Type::TriggerStay, {}, {}, {}});
            } else {
                touch.push_back(h.key);
                // A pair that was already touching sends nothing. As ShapeChanged keeps a
                // collider's key, a re-meshed chunk doesn't send Enter again to what lies on it.
                if (!std::binary_search(prevTouch.begin(), prevTouch.end(), h.key)) AddCollisionEvents(events, i, j, lo, hi);
            }
            i = j;
        }
        // This step's pairs become the previous ones; the old lists are cleared and refilled next
        // time, which reuses their memory.
        prevTouch.swap(touch);
        prevTriggers.swap(triggers);
    }

    // Builds the two mirrored events for the hits from `from` up to, not including, `to`, which
    // all belong to one pair. The touching test is the same as in CollectEvents, so at least one
    // contact is found.
    void AddCollisionEvents(std::vector<Event>& events, size_t from, size_t to, ColliderRec* lo, ColliderRec* hi) {
        Event el{lo->collider, hi->collider, hi->body ? hi->body->body : nullptr, Event::Type::CollisionEnter, {}, {}, {}};
        Event eh{hi->collider, lo->collider, lo->body ? lo->body->body : nullptr, Event::Type::CollisionEnter, {}, {}, {}};
        for (size_t k = from; k < to; ++k) {
            const btPersistentManifold* m = hits[k].manifold;
            // Bullet may order the two bodies differently from one manifold to the next, so the
            // side is worked out for each. The normal points towards body 0 and is flipped when
            // `lo` is body 1. An impulse of 3 with a normal of (0, 1, 0) for `lo` gives (0, 3, 0)
            // to `lo` and (0, -3, 0) to `hi`.
            const bool loIs0 = hits[k].c0 == lo;
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& cp = m->getContactPoint(p);
                if (cp.getDistance() > kTouchDistance && cp.m_appliedImpulse <= 0) continue;
                const Vector3 point = (FromBt(cp.getPositionWorldOnA()) + FromBt(cp.getPositionWorldOnB())) * 0.5f;
                const Vector3 n0 = FromBt(cp.m_normalWorldOnB);  // from body 1 towards body 0
                const Vector3 nLo = loIs0 ? n0 : -n0;
                el.contacts.push_back({point, nLo, cp.getDistance(), lo->collider, hi->collider});
                eh.contacts.push_back({point, -nLo, cp.getDistance(), hi->collider, lo->collider});
                el.impulse += nLo * cp.m_appliedImpulse;
                eh.impulse -= nLo * cp.m_appliedImpulse;
            }
        }
        // Linear velocity of the bodies before the step, without spin; a static side counts as
        // still. If `lo` falls at (0, -5, 0) onto static ground, its event reports (0, 5, 0) and
        // the other side's (0, -5, 0).
        const Vector3 vLo = lo->body ? lo->body->preVelocity : Vector3(0);
        const Vector3 vHi = hi->body ? hi->body->preVelocity : Vector3(0);
        el.relativeVelocity = vHi - vLo;
        eh.relativeVelocity = vLo - vHi;
        events.push_back(std::move(el));
        events.push_back(std::move(eh));
    }

    // Calls the components on the collider's object and, when the body sits on another object,
    // those there too. The references are resolved again before each call, because the callback
    // just made may have destroyed or disabled either side.
    static void Deliver(Event& e) {
        Collider* self = e.self.Get();
        Collider* other = e.other.Get();
        auto live = [&] {
            self = e.self.Get();
            other = e.other.Get();
            return self && other && self->isActiveAndEnabled() && other->isActiveAndEnabled();
        };
        if (!live()) return;
        GameObject* targets[2] = {self->gameObject(), nullptr};
        if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != targets[0]) targets[1] = rb->gameObject();
        Collision collision;
        if (e.type == Event::Type::CollisionEnter) {
            collision.collider = other;
            collision.rigidbody = e.otherBody.Get();
            collision.gameObject = collision.rigidbody ? collision.rigidbody->gameObject() : other->gameObject();
            collision.contacts = std::move(e.contacts);
            collision.impulse = e.impulse;
            collision.relativeVelocity = e.relativeVelocity;
        }
        for (GameObject* target : targets) {
            if (!target) continue;
            const Ref<GameObject> targetRef(target);
            // A snapshot of the components: a callback may add or remove some, which would upset a
            // loop over the live list.
            std::vector<Ref<Component>> components;
            components.reserve(target->components().size());
            for (const auto& c : target->components()) components.emplace_back(c.get());
            for (const Ref<Component>& ref : components) {
                Component* c = ref.Get();
                if (!c || !targetRef || !target->activeInHierarchy() || !live()) return;
                switch (e.type) {
                    case Event::Type::CollisionEnter: c->OnCollisionEnter(collision); break;
                    case Event::Type::TriggerEnter: c->OnTriggerEnter(*other); break;
                    case Event::Type::TriggerStay: c->OnTriggerStay(*other); break;
                }
            }
        }
    }

    World& world;
    PhysicsWorld* self = nullptr;
    PhysicsSettings settings;
    Vector3 gravity{0, -9.81f, 0};
    float lastDt = 0.02f;

    // The order of these members matters: the dynamics world keeps pointers to the ones above it,
    // so they must be constructed before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    btSphereShape placeholder{0.5f};  // shape of bodies without solid colliders (they meet nothing)

    std::vector<Actor*> actors;   // every actor; null holes until compacted
    std::vector<BodyRec*> bodies; // parents before children, for pulling poses
    std::vector<Actor*> dirty;
    // Shapes that have been replaced but may still be pointed at; Flush empties the list once its
    // rebuilds are done.
    std::vector<std::unique_ptr<btCollisionShape>> deadShapes;
    std::vector<BodyRec*> pulled;
    std::vector<ManifoldHit> hits;
    // Pair keys in ascending order: the pairs of the previous step, and scratch for the current
    // one.
    std::vector<uint64_t> prevTouch, prevTriggers, touch, triggers;
    // Settled bodies in touch with a moving one, by their Rigidbody ids (sorted), this step
    // and the last.
    struct HeldTouch {
        ObjectId held, mover;
        bool operator<(const HeldTouch& o) const {
            return std::tie(held.index, held.generation, mover.index, mover.generation) <
                   std::tie(o.held.index, o.held.generation, o.mover.index, o.mover.generation);
        }
        bool operator==(const HeldTouch&) const = default;
    };
    std::vector<HeldTouch> heldTouch, heldNow;
    // Scratch of the ray queries, kept so a ray allocates nothing: the mesh colliders the
    // broadphase reported, and the same sorted by where the ray enters their boxes.
    struct RayMesh {
        float entry;
        size_t order;
        const btCollisionObject* object;
    };
    std::vector<const btCollisionObject*> rayMeshes;
    std::vector<RayMesh> rayCandidates;
    std::vector<const btCollisionObject*> sphereFound;  // the broadphase's answer to a sphere query
    // Calls visit(collider) for each collider within `radius` of `center` (a collider of a
    // compound may come twice) until it answers true; answers whether it did.
    template <class Visit>
    bool ForEachInSphere(const Vector3& center, float radius, LayerMask mask, Visit&& visit);
    // 32 bits wide so that PairKey can pack two keys into one number.
    uint32_t nextKey = 1;
    bool actorHoles = false;
    bool bodiesChanged = false;
    int colliderCount = 0;
    int stepDepth = 0;
    double lastStepMs = 0;
};

// ---------------------------------------------------------------- service

PhysicsWorld::PhysicsWorld(World& world) : WorldService(world), impl_(std::make_unique<Impl>(world)) {
    // Set before anything else, since the body lookups compare against it. If the scene's gravity
    // isn't finite, SetGravity refuses it and the default stays; a step length that isn't positive
    // falls back to 0.02 so the damping can be computed.
    impl_->self = this;
    SetGravity(world.sceneSettings.gravity);
    impl_->lastDt = world.time.fixedDeltaTime > 0 ? world.time.fixedDeltaTime : 0.02f;
    world.Subscribe(Phase::FixedStep, this);
    world.Subscribe(Phase::SceneLoaded, this);
}

PhysicsWorld::~PhysicsWorld() { world().Unsubscribe(this); }

void PhysicsWorld::OnPhase(Phase phase) {
    if (phase == Phase::FixedStep)
        Simulate(world().time.fixedDeltaTime);
    else if (phase == Phase::SceneLoaded)
        SetGravity(world().sceneSettings.gravity);
}

// One fixed step, and the order is binding: transforms go in before the solver, poses come out
// before settling is judged, and callbacks run last, when they see the new poses. The negated test
// also refuses a NaN step.
void PhysicsWorld::Simulate(float dt) {
    Impl& m = *impl_;
    if (!(dt > 0) || !std::isfinite(dt)) return;
    if (m.stepDepth > 0) return;  // a callback asking for a step inside a step
    // The scene settings are compared each step, so writing gravity there is enough to change it.
    if (world().sceneSettings.gravity != m.gravity) SetGravity(world().sceneSettings.gravity);
    if (dt != m.lastDt) {
        m.lastDt = dt;
        for (BodyRec* b : m.bodies)
            if (b && b->rigid) m.ApplyBodySettings(b);
    }
    ++m.stepDepth;
    const auto start = std::chrono::steady_clock::now();
    m.Push();
    // With zero substeps Bullet advances by exactly dt in one go, without its own time
    // accumulator; the world's fixed step already does that job.
    m.dynamics.stepSimulation(dt, 0, dt);
    m.Pull();
    m.UpdateSettling(dt);
    std::vector<Impl::Event> events;
    m.CollectEvents(events);
    // The events are complete before the first callback, so callbacks may add, remove or change
    // colliders. The nesting counter is still raised, which makes a step requested from one of
    // them return at once.
    for (Impl::Event& e : events) Impl::Deliver(e);
    m.lastStepMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    --m.stepDepth;
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }

// Bodies that gravity moves are woken, since a sleeping or settled one would otherwise rest on as
// if nothing had changed. A value that isn't finite is refused and the old one stays.
void PhysicsWorld::SetGravity(const Vector3& g) {
    if (!math::IsFinite(g)) {
        Log::Warn("physics: gravity ({}, {}, {}) is not finite; kept the old one", g.x, g.y, g.z);
        return;
    }
    Impl& m = *impl_;
    m.gravity = g;
    m.dynamics.setGravity(ToBt(g));
    for (BodyRec* b : m.bodies)
        if (b && b->rigid && !b->kinematic && b->body->useGravity) Wake(*b);
}

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

void PhysicsWorld::SetSettings(const PhysicsSettings& s) {
    Impl& m = *impl_;
    m.settings = s;
    // Settled bodies are released when settling is switched off, because UpdateSettling and
    // WakeSettledAround then return early and would never let them go.
    if (!(s.settleTime > 0))
        for (BodyRec* b : m.bodies)
            if (b && b->settled) Wake(*b);
    m.ApplyGlobals();
    // Damping, gravity and sleep thresholds reach existing bodies here. The collision margin is
    // read when a shape is built, and a body's friction and restitution when its Bullet body is
    // created, so existing ones keep theirs for now.
    for (BodyRec* b : m.bodies)
        if (b && b->rigid) m.ApplyBodySettings(b);
}

PhysicsStats PhysicsWorld::stats() const {
    const Impl& m = *impl_;
    PhysicsStats s;
    for (const BodyRec* b : m.bodies) {
        if (!b) continue;
        ++s.bodies;
        if (b->rigid && b->inWorld && !b->kinematic && b->rigid->isActive()) ++s.awakeBodies;
    }
    s.colliders = m.colliderCount;
    s.manifolds = m.dispatcher.getNumManifolds();
    s.lastStepMs = m.lastStepMs;
    return s;
}

void PhysicsWorld::SyncTransforms() { impl_->Push(); }

// Does pending rebuilds ahead of time, so that the next query or step doesn't have to pay for
// them.
void PhysicsWorld::Prepare() { impl_->Flush(); }

// ---------------------------------------------------------------- registration

void PhysicsWorld::Add(Rigidbody& rb) {
    ENGINE_MAIN_THREAD_ONLY("PhysicsWorld::Add");
    Impl& m = *impl_;
    // A body already registered is left as it is. The Bullet body isn't made here but at the next
    // flush, so fields set right after adding still count.
    if (rb.rec_) return;
    auto* b = new BodyRec;
    b->kind = Actor::Kind::Body;
    b->body = &rb;
    b->attached = b;
    b->follow = rb.transform();
    for (const Transform* t = b->follow->parent(); t; t = t->parent()) ++b->depth;
    rb.rec_ = b;
    rb.physics_ = this;
    m.AddActor(b);
    m.bodies.push_back(b);
    m.bodiesChanged = true;
    m.MarkDirty(b);
    // Colliders below that belonged to an outer body or were static now belong here.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>()) {
        if (!c->rec_ || c->physics_ != this) continue;
        // The new body can already be found here, because rec_ was set above. A collider with
        // another body between it and this one keeps that nearer body; the rest register again and
        // join this one.
        if (m.NearestBody(c->gameObject(), nullptr) != b) continue;
        ShapeChanged(*c);
    }
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    ENGINE_MAIN_THREAD_ONLY("PhysicsWorld::Remove");
    Impl& m = *impl_;
    BodyRec* b = rb.rec_;
    if (!b) return;
    if (b->rigid) {
        // Saved on the component, so adding the body again carries on with the same motion.
        rb.pendingVelocity_ = FromBt(b->rigid->getLinearVelocity());
        rb.pendingAngularVelocity_ = FromBt(b->rigid->getAngularVelocity());
    }
    m.RemoveActor(b);
    std::replace(m.bodies.begin(), m.bodies.end(), b, static_cast<BodyRec*>(nullptr));
    m.bodiesChanged = true;
    // A copy, because the loop below edits the collider lists. Clearing rec_ before it makes
    // NearestBody pass over this body and find the next one up.
    std::vector<Collider*> orphans;
    for (ColliderRec* c : b->colliders) orphans.push_back(c->collider);
    rb.rec_ = nullptr;
    // Its colliders go to the next body up, or become static.
    for (Collider* c : orphans) {
        const uint32_t key = c->rec_->key;
        // With the owner cleared, Remove leaves the departing body alone. Otherwise it would mark
        // it dirty again and leave a pointer in the dirty list to a record that is deleted below.
        // The key is carried over so that touching pairs go on without a new Enter.
        c->rec_->body = nullptr;
        Remove(*c);
        if (c->isActiveAndEnabled()) {
            Add(*c);
            if (c->rec_) c->rec_->key = key;
        }
    }
    delete b;
}

void PhysicsWorld::Add(Collider& c) {
    ENGINE_MAIN_THREAD_ONLY("PhysicsWorld::Add");
    Impl& m = *impl_;
    if (c.rec_) return;
    auto* rec = new ColliderRec;
    rec->collider = &c;
    rec->key = m.nextKey++;
    c.rec_ = rec;
    c.physics_ = this;
    ++m.colliderCount;
    rec->body = m.NearestBody(c.gameObject(), nullptr);
    m.BuildShape(rec);
    if (rec->body) rec->body->colliders.push_back(rec);
    // A solid collider under a body gets no actor: the body's next rebuild takes it into its
    // shape. The others get an actor with a collision object of their own, which notes the owning
    // body so that PairFilter can keep the two apart.
    if (rec->body && rec->solid()) {
        m.MarkDirty(rec->body);
    } else {
        rec->actor = std::make_unique<Actor>();
        Actor* a = rec->actor.get();
        a->kind = rec->trigger ? Actor::Kind::Trigger : Actor::Kind::Static;
        a->collider = rec;
        a->attached = rec->body;
        a->follow = c.transform();
        m.AddActor(a);
        m.MarkDirty(a);
    }
}

void PhysicsWorld::Remove(Collider& c) {
    ENGINE_MAIN_THREAD_ONLY("PhysicsWorld::Remove");
    Impl& m = *impl_;
    ColliderRec* rec = c.rec_;
    if (!rec) return;
    if (rec->actor) m.RemoveActor(rec->actor.get());
    if (rec->body) {
        std::erase(rec->body->colliders, rec);
        if (rec->solid()) {
            // Taken out of shapeOf at once, as the record is deleted below and the rebuild comes
            // later. The body leaves Bullet until then, so the shifted child indices are never
            // used.
            std::erase(rec->body->shapeOf, rec);
            m.MarkDirty(rec->body);
        }
    }
    // The body may still point at the shape until it is rebuilt.
    if (rec->shape) m.deadShapes.push_back(std::move(rec->shape));
    c.rec_ = nullptr;
    --m.colliderCount;
    delete rec;
}

void PhysicsWorld::ShapeChanged(Collider& c) {
    if (!c.rec_) return;
    // The cheap way first. When it declines, the collider either is part of a body's shape or has
    // to become part of one, and is registered anew.
    if (impl_->Reshape(*c.rec_)) return;
    const uint32_t key = c.rec_->key;
    Remove(c);
    Add(c);
    c.rec_->key = key;  // the same collider: its touching pairs go on
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyRec* b = rb.rec_;
    if (!b) return;
    if (!b->rigid || b->dirty) return;  // the rebuild reads the fields
    // Mass and the kinematic state decide inertia, flags and collision group, so they need a
    // rebuild; the other fields are applied in place. A kinematic body has no mass in Bullet, so a
    // change of mass waits until it becomes dynamic.
    if (rb.isKinematic != b->kinematic || (!b->kinematic && rb.mass != b->mass)) {
        m.MarkDirty(b);
        return;
    }
    m.ApplyBodySettings(b);
    if (!b->kinematic) Wake(*b);
}

void PhysicsWorld::Settle(Rigidbody& rb) {
    Impl& m = *impl_;
    BodyRec* b = rb.rec_;
    // A body waiting for its rebuild is out of the world and is refused too. `held` marks a body
    // that was settled on request: UpdateSettling lets such a body go when a moving one it touched
    // leaves, which it doesn't do for bodies that came to rest by themselves.
    if (!b || !b->rigid || b->kinematic || !b->inWorld || b->shapeOf.empty()) return;
    if (m.settings.settleTime > 0) {
        if (!b->settled) m.Settle(*b);
        b->held = true;
    } else {
        rb.Sleep();
    }
}

// ---------------------------------------------------------------- queries

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                LayerMask mask) {
    Impl& m = *impl_;
    // Refuses NaN and negative distances but lets infinity through, which the cap below makes
    // finite. The direction is normalised, so distances come out in world units: (0, 0, 2)
    // searches the same way as (0, 0, 1).
    if (!math::IsFinite(origin) || !math::IsFinite(direction) || std::isnan(maxDistance) || !(maxDistance >= 0)) return {};
    const float len = glm::length(direction);
    if (!(len > 1e-12f)) return {};
    m.Flush();
    const Vector3 dir = direction / len;
    const float reach = std::min(maxDistance, kMaxRayLength);

    struct Callback final : btCollisionWorld::RayResultCallback {
        LayerMask mask;
        Vector3 normal{0};
        ColliderRec* rec = nullptr;
        std::vector<const btCollisionObject*>* meshes = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            // Groups are checked before any shape is tested, so triggers and bodies without solid
            // colliders cost nothing further.
            if (!(proxy->m_collisionFilterGroup & kSolidGroups)) return false;
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getCollisionShape()->getShapeType() == kGridShapeType) {
                meshes->push_back(o);  // walked through our own grid below
                return false;
            }
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound Bullet puts the child's number in the triangle index; without shape
            // information -1 makes ColliderAt choose the first collider.
            const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderRec* hit = ColliderAt(ActorOf(r.m_collisionObject), index);
            // Returning the unchanged fraction leaves the ray at its length, so an object on a
            // layer that isn't asked for doesn't hide what lies behind it.
            if (!LayerIn(hit, mask) || hit->trigger) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            rec = hit;
            normal = FromBt(normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
            return r.m_hitFraction;
        }
    } cb;
    cb.mask = mask;
    m.rayMeshes.clear();
    cb.meshes = &m.rayMeshes;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    m.dynamics.rayTest(from, to, cb);

    RaycastHit best;
    bool found = false;
    if (cb.rec) {
        found = true;
        // The fraction refers to the capped ray: 0.25 of a reach of 100 is a distance of 25.
        best.distance = cb.m_closestHitFraction * reach;
        best.point = origin + dir * best.distance;
        best.normal = math::SafeNormalize(cb.normal);
        best.collider = cb.rec->collider;
    }
    // Meshes nearest first, by where the ray enters their boxes: once a hit lies before the
    // next box, the meshes beyond (the far side of a voxel body) are never walked, and a
    // freshly carved chunk there never sorts its grid for nothing. Among meshes hit at the
    // very same distance the one the broadphase reported first wins, as in reporting order.
    using Candidate = Impl::RayMesh;
    const std::vector<const btCollisionObject*>& meshes = m.rayMeshes;
    std::vector<Candidate>& candidates = m.rayCandidates;
    candidates.clear();
    for (size_t i = 0; i < meshes.size(); ++i) {
        // The broadphase box is at hand and costs no look at the grid. It encloses the mesh, so
        // its entry distance is never beyond a hit inside it.
        const btBroadphaseProxy* proxy = meshes[i]->getBroadphaseHandle();
        float t0 = 0, t1 = reach;
        const bool enters = detail::ClipRayToBox(origin, dir, FromBt(proxy->m_aabbMin), FromBt(proxy->m_aabbMax), t0, t1);
        // A box the ray misses by rounding still gets walked, last.
        candidates.push_back({enters ? t0 : reach, i, meshes[i]});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.entry < b.entry || (a.entry == b.entry && a.order < b.order); });
    size_t bestOrder = SIZE_MAX;  // of the mesh holding the best hit, if one does
    for (const Candidate& candidate : candidates) {
        // Entries ascend, so no later mesh can beat the best hit either. With a hit at 12 and
        // boxes entered at 3, 10 and 15, the third is never walked.
        if (found && candidate.entry > best.distance) break;
        const btCollisionObject* o = candidate.object;
        ColliderRec* rec = ActorOf(o)->collider;
        if (!LayerIn(rec, mask)) continue;
        // The ray goes into the mesh's space instead of the triangles coming out. The transform
        // only rotates and moves, so lengths are kept and `t` is a world distance.
        const btTransform inv = o->getWorldTransform().inverse();
        const Vector3 lo = FromBt(inv(from));
        const Vector3 ld = FromBt(inv.getBasis() * ToBt(dir));
        float t;
        Vector3 n;
        uint32_t tri;
        const float limit = found ? best.distance : reach;
        // At equal distance a mesh replaces another only if it was reported earlier. A bestOrder
        // of SIZE_MAX means that the best hit is on a shape Bullet tested, and that one wins ties
        // against meshes.
        if (static_cast<const TriangleGridShape*>(o->getCollisionShape())->grid().Raycast(lo, ld, limit, t, n, tri) &&
            (!found || t < best.distance ||
             (t == best.distance && bestOrder != SIZE_MAX && candidate.order < bestOrder))) {
            found = true;
            bestOrder = candidate.order;
            best.distance = t;
            best.point = origin + dir * t;
            best.normal = glm::normalize(FromBt(o->getWorldTransform().getBasis() * ToBt(n)));
            best.collider = rec->collider;
        }
    }
    if (!found) return {};
    return best;
}

namespace {

// Whether the collider's closest point to `center` lies within `radius` (r2 its square).
// A mesh's closest point is searched in ever larger boxes, which is dear from a point far
// inside a carved body; two exact shortcuts answer most sphere queries first: no triangle
// whose box meets the sphere's box means none is that near, and a corner that near means
// its triangle is.
bool Reaches(const Collider& collider, const Vector3& center, float radius, float r2) {
    const ColliderShape s = collider.Shape();
    if (s.kind == ColliderShape::Kind::Mesh && s.mesh && !s.mesh->empty()) {
        // The shape's pose has no scale, as the grid is scaled already, so the radius holds
        // unchanged in the mesh's space.
        const Vector3 local = glm::inverse(s.rotation) * (center - s.position);
        bool any = false, corner = false;
        s.mesh->ForEachInBox(local - Vector3(radius), local + Vector3(radius),
                             [&](uint32_t, const Vector3& a, const Vector3& b, const Vector3& c) {
                                 any = true;
                                 if (corner) return;
                                 for (const Vector3& v : {a, b, c})
                                     if (glm::dot(v - local, v - local) <= r2) corner = true;
                             });
        // Example with radius 1 about the origin: a corner at (0.6, 0.6, 0) has square 0.72 and
        // settles it. A long triangle with an edge from (-3, 0.5, 0) to (3, 0.5, 0) has no corner
        // that near, though the edge passes at 0.5, so the exact search below must decide.
        if (!any) return false;
        if (corner) return true;
    }
    const Vector3 q = collider.ClosestPoint(center);
    return glm::dot(q - center, q - center) <= r2;
}

}  // namespace

template <class Visit>
bool PhysicsWorld::Impl::ForEachInSphere(const Vector3& center, float radius, LayerMask mask, Visit&& visit) {
    // An invalid centre or radius finds nothing; a radius of 0 is allowed and tests the point
    // itself.
    if (!math::IsFinite(center) || !(radius >= 0) || !std::isfinite(radius)) return false;
    Flush();
    struct Callback final : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*>* found;
        bool process(const btBroadphaseProxy* proxy) override {
            if (proxy->m_collisionFilterGroup & kSolidGroups) found->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } cb;
    // The list is shared scratch, so a visitor must not start another sphere query: that would
    // clear the list while it is being walked.
    sphereFound.clear();
    cb.found = &sphereFound;
    const btVector3 r(radius, radius, radius);
    broadphase.aabbTest(ToBt(center) - r, ToBt(center) + r, cb);
    const float r2 = radius * radius;
    // Answers true when the visitor asks to stop.
    auto consider = [&](ColliderRec* rec) {
        if (!rec || rec->trigger || !LayerIn(rec, mask)) return false;
        return Reaches(*rec->collider, center, radius, r2) && visit(rec->collider);
    };
    for (const btCollisionObject* o : sphereFound) {
        const Actor* a = ActorOf(o);
        if (a->kind == Actor::Kind::Body) {
            // The broadphase only knows the body's whole box, so each of its colliders is tested
            // by itself.
            for (ColliderRec* rec : static_cast<const BodyRec*>(a)->shapeOf)
                if (consider(rec)) return true;
        } else if (consider(a->collider)) {
            return true;
        }
    }
    return false;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, LayerMask mask) {
    std::vector<Collider*> out;
    impl_->ForEachInSphere(center, radius, mask, [&](Collider* c) {
        // Answering false keeps the walk going, so the whole list is collected.
        out.push_back(c);
        return false;
    });
    // The order in the broadphase depends on its tree and may change from step to step. Sorting by
    // serial makes the answer stable and puts equal entries side by side, as `unique` needs.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool PhysicsWorld::CheckSphere(const Vector3& center, float radius, LayerMask mask) {
    return impl_->ForEachInSphere(center, radius, mask, [](Collider*) { return true; });
}

bool PhysicsWorld::CheckCapsule(const Vector3& a, const Vector3& b, float radius, LayerMask mask) {
    Impl& m = *impl_;
    if (!math::IsFinite(a) || !math::IsFinite(b) || !(radius >= 0) || !std::isfinite(radius)) return false;
    m.Flush();
    const Vector3 axis = b - a;
    const float length = glm::length(axis);
    // Kept above zero so Bullet gets a shape with some volume. Ends that nearly coincide become a
    // sphere, which also avoids dividing by a length of almost zero below.
    const float r = std::max(radius, 1e-4f);
    std::unique_ptr<btConvexShape> shape;
    if (length > 1e-5f)
        shape = std::make_unique<btCapsuleShape>(r, length);
    else
        shape = std::make_unique<btSphereShape>(r);
    // Bullet's capsule stands along y around its middle, so it is turned from up onto the axis and
    // placed halfway. From (0, 0, 0) to (0, 2, 0) with radius 0.5 the centre is (0, 1, 0) and the
    // capsule spans y from -0.5 to 2.5.
    const Quaternion rot = length > 1e-5f ? math::FromToRotation(math::up, axis / length) : math::identity;
    // The probe is never added to the world; contactTest compares it with what is there and leaves
    // nothing behind.
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    probe.setWorldTransform(ToBt((a + b) * 0.5f, rot));

    struct Callback final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        LayerMask mask = 0;
        bool hit = false;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            // After the first hit the remaining objects are turned away, since one is enough for
            // the answer.
            return !hit && (proxy->m_collisionFilterGroup & kSolidGroups);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet may pass the pair in either order, so the other side and its child index are
            // picked by comparing with the probe.
            const bool probeIs0 = w0->getCollisionObject() == probe;
            const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
            ColliderRec* rec = ColliderAt(ActorOf(other), probeIs0 ? i1 : i0);
            // Bullet also reports points where the shapes are near but still apart; those have a
            // positive distance and don't count as overlap.
            if (cp.getDistance() <= 0 && LayerIn(rec, mask) && !rec->trigger) hit = true;
            return 0;
        }
    } cb;
    cb.probe = &probe;
    cb.mask = mask;
    m.dynamics.contactTest(&probe, cb);
    return cb.hit;
}

}  // namespace engine
