/*
 * Subscribes on enable and unsubscribes on disable, so a weapon lying in the pool does not react
 * to a planet switch.
 */
#include "game/planet_strikes/BaseWeaponController.h"

#include "game/planet_strikes/PlanetStrikeEvents.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void BaseWeaponController::OnEnable() {
    SubscribeSwitchPlanet(this, [this] { OnSwitchPlanet(); });
}

void BaseWeaponController::OnDisable() { UnsubscribeSwitchPlanet(this); }

// Ignoring damage is the default, so a strike may hit any weapon without checking its kind.
void BaseWeaponController::TakeDamage(float) {}

void BaseWeaponController::OnSwitchPlanet() { SimplePool::Despawn(gameObject()); }

}  // namespace Orbivex
