// Base of the city's bullets (the helicopter's gun). It flies along its forward direction
// at `speed`; entering a whole building adds 60 damage to it, entering loose debris throws
// that piece along the bullet at `damage` units per second, passing through a car stops the
// car on fire (the bullet flies on), and the ground ends it. Bullets are not cleared by a
// city reset: their template limits their life (AutoDeSpawn).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace engine {
class Collider;
}

namespace Urbivex {

class BaseBulletController : public engine::Component {
public:
    float speed = 40;
    engine::TemplateRef explosionEffect;
    int damage = 12;

    static constexpr float kBuildingDamage = 60;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnEnable() override;
    void OnDisable() override {}

private:
    void Hit();
};

}  // namespace Urbivex
