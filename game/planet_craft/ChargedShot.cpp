/*
 * Starts and stops a ship's delayed shot as a coroutine on the game root; without a root nothing
 * is scheduled and nothing fires.
 */
#include "game/planet_craft/ChargedShot.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/shell/GameMgr.h"

namespace Orbivex {

void ChargedShot::Schedule(engine::Component& ship, float delay, std::function<void()> fire) {
    GameMgr* root = GameMgr::instance.Get();
    if (!root) return;
    // routine_ holds the latest handle alone, so Cancel must come before a second Schedule or it
    // can no longer stop the first.
    routine_ = root->DelayActionUseCoroutine(
        delay, [ref = engine::Ref<engine::Component>(&ship), shot = this, flight = flight_, fire = std::move(fire)] {
            // The shot lives in the ship: while the ship exists, so does `shot`.
            engine::Component* s = ref.Get();
            if (!s || shot->flight_ != flight || !s->gameObject()->activeInHierarchy()) return;
            fire();
        });
}

void ChargedShot::Cancel() {
    if (GameMgr* root = GameMgr::instance.Get()) root->StopRoutine(routine_);
}

}  // namespace Orbivex
