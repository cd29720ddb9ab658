// The blast an asteroid leaves: while it plays it clears a ring of the planet's shell that
// grows to maxRadiusClear over timeClear seconds (29 steps of maxRadiusClear / 30, one
// every timeClear / 30 s), then it lingers a second and goes back to the pool. The asteroid
// turns isClearSurface off when it hit a shield ship instead of the planet.
#pragma once

#include "engine/core/Routine.h"
#include "game/planet_strikes/BaseEffectController.h"

namespace Orbivex {

class AsteroidExplosionController : public BaseEffectController {
public:
    float maxRadiusClear = 3.0f;
    float timeClear = 0.6f;

    void OnEnable() override;
    void OnDisable() override;

    engine::Routine ieClearSurface();
};

}  // namespace Orbivex
