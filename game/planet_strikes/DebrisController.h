// A chunk of rock sucked into the black hole: MoveTotarget flies it there in a straight
// line at speedMove units per second and gives it back to the pool on arrival.
//
//   auto* chunk = SimplePool::Spawn(prefabMgr->GetPrefab(PrefabName::Debris1), from, rot);
//   chunk->GetComponent<Orbivex::DebrisController>()->MoveTotarget(blackHoleCentre);
#pragma once

#include "engine/core/Math.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace Orbivex {

class DebrisController : public BaseWeaponController {
public:
    float speedMove = 5;

    void MoveTotarget(engine::Vector3 targetPos);

    void OnDisable() override;
};

}  // namespace Orbivex
