/*
 * Ties a pooled effect to the city reset, using itself as the key for both subscribing on enable
 * and unsubscribing on disable.
 */
#include "game/city_strikes/BaseEffectControllerUVX.h"

#include "game/city/CityEvents.h"
#include "game/shell/SimplePool.h"

namespace Urbivex {

void BaseEffectControllerUVX::OnEnable() {
    SubscribeCityReset(this, [this] { DespawnThis(); });
}

void BaseEffectControllerUVX::OnDisable() { UnsubscribeCityReset(this); }

void BaseEffectControllerUVX::DespawnThis() { SimplePool::Despawn(gameObject()); }

}  // namespace Urbivex
