/*
 * Runs three things side by side while the tornado is out: a wander in which each finished move
 * starts the next, a routine that times its end, and a trigger handler that damages buildings and
 * drags debris and cars. OnEnable starts the first two anew for each outing. The wander and the
 * pull go on while the funnel dies down, until the object is given back.
 */
#include "game/city_attackers/TornadoController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"

using engine::Vector3;

namespace Urbivex {

void TornadoController::Awake() { particles = gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true); }

void TornadoController::OnEnable() {
    BaseWeaponController::OnEnable();
    // The wander of its last outing may still be running: tweens go on while pooled.
    world()->Service<engine::TweenManager>().Kill(transform());
    MoveRandom();
    StartRoutine(ieDelayDespawn(timeActive));
    // The end of the previous outing left these switched off.
    for (engine::ParticleSystem* p : particles) p->loop = true;
}

void TornadoController::OnDisable() {
    BaseWeaponController::OnDisable();
    StopAllRoutines();
}

// Picks a point at height 0 in a square around the city's centre. The tween is timed by speed, so
// a longer leg takes longer rather than going faster.
void TornadoController::MoveRandom() {
    const float a = engine::Random::Range(-kWanderHalfSize, kWanderHalfSize);
    const float b = engine::Random::Range(-kWanderHalfSize, kWanderHalfSize);
    world()->Service<engine::TweenManager>()
        .Move(*transform(), Vector3(a, 0, b), speed)
        .SetSpeedBased()
        .SetEase(curveMove)
        .OnComplete([this] { MoveRandom(); });
}

// The whole stay is `_lifetime` plus kDieDownTime; the second wait gives the layers time to run
// out before the object goes.
engine::Routine TornadoController::ieDelayDespawn(float _lifetime) {
    co_await engine::WaitForSeconds{_lifetime};
    // Each layer finishes its cycle and stops, so the funnel thins out rather than vanishing.
    for (engine::ParticleSystem* p : particles) p->loop = false;
    co_await engine::WaitForSeconds{kDieDownTime};
    SimplePool::Despawn(gameObject());
}

void TornadoController::OnTriggerStay(engine::Collider& other) {
    // One counter serves all the colliders inside the funnel, not one each. After a draw of 2 the
    // next two calls return (2 to 1, 1 to 0) and the third acts. Whatever collider that call
    // brings uses up the turn, even if nothing can be done to it.
    if (--cntFrameDelayAddForce >= 0) return;
    cntFrameDelayAddForce = engine::Random::Range(2, 5);
    engine::GameObject* obj = other.gameObject();
    engine::Rigidbody* target = nullptr;
    if (auto* building = obj->GetComponent<GroupFractionController>()) {
        // Buildings are only lifted and worn down, never pulled in. The lift is an acceleration,
        // so it does not depend on mass.
        if (auto* body = obj->GetComponent<engine::Rigidbody>())
            body->AddForce(Vector3(0, static_cast<float>(engine::Random::Range(10, 30)), 0), engine::ForceMode::Acceleration);
        building->AddDamage(static_cast<float>(engine::Random::Range(5, 23)));
        return;
    }
    if (obj->CompareTag(Tags::Debris)) {
        target = other.attachedRigidbody();
    } else if (obj->CompareTag(Tags::Car)) {
        // The tagged shape is a child; the controller and the body to be pulled are on its parent.
        engine::Transform* parent = obj->transform().parent();
        if (!parent) return;
        if (auto* car = parent->gameObject()->GetComponent<BaseCarController>()) car->StopCar(false);
        target = parent->gameObject()->GetComponent<engine::Rigidbody>();
    }
    if (!target) return;
    // Pulled towards the axis, the harder the further out, and lifted.
    const Vector3 centre = transform()->position();
    const Vector3 at = obj->transform().position();
    const float g = static_cast<float>(engine::Random::Range(20, 60));
    // With the axis at (0, 0, 0), an object at (6, 2, -8) and g = 40, the acceleration is (-6, 40,
    // 8). The object's own height plays no part.
    target->AddForce(Vector3(centre.x - at.x, g, centre.z - at.z), engine::ForceMode::Acceleration);
}

}  // namespace Urbivex
