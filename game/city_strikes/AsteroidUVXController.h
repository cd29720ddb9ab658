// The city meteor ("WeaponsUVX/AsteroidUVX"): spawned high above the tapped point, it flies
// straight at it and explodes on its first contact. It breaks outright the building pieces
// near the impact and deals its full damage to every piece less than 5 units above it; pieces
// higher up (the upper storeys of a tower next to the impact) are left standing.
//
//   meteor->StartFly(hit);
#pragma once

#include "engine/core/Template.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace Urbivex {

class AsteroidUVXController : public BaseWeaponController {
public:
    float damage = 400;
    float radius = 6;
    float speed = 40;
    engine::TemplateRef prefab_explosion;

    // Pieces this much higher than the impact or more are not touched.
    static constexpr float kReachAbove = 5;

    void StartFly(engine::Vector3 _targetpos);
    void OnCollisionEnter(const engine::Collision& collision) override;
    void Explode(const engine::Vector3& at);
};

}  // namespace Urbivex
