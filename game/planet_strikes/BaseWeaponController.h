// Base of every planet-mode weapon and attack craft. While enabled it listens to
// GameEvents::onSwitchPlanet and gives its object back to the pool when the planet scene
// is cleared. TakeDamage is how other strikes hurt a weapon (only the shield ship takes it).
//
//   class AsteroidController : public Orbivex::BaseWeaponController {
//       void OnEnable() override { BaseWeaponController::OnEnable(); ... }
//   };
//   if (auto* w = hit->GetComponent<Orbivex::BaseWeaponController>()) w->TakeDamage(GameConfig::Damage_Laser);
#pragma once

#include "engine/core/Component.h"

namespace Orbivex {

class BaseWeaponController : public engine::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
    virtual void TakeDamage(float _damage);

    void OnSwitchPlanet();
};

}  // namespace Orbivex
