// The bomb of the Bomb weapon. FlyToTarget throws it at the tapped point at 15 units a
// second; every frame a pull of constant strength draws it toward the planet centre. Its
// first contact (only that one: a bouncing bomb carves once) blows a small hole, or deals
// Damage_Bomb to a shield ship, stops it and flashes; three seconds of game time later
// the root object spawns its detonation (explosionEffect) where it lies and gives it back.
//
//   auto* bomb = SimplePool::Spawn(prefabMgr->GetPrefab(PrefabName::ElectricBomb), spawn, identity);
//   bomb->GetComponent<Orbivex::ElectricBomb>()->FlyToTarget(hit);
//
// A planet switch or reset gives a waiting bomb back at once. Its delayed detonation still
// comes due, and then only gives the bomb back again (the pool shrugs that off): it never
// blows up the planet that took the old one's place, nor touches a later use of the bomb.
//
// Template: a Rigidbody (no gravity) and a collider; crackle and glow as wanted.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class Rigidbody;
}

namespace Orbivex {

class ElectricBomb : public BaseWeaponController {
public:
    engine::TemplateRef explosionEffect;
    engine::Rigidbody* m_rigibody = nullptr;
    bool isFirstTrigger = true;

    static constexpr float timeDetonate = 3.0f;  // game seconds from landing to detonation

    void FlyToTarget(engine::Vector3 targetpos);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void Detonate(uint64_t use);
    uint64_t use_ = 0;          // counts the times it was taken from the pool
    uint64_t clearedUse_ = 0;   // the last use given back between landing and detonation
    bool landed_ = false;       // landed, detonation pending
};

}  // namespace Orbivex
