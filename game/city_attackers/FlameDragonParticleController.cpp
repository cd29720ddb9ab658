/*
 * Decides by what a puff touches whether it acts and ends or flies on. A GroupFractionController
 * is looked for first, then the tags are compared, and the branches that act all lead to the one
 * DespawnThis at the end. The puff listens for a city reset only while enabled, so one resting in
 * the pool is not given back again.
 */
#include "game/city_attackers/FlameDragonParticleController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"
#include "game/shell/UltilsFuntion.h"

namespace Urbivex {

void FlameDragonParticleController::OnEnable() {
    MyParticle::OnEnable();
    SubscribeCityReset(this, [this] { DespawnThis(); });
}

void FlameDragonParticleController::OnDisable() {
    MyParticle::OnDisable();
    UnsubscribeCityReset(this);
}

void FlameDragonParticleController::DespawnThis() { SimplePool::Despawn(gameObject()); }

void FlameDragonParticleController::OnTriggerEnter(engine::Collider& other) {
    // The give-back deactivates the puff, and an inactive object hears no further contacts
    // of the same step: each puff acts once.
    engine::GameObject* obj = other.gameObject();
    if (auto* building = obj->GetComponent<GroupFractionController>()) {
        // Set before the damage, so the new chance already holds while AddDamage runs.
        building->percentFiring = kBuildingFireChance;
        building->AddDamage(kBuildingDamage);
    } else if (obj->CompareTag(Tags::Debris)) {
        // The velocity is replaced, not added to, so neither mass nor earlier motion matters.
        // Debris without a body can still catch fire.
        if (engine::Rigidbody* rb = other.attachedRigidbody()) rb->SetVelocity(transform()->forward() * damage);
        if (engine::Random::Range(0, 100) < kDebrisFireChance) UltilsFuntion::SpawnFireEffectInside(&obj->transform());
    } else if (obj->CompareTag(Tags::Car)) {
        // The tagged object is the car's shape and the controller sits on its parent. Without
        // either the puff still ends here.
        engine::Transform* parent = obj->transform().parent();
        if (auto* car = parent ? parent->gameObject()->GetComponent<BaseCarController>() : nullptr) car->StopCar(true);
    } else if (!obj->CompareTag(Tags::Ground)) {
        return;  // flies on through anything else
    }
    DespawnThis();
}

}  // namespace Urbivex
