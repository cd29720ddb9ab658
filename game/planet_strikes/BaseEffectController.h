// Base of the planet-mode effects that outlive the strike that spawned them (asteroid
// explosions, electric explosions, shockwaves). Like the weapons it goes back to the pool
// when the planet scene is cleared. isClearSurface says whether the effect also clears the
// shell texture around itself; the spawner sets it right after spawning, and it is back to
// true whenever the effect is given back, so a reused effect starts out clearing.
#pragma once

#include "engine/core/Component.h"

namespace Orbivex {

class BaseEffectController : public engine::Component {
public:
    bool isClearSurface = true;

    void OnEnable() override;
    void OnDisable() override;

    void OnSwitchPlanet();
};

}  // namespace Orbivex
