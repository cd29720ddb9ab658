/*
 * Forwards a component's mass, drag, velocity, force and sleep requests to the Bullet body that
 * the world's PhysicsWorld keeps for it. OnEnable registers the component; disabling, destroying
 * or destructing it takes it out again through the same guarded Remove. In between, rec_ is the
 * link: setters store their field and then pass it on through Apply, while forces first call Ready
 * so that a body added this frame is built before it is pushed. Without a built body, velocities
 * wait in pending fields, poses come from the transform and forces are dropped. Vectors and
 * numbers are tested for finiteness before they reach Bullet.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/Backend.h"

namespace engine {

using namespace detail;

// Copies the template fields only. rec_, physics_ and the pending velocities keep their member
// defaults, so a copy never shares the source's simulation record and starts unregistered and at
// rest.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      constraints(o.constraints) {}

Rigidbody::~Rigidbody() {
    if (rec_ && physics_) physics_->Remove(*this);
}


void Rigidbody::OnEnable() {
    if (!world()) return;
    // The fields are public and can be written without the setters, so they are checked again
    // before Add. The negated comparison also catches NaN, for which mass > 0 is false; infinity
    // needs the second test.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Warn("physics: Rigidbody on '{}' has mass {}; it must be positive, using 1", gameObject()->name, mass);
        mass = 1;
    }
    if (!std::isfinite(drag) || drag < 0) drag = 0;
    if (!std::isfinite(angularDrag) || angularDrag < 0) angularDrag = 0.05f;
    world()->Service<PhysicsWorld>().Add(*this);
}

void Rigidbody::OnDisable() {
    if (rec_ && physics_) physics_->Remove(*this);
}

void Rigidbody::OnDestroy() {
    if (rec_ && physics_) physics_->Remove(*this);
}

// Prepare builds whatever is pending, which may create the Bullet body, so rigid is read only
// afterwards. This lets a force given right after AddComponent act in the next step instead of
// being lost.
bool Rigidbody::Ready() {
    if (rec_ && rec_->dirty && physics_) physics_->Prepare();
    return rec_ && rec_->rigid;
}

// A false result means the caller must drop the whole request: one bad component discards the
// vector and the previous state stays.
bool Rigidbody::Check(const Vector3& v, const char* what) const {
    if (math::IsFinite(v)) return true;
    Log::Warn("physics: {} ({}, {}, {}) on '{}' is not finite; ignored", what, v.x, v.y, v.z,
              gameObject() ? gameObject()->name : std::string("?"));
    return false;
}

// Does nothing for an unregistered component, so setters may be used before enabling; the stored
// field is then what OnEnable registers.
void Rigidbody::Apply() {
    if (rec_ && physics_) physics_->BodySettingsChanged(*this);
}

void Rigidbody::SetMass(float value) {
    if (!(value > 0) || !std::isfinite(value)) {
        Log::Warn("physics: mass {} for '{}' refused; it must be positive (kept {})", value,
                  gameObject() ? gameObject()->name : std::string("?"), mass);
        return;
    }
    mass = value;
    Apply();
}

void Rigidbody::SetDrag(float value) {
    if (!(value >= 0) || !std::isfinite(value)) {
        Log::Warn("physics: drag {} for '{}' refused", value, gameObject() ? gameObject()->name : std::string("?"));
        return;
    }
    drag = value;
    Apply();
}

void Rigidbody::SetAngularDrag(float value) {
    if (!(value >= 0) || !std::isfinite(value)) {
        Log::Warn("physics: angular drag {} for '{}' refused", value, gameObject() ? gameObject()->name : std::string("?"));
        return;
    }
    angularDrag = value;
    Apply();
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity = value;
    Apply();
}

void Rigidbody::SetKinematic(bool value) {
    isKinematic = value;
    Apply();
}

void Rigidbody::SetConstraints(int value) {
    // Drops bits outside the six axis flags: FreezeAll is 126, so 255 becomes 126 and 1 becomes 0.
    constraints = value & RigidbodyConstraints::FreezeAll;
    Apply();
}

Vector3 Rigidbody::velocity() const {
    if (rec_ && rec_->rigid) return FromBt(rec_->rigid->getLinearVelocity());
    return pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!Check(v, "velocity")) return;
    if (rec_ && rec_->rigid) {
        btRigidBody& r = *rec_->rigid;
        // setLinearVelocity does not apply the per-axis linear factor itself, so it is multiplied
        // in here: (3, 4, 0) with factor (1, 0, 1) becomes (3, 0, 0).
        r.setLinearVelocity(ToBt(v) * r.getLinearFactor());
        if (!v.x && !v.y && !v.z) return;  // zeroing a sleeping body need not wake it
        Wake(*rec_);
    } else {
        pendingVelocity_ = v;
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (rec_ && rec_->rigid) return FromBt(rec_->rigid->getAngularVelocity());
    return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!Check(w, "angular velocity")) return;
    if (rec_ && rec_->rigid) {
        btRigidBody& r = *rec_->rigid;
        r.setAngularVelocity(ToBt(w) * r.getAngularFactor());
        if (!w.x && !w.y && !w.z) return;
        Wake(*rec_);
    } else {
        pendingAngularVelocity_ = w;
    }
}

Vector3 Rigidbody::position() const {
    // The simulated pose counts only while the body is in the world; otherwise the transform is
    // the source, or the origin if there is none.
    if (rec_ && rec_->rigid && rec_->inWorld) return FromBt(rec_->rigid->getWorldTransform().getOrigin());
    return transform() ? transform()->position() : Vector3(0);
}

Quaternion Rigidbody::rotation() const {
    if (rec_ && rec_->rigid && rec_->inWorld) return FromBt(rec_->rigid->getWorldTransform().getRotation());
    return transform() ? transform()->rotation() : math::identity;
}

Vector3 Rigidbody::worldCenterOfMass() const { return position(); }

void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!Check(f, "force")) return;
    Ready();
    // Ready's result is not used above because this test covers it and also turns away kinematic
    // bodies, which follow their transforms.
    if (!rec_ || !rec_->rigid || rec_->kinematic) return;
    btRigidBody& r = *rec_->rigid;
    // Bullet does not integrate a sleeping body, so without waking it the push would have no
    // effect.
    Wake(*rec_);
    const btVector3 v = ToBt(f);
    switch (mode) {
        case ForceMode::Force: r.applyCentralForce(v); break;
        // Bullet divides by mass, so multiplying first cancels it: with mass 2, an acceleration of
        // 10 becomes a force of 20 and adds 0.2 to the speed over a 0.02 s step.
        case ForceMode::Acceleration: r.applyCentralForce(v * mass); break;
        case ForceMode::Impulse: r.applyCentralImpulse(v); break;
        case ForceMode::VelocityChange: r.setLinearVelocity(r.getLinearVelocity() + v * r.getLinearFactor()); break;
    }
}

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!Check(t, "torque")) return;
    Ready();
    if (!rec_ || !rec_->rigid || rec_->kinematic) return;
    btRigidBody& r = *rec_->rigid;
    Wake(*rec_);
    const btVector3 v = ToBt(t);
    // Acceleration and VelocityChange ignore the inertia, as the force modes ignore mass.
    switch (mode) {
        case ForceMode::Force: r.applyTorque(v); break;
        // Inverting the inverse world inertia gives the inertia itself, so the torque yields the
        // requested angular acceleration.
        case ForceMode::Acceleration: r.applyTorque(r.getInvInertiaTensorWorld().inverse() * v); break;
        case ForceMode::Impulse: r.applyTorqueImpulse(v); break;
        case ForceMode::VelocityChange: r.setAngularVelocity(r.getAngularVelocity() + v * r.getAngularFactor()); break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& f, const Vector3& p, ForceMode mode) {
    if (!Check(f, "force") || !Check(p, "force position")) return;
    Ready();
    if (!rec_ || !rec_->rigid || rec_->kinematic) return;
    btRigidBody& r = *rec_->rigid;
    Wake(*rec_);
    // Bullet wants the lever arm from the centre of mass, in world axes, not a world point. A
    // force (0, 0, 10) applied 2 units along x adds the torque (0, -20, 0).
    const btVector3 rel = ToBt(p) - r.getCenterOfMassPosition();
    const btVector3 v = ToBt(f);
    switch (mode) {
        case ForceMode::Force: r.applyForce(v, rel); break;
        case ForceMode::Acceleration: r.applyForce(v * mass, rel); break;
        case ForceMode::Impulse: r.applyImpulse(v, rel); break;
        // Scaling by mass makes the linear change equal v; the spin it causes still depends on the
        // inertia.
        case ForceMode::VelocityChange: r.applyImpulse(v * mass, rel); break;
    }
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || radius < 0 ||
        !math::IsFinite(position)) {
        Log::Warn("physics: explosion force {} at ({}, {}, {}) radius {} upwards {} on '{}' refused", force, position.x,
                  position.y, position.z, radius, upwardsModifier, gameObject() ? gameObject()->name : std::string("?"));
        return;
    }
    // The body must be built first, as the collider list and centre of mass are read below.
    if (!Ready() || rec_->kinematic) return;
    const Vector3 com = worldCenterOfMass();
    // The nearest point of the body's solid colliders (its centre when it has none).
    Vector3 nearest = com;
    float best = std::numeric_limits<float>::max();
    for (const ColliderRec* c : rec_->colliders) {
        if (c->trigger && !rec_->shapeOf.empty()) continue;
        const Vector3 q = c->collider->ClosestPoint(position);
        const float d = glm::length(q - position);
        if (d < best) best = d, nearest = q;
    }
    const float distance = glm::length(nearest - position);
    if (radius > 0 && distance > radius) return;
    // Lowering the origin only tilts the push upwards; range and falloff still use the real
    // position. With the blast at (0, 0, 0), a modifier of 1 and the centre at (3, 0, 0), the
    // direction is (3, 1, 0) normalised.
    const Vector3 from = position - math::up * upwardsModifier;
    const Vector3 dir = math::SafeNormalize(com - from);
    // Linear falloff: force 100, radius 5 and distance 2 give 60, and the edge gives 0. Radius 0
    // means no limit and no falloff, which also avoids dividing by zero.
    const float magnitude = radius > 0 ? force * (1 - distance / radius) : force;
    AddForceAtPosition(dir * magnitude, nearest, mode);
}

bool Rigidbody::IsSleeping() const {
    return rec_ && rec_->rigid && rec_->inWorld && !rec_->rigid->isActive();
}

void Rigidbody::Sleep() {
    if (rec_ && rec_->rigid && !rec_->kinematic) {
        // Velocities are cleared before sleeping so that the old motion does not resume when the
        // body wakes.
        rec_->rigid->setLinearVelocity(btVector3(0, 0, 0));
        rec_->rigid->setAngularVelocity(btVector3(0, 0, 0));
        rec_->rigid->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::Settle() {
    if (Ready()) physics_->Settle(*this);
}

void Rigidbody::WakeUp() {
    if (rec_ && rec_->rigid) Wake(*rec_);
}

}  // namespace engine
