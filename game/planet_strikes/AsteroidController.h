// A tumbling rock flown at the planet under physics: the Meteorite weapon launches one
// (SetVelocity), the MeteoriteShower weapon several with scattered speeds
// (SetRandomVelocity). Its first contact spawns explosionPrefab, then either hurts a shield
// ship (a collider tagged "shield") by Damage_Meteorite or blows a crater of radiusHole,
// `power` edits deep, into the planet through PlanetMgr::DestroyAtPos; a small explosion
// flashes at the impact and the rock goes back to the pool.
//
//   auto* rock = SimplePool::Spawn(prefabMgr->GetRandomAsteroid(), spawn, identity);
//   rock->GetComponent<Orbivex::AsteroidController>()->SetVelocity(hit);
//
// Template: a Rigidbody without gravity, a collider, a child "model" (the visible rock,
// tumbled every frame), trails and particles as wanted.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Template.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace Orbivex {

class AsteroidController : public BaseWeaponController {
public:
    int power = 1;
    float radiusHole = 1.0f;
    float radiusSurface = 1.2f;
    engine::Transform* trModel = nullptr;
    engine::Vector3 deltaRotate{0.0f};  // degrees per frame
    engine::Rigidbody* m_rigibody = nullptr;
    engine::TemplateRef explosionPrefab;
    float speed = 14;

    void SetVelocity(engine::Vector3 targetFly);
    void SetRandomVelocity(engine::Vector3 targetFly);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace Orbivex
