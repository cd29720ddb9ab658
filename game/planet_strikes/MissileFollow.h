// Homing steering for a rigid body: every frame the body flies along its nose at `speed`
// and turns its nose toward `target` with a turn rate proportional to the sine of the
// angle between them (at 90 degrees off it turns at `speed` radians per second). Without
// a target the body is left alone. The warship chases its flight-path marker with it.
//
//   auto* follow = ship->GetComponent<Orbivex::MissileFollow>();
//   follow->target = marker;   // any object; its position is read every frame
//   follow->speed = 8;
//
// Template: a Rigidbody (no gravity) on the same object.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

namespace Orbivex {

class MissileFollow : public BaseWeaponController {
public:
    // What to chase; a handle, since the marker may be given back or destroyed first.
    engine::Ref<engine::GameObject> target;
    float speed = 5;  // forward speed, and the turn gain
    float rotateSpeed = 200;
    engine::Rigidbody* rb = nullptr;
    engine::Vector3 targetDir{0.0f};
    engine::Vector3 currentDir{0.0f};
    engine::Vector3 crossProduct{0.0f};

    void Awake() override;
    void Update() override;
};

}  // namespace Orbivex
