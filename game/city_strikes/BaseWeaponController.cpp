/*
 * Ties a pooled weapon to the city reset and offers a timed return. Overrides of OnEnable and
 * OnDisable must call these versions, or the subscription is missing or left behind.
 */
#include "game/city_strikes/BaseWeaponController.h"

#include "game/city/CityEvents.h"
#include "game/shell/SimplePool.h"

namespace Urbivex {

void BaseWeaponController::OnEnable() {
    SubscribeCityReset(this, [this] { DespawnThis(); });
}

void BaseWeaponController::OnDisable() { UnsubscribeCityReset(this); }

void BaseWeaponController::DespawnThis() { SimplePool::Despawn(gameObject()); }

void BaseWeaponController::DelayDespawn(float _time) { StartRoutine(ieDelayDespawn(_time)); }

engine::Routine BaseWeaponController::ieDelayDespawn(float _time) {
    co_await engine::WaitForSeconds{_time};
    SimplePool::Despawn(gameObject());
}

}  // namespace Urbivex
