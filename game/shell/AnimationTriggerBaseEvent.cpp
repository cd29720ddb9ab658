/*
 * Passes each animation event on in a single call, to the object itself, the pool, the world or
 * the ads manager, and keeps no state of its own.
 */
#include "game/shell/AnimationTriggerBaseEvent.h"

#include "engine/core/World.h"
#include "game/services/AdsMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/SimplePool.h"

void AnimationTriggerBaseEvent::DisableSelf() { gameObject()->SetActive(false); }

void AnimationTriggerBaseEvent::DespawnSelf() { SimplePool::Despawn(gameObject()); }

void AnimationTriggerBaseEvent::DestroySelf() {
    if (engine::World* w = world()) w->Destroy(gameObject());
}

void AnimationTriggerBaseEvent::ShowInterAds() {
    GameMgr* gm = GameMgr::instance.Get();
    // Without a game root or its ads manager the request is dropped silently.
    if (!gm || !gm->adsMgr) return;
    gm->adsMgr->ShowAds(AdsNetwork::Mediation, AdsType::Interstitial, AdditionAdsType::General, nullptr);
}
