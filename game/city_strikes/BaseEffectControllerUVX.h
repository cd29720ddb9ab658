// Base of the city's pooled effects (fires, explosions): while enabled it listens to the
// city reset and gives its object back to the pool then, so no effect outlives a reset.
#pragma once

#include "engine/core/Component.h"

namespace Urbivex {

class BaseEffectControllerUVX : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    void DespawnThis();
};

}  // namespace Urbivex
