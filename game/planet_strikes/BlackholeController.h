// The black hole of the Blackhole weapon, placed just above the tapped point. When taken
// from the pool it takes a first bite out of the planet and grows every part of its
// hierarchy from startScale to endScale over timeAppear seconds; a damage routine bites an
// ever wider crater every 0.12 s for (timeAttack + timeAppear) seconds (34 bites with the
// construction values, the crater radius growing 2.8 + 0.07 i, the painted radius
// 1.26 + 0.062 i) and, where a random ray meets the planet within 5 units, tears a chunk
// of rock (Debris1 or Debris2) off the surface that flies into it. timeAttack seconds after
// it has grown it shrinks back over 2 s and goes back to the pool.
//
//   SimplePool::Spawn(prefabMgr->GetPrefab(PrefabName::BlackHole), hit + 0.5f * normalize(hit), identity);
//
// Template: the look as children (every descendant is scaled, its own scale replaced).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class Transform;
}

namespace Orbivex {

class BlackholeController : public BaseWeaponController {
public:
    std::vector<engine::Transform*> trParticles;  // own transform first, then every descendant
    engine::Vector3 startScale{0.0f};
    engine::Vector3 endScale{1.0f};
    float timeAttack = 3;
    float timeAppear = 1;

    static constexpr float delayDestroy = 0.12f;  // seconds between two bites

    BlackholeController() = default;
    // A clone collects its own hierarchy when it wakes, never the original's.
    BlackholeController(const BlackholeController& other);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Routine ieDestroy();
    // One bite of the damage routine, the i-th.
    void DestroyTick(int i);

private:
    void StartHiding();
    void KillTweens();
};

}  // namespace Orbivex
