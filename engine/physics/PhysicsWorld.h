// The physics of one World, as a WorldService: world.Service<PhysicsWorld>(). It owns the
// simulation (Bullet, hidden behind this class), takes bodies and colliders as their
// components are enabled and drops them at once when they are disabled or destroyed.
//
// Each fixed step (Phase::FixedStep, 0.02 s of scaled time by default; none while the
// time scale is 0) it pushes moved and kinematic poses, steps once with the fixed dt,
// writes dynamic poses back to the transforms, then calls OnCollisionEnter and
// OnTriggerEnter (first step of an overlap) / OnTriggerStay (every step of it, the first
// too) in a stable order (by the pair's registration order) on
// the components of each collider's object and, if different, of its body's object.
// Callbacks may destroy or deactivate anything; what died meanwhile is skipped.
//
// Gravity is world.sceneSettings.gravity, applied at creation and on each scene load.
// Settings hold the tuned solver and sleeping defaults (many loose box fractions must settle
// and sleep quickly: one core steps the whole world).
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/WorldService.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;

struct PhysicsSettings {
    int solverIterations = 4;
    float sleepLinearVelocity = 0.4f;   // a body slower than this (and the angular one) ...
    float sleepAngularVelocity = 0.6f;  // radians per second
    float sleepTime = 0.4f;             // ... for this long falls asleep
    float contactBreakingThreshold = 0.02f;
    float collisionMargin = 0.02f;      // of convex shapes, inside their surface
    float friction = 0.6f;
    float restitution = 0.0f;
    // Settling, off at 0: a body that has stayed within settleDistance (and settleAngle,
    // radians) of one pose, or below the sleep velocities, for settleTime seconds is held
    // still and asleep whatever its neighbours do, until a body moving faster than the sleep
    // velocities touches it, a force or velocity is given to it, it is moved, or a body it
    // touches is removed or rebuilt. Bullet alone sleeps a whole touching pile at once, which
    // a pile of hundreds of loose pieces never reaches.
    float settleTime = 0.0f;
    float settleDistance = 0.02f;
    float settleAngle = 0.05f;
};

struct PhysicsStats {
    int bodies = 0;
    int awakeBodies = 0;
    int colliders = 0;
    int manifolds = 0;
    double lastStepMs = 0;  // wall time of the last step, its contact callbacks included
};

class PhysicsWorld final : public WorldService {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    void OnPhase(Phase phase) override;
    // One step of dt seconds, with everything a fixed step does (push, step, pull, callbacks).
    void Simulate(float dt);

    Vector3 gravity() const;
    void SetGravity(const Vector3& g);
    const PhysicsSettings& settings() const;
    // Applies to every body, now and later.
    void SetSettings(const PhysicsSettings& s);
    PhysicsStats stats() const;

    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                      float maxDistance = Physics::kInfinity, LayerMask mask = kAllLayers);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers);
    bool CheckSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers);
    bool CheckCapsule(const Vector3& a, const Vector3& b, float radius, LayerMask mask = kAllLayers);
    void SyncTransforms();

    // Called by the components.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void ShapeChanged(Collider& collider);
    void BodySettingsChanged(Rigidbody& body);
    void Settle(Rigidbody& body);
    // Builds what was added or changed since the last step, so it can be pushed at once.
    void Prepare();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
