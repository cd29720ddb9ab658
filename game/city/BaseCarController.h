// A car of a city map (a direct child of the map's "ContainCar"). It drives straight along
// its lane at a constant speed, holds back while something is right in front of it (one
// capsule test every 0.15 s from its front marker "pointRaycast", whose right direction is
// the driving direction), and reappears at the other end of the city when it leaves the
// car range of UrbivexMgr. Strikes stop it (optionally on fire) or blow it up; flying debris
// that touches it stops it and sets it alight. A city reset sends it off from its start.
//
//   car->StopCar(true);   // stopped for good until the next reset, burning
//   car->Explosion();     // at most once per reset
//
// Its collision shape is a child collider tagged "car" on the "car" layer; strikes that
// find that collider take its parent as the car. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

class BaseCarController : public engine::Component {
public:
    float speed = 6;
    engine::Rigidbody* m_rigibody = nullptr;
    engine::Vector3 defDirectionMove{0.0f};
    engine::Vector3 defWorldPos{0.0f};
    engine::Quaternion defWorldRot{1, 0, 0, 0};
    engine::RoutineHandle corouMove;
    bool isStoped = false;
    engine::Transform* trPointRaycast = nullptr;
    // Whether the last front check found something in the way (the car is holding back).
    bool isBlocked = false;
    bool isExploded = false;

    static constexpr float kCheckInterval = 0.15f;

    engine::Routine ieMoving();
    void StartMove();
    void StopCar(bool isFire);
    void Explosion();
    void ResetState();
    void OnEarthQuake(float richter);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void Wrap();
    engine::Transform* FireHolder();
};
