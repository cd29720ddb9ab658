// The city rocket ("WeaponsUVX/Smallrocket"): spawned high above the tapped point, it flies
// straight at it and explodes on its first contact. Its damage falls from `damage` at the
// centre to `damage` - 30 at the edge of its sphere; loose pieces it throws catch fire now
// and then. Its trail is cleared when it goes back to the pool, so a reused rocket does not
// draw a streak from where it last blew up.
//
//   rocket->StartFly(hit);
#pragma once

#include "engine/core/Template.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace Urbivex {

class RocketController : public BaseWeaponController {
public:
    float damage = 320;
    float radius = 5;
    float speed = 45;
    engine::TemplateRef prefab_explosion;

    void StartFly(engine::Vector3 _targetpos);
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void Explode(const engine::Vector3& at);
};

}  // namespace Urbivex
