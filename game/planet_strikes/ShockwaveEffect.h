// The shockwave where a heavy ship's beam strikes: for timeClear seconds it clears a patch
// of the planet's shell that grows linearly to maxRadiusClear (scorch marks wiped, the
// shell opened with the decal brush), then goes back to the pool. The spawner turns
// isClearSurface off when the beam struck a shield ship instead of the planet; the ring
// then only shows.
//
//   auto* fx = SimplePool::Spawn(prefabMgr->GetPrefab(PrefabName::EffectLaserDestroyShockWave), hit,
//                                engine::math::LookRotation(hit));
//   fx->GetComponent<Orbivex::BaseEffectController>()->isClearSurface = !onShield;
#pragma once

#include "game/planet_strikes/BaseEffectController.h"

namespace Orbivex {

class ShockwaveEffect : public BaseEffectController {
public:
    float maxRadiusClear = 4.0f;
    float timeClear = 1.0f;  // lifetime, seconds
    float time_temp = 0;     // seconds since enabled

    void OnEnable() override;
    void Update() override;
};

}  // namespace Orbivex
