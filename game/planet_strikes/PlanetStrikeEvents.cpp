/*
 * Looks the hub up on every call, so no pointer to it is kept here; the owner pointer is the key
 * for removal.
 */
#include "game/planet_strikes/PlanetStrikeEvents.h"

#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"

namespace Orbivex {

namespace {
GameEvents* Hub() {
    GameMgr* root = GameMgr::instance.Get();
    return root ? root->gameEvents.get() : nullptr;
}
}  // namespace

void SubscribeSwitchPlanet(const void* owner, std::function<void()> handler) {
    // Without a hub the handler is dropped, not kept for later.
    if (GameEvents* events = Hub()) events->onSwitchPlanet.Add(owner, std::move(handler));
}

void UnsubscribeSwitchPlanet(const void* owner) {
    if (GameEvents* events = Hub()) events->onSwitchPlanet.Remove(owner);
}

}  // namespace Orbivex
