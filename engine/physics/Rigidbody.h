// A simulated body. Colliders on its object and on descendants without a body of their
// own make up its shape. Dynamic bodies move under gravity, forces and contacts and write
// their pose back into the transform every fixed step; setting the transform of a dynamic
// body teleports it. Kinematic bodies follow their transforms (and push dynamic ones).
//
//   auto* rb = obj->AddComponent<engine::Rigidbody>();
//   rb->SetMass(2);
//   rb->AddForce({0, 10, 0}, engine::ForceMode::Impulse);
//   rb->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
//
// The plain fields are what templates write ({"type": "Rigidbody", "mass": 1,
// "useGravity": false}); change a live body through the setters. Bad input (mass <= 0,
// non-finite values) is refused with one log line naming the object; the body keeps its
// last good state. A body can be removed (Destroy the component) and added again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class PhysicsWorld;
namespace detail {
struct BodyRec;
}

// How AddForce and friends change the velocity:
//   Force           dv = F / m * dt      (applied over the next step)
//   Acceleration    dv = a * dt          (mass ignored)
//   Impulse         dv = J / m           (at once)
//   VelocityChange  dv = v               (at once, mass ignored)
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit set of frozen axes, in world space ("constraints" in templates).
namespace RigidbodyConstraints {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1 << 1;
inline constexpr int FreezePositionY = 1 << 2;
inline constexpr int FreezePositionZ = 1 << 3;
inline constexpr int FreezeRotationX = 1 << 4;
inline constexpr int FreezeRotationY = 1 << 5;
inline constexpr int FreezeRotationZ = 1 << 6;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr int FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Template fields.
    float mass = 1;
    float drag = 0;            // linear: v *= 1 / (1 + drag * dt) per step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = RigidbodyConstraints::None;

    void SetMass(float value);
    void SetDrag(float value);
    void SetAngularDrag(float value);
    void SetUseGravity(bool value);
    void SetKinematic(bool value);
    void SetConstraints(int value);

    // World space; angular velocity in radians per second.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    // The centre of mass (the body's origin, which is its object's position).
    Vector3 worldCenterOfMass() const;
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position`: with d the distance from `position` to the
    // nearest point of the body's colliders, nothing when radius > 0 and d > radius;
    // otherwise force * (1 - d / radius) (force itself for radius 0) along the direction
    // from `position` lowered by `upwardsModifier` to the centre of mass, applied at that
    // nearest point.
    void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    // Holds a dynamic body at rest the way the world's settling does (PhysicsSettings::
    // settleTime): still, asleep and immovable to the solver until something moving touches
    // it, a body it touches moves off or goes, a force or velocity is given to it, or it is
    // moved. With settling off it only falls asleep.
    void Settle();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    bool Check(const Vector3& v, const char* what) const;
    bool Ready();  // builds a body added this frame; false when not in a world
    void Apply();

    detail::BodyRec* rec_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    Vector3 pendingVelocity_{0};        // kept while the body is not in the world
    Vector3 pendingAngularVelocity_{0};
};

}  // namespace engine
