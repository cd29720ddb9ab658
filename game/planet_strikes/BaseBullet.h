// A straight-flying projectile of the attack craft. When enabled it flies along its
// forward axis at `speed` (set the rotation before activating, as SimplePool::Spawn does);
// the first trigger it enters ends it: a shield ship takes Damame_Bulletwarship, anything
// else gets a hole of radiusHole / radiusSurface, `power` deep. Either way the template's
// explosionEffect plays where the bullet ended and the bullet goes back to the pool.
// Template: a Rigidbody (no gravity), a trigger collider, and this component's fields.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Template.h"

namespace engine {
class Rigidbody;
}

namespace Orbivex {

class BaseBullet : public engine::Component {
public:
    float speed = 10;
    engine::TemplateRef explosionEffect;
    int power = 1;
    float radiusHole = 0.5f;
    float radiusSurface = 0.6f;

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void OnSwitchPlanet();
};

}  // namespace Orbivex
