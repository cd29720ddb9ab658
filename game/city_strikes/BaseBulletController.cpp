/*
 * Gives the bullet its velocity on enable and from then on reacts to the triggers it enters. A
 * building or a loose piece ends it through Hit, which also spawns the effect if one is set. A car
 * lets it fly on, and the ground gives it back without an effect.
 */
#include "game/city_strikes/BaseBulletController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"

namespace Urbivex {

void BaseBulletController::OnEnable() {
    // The flight direction is taken here, so the rotation must be set before the bullet is
    // enabled.
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(transform()->forward() * speed);
}

void BaseBulletController::Hit() {
    if (const engine::Template* effect = explosionEffect.Get())
        SimplePool::Spawn(effect, transform()->position(), engine::math::identity);
    SimplePool::Despawn(gameObject());
}

void BaseBulletController::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject* obj = other.gameObject();
    if (auto* building = obj->GetComponent<GroupFractionController>()) {
        building->AddDamage(kBuildingDamage);
        Hit();
    } else if (obj->CompareTag(Tags::Debris)) {
        // Replaces the piece's velocity instead of adding to it, so mass and earlier motion don't
        // count: 12 units per second by default.
        if (engine::Rigidbody* rb = other.attachedRigidbody()) rb->SetVelocity(transform()->forward() * static_cast<float>(damage));
        Hit();
    } else if (obj->CompareTag(Tags::Car)) {
        // The tagged collider sits on a child object; the car's controller is looked up on its
        // parent.
        engine::Transform* parent = obj->transform().parent();
        if (auto* car = parent ? parent->gameObject()->GetComponent<BaseCarController>() : nullptr) car->StopCar(true);
    }
    // Despawn refuses an instance that is already back, so a bullet is never given back twice.
    if (obj->CompareTag(Tags::Ground)) SimplePool::Despawn(gameObject());
}

}  // namespace Urbivex
