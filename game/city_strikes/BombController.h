// A bomb: a plain falling body that explodes on its first contact. Its damage falls from
// `damage` at the centre to `damage` - 30 at the edge of its sphere; loose pieces it throws
// catch fire now and then. The bomber drops it; the nuclear bomb is a bomb with its own blast.
//
//   SimplePool::Spawn(bombTemplate, above, identity);   // falls from where it was spawned
#pragma once

#include "engine/core/Template.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace Urbivex {

class BombController : public BaseWeaponController {
public:
    float damage = 300;
    float radius = 6;
    engine::TemplateRef prefab_explosion;

    void OnEnable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    // The blast at the strike's position; given back to the pool on the way.
    virtual void Explode(const engine::Vector3& at);

protected:
    void StopMotion();
};

}  // namespace Urbivex
