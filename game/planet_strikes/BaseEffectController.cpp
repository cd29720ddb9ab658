/*
 * Ties a pooled effect to planet switches while it is enabled; a subclass that overrides OnEnable
 * or OnDisable must call these versions too.
 */
#include "game/planet_strikes/BaseEffectController.h"

#include "game/planet_strikes/PlanetStrikeEvents.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void BaseEffectController::OnEnable() {
    SubscribeSwitchPlanet(this, [this] { OnSwitchPlanet(); });
}

void BaseEffectController::OnDisable() {
    UnsubscribeSwitchPlanet(this);
    isClearSurface = true;
}

void BaseEffectController::OnSwitchPlanet() { SimplePool::Despawn(gameObject()); }

}  // namespace Orbivex
