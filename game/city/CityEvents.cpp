/*
 * Passes city resets and earthquakes through the GameEvents hub that GameMgr owns, so the city
 * code can subscribe and raise without touching either class.
 */
#include "game/city/CityEvents.h"

#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"

namespace {
// Looked up on each call rather than kept. While it is null the functions below do nothing, so a
// subscription made too early is dropped, not queued.
GameEvents* Hub() {
    GameMgr* root = GameMgr::instance.Get();
    return root ? root->gameEvents.get() : nullptr;
}
}  // namespace

void SubscribeCityReset(const void* owner, std::function<void()> handler) {
    if (GameEvents* events = Hub()) events->onRestartCityDestroy.Add(owner, std::move(handler));
}

void UnsubscribeCityReset(const void* owner) {
    // Handlers are found by owner, so this must be the pointer given when subscribing.
    if (GameEvents* events = Hub()) events->onRestartCityDestroy.Remove(owner);
}

void RaiseCityReset() {
    if (GameEvents* events = Hub()) events->onRestartCityDestroy.Invoke();
}

void SubscribeEarthQuake(const void* owner, std::function<void(float)> handler) {
    if (GameEvents* events = Hub()) events->onEarthQuake.Add(owner, std::move(handler));
}

void UnsubscribeEarthQuake(const void* owner) {
    if (GameEvents* events = Hub()) events->onEarthQuake.Remove(owner);
}

void RaiseEarthQuake(float richter) {
    if (GameEvents* events = Hub()) events->onEarthQuake.Invoke(richter);
}
