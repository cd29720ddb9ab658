// The heavy missile of the BigRocket weapon. The input loop aims it and sets its velocity;
// it flies under physics and its first contact blows a hole of radiusHole / radiusSurface,
// `power` deep, into the planet (or, on a shield ship, deals Damage_Missile), spawns
// prefabExplosion with the rocket's rotation and gives the rocket back.
//
// Template: a Rigidbody (no gravity) and a collider; model, exhaust and trails as wanted.
#pragma once

#include "engine/core/Template.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace Orbivex {

class BigRocketController : public BaseWeaponController {
public:
    int power = 2;
    float radiusHole = 1.6f;
    float radiusSurface = 2.0f;
    engine::TemplateRef prefabExplosion;

    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace Orbivex
