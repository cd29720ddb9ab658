// The fire that burns on broken pieces and stopped cars ("EffectsUVX/FireEffect"). The
// spawner parents it to what burns (UltilsFuntion::SpawnFireEffectInside); it lives a random
// time between minLifeTime and maxLifeTime seconds of game time, then detaches itself and
// goes back to the pool. A city reset gives it back at once.
#pragma once

#include "engine/core/Routine.h"
#include "game/city_strikes/BaseEffectControllerUVX.h"

namespace Urbivex {

class FireEffectController : public BaseEffectControllerUVX {
public:
    float minLifeTime = 4;
    float maxLifeTime = 8;

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine ieLifeTime();
};

}  // namespace Urbivex
