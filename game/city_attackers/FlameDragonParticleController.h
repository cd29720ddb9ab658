// One puff of the fire dragon's breath ("EffectsUVX/FlameDragonParticle"): a pooled
// MyParticle with a trigger sphere. On its first relevant contact it acts once and goes
// back to the pool: a whole building is set to catch fire at 15 % and takes 90 damage; a
// loose piece of debris is thrown along the flame at `damage` units per second and catches
// fire 5 times in 100; a car stops, burning; the ground just ends it. Anything else it
// passes through. A city reset gives every live puff back at once.
//
//   { "type": "FlameDragonParticleController", "minSpeed": 24, "maxSpeed": 30, "damage": 14 }
#pragma once

#include "game/shell/MyParticle.h"

namespace engine {
class Collider;
}

namespace Urbivex {

class FlameDragonParticleController : public MyParticle {
public:
    static constexpr float kBuildingFireChance = 15;
    static constexpr float kBuildingDamage = 90;
    static constexpr int kDebrisFireChance = 5;  // in 100

    float damage = 10;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void DespawnThis();
};

}  // namespace Urbivex
