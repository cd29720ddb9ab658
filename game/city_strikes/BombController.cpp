/*
 * Lets a bomb fall from rest and turns its first contact into a blast. CityBlast::Begin spawns the
 * effect, searches and returns the bomb to the pool; CityBlast::Apply then runs the rules on what
 * was found. The contact handler calls the virtual Explode, so a derived bomb changes the blast
 * and keeps the handling of contacts.
 */
#include "game/city_strikes/BombController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/city_strikes/CityBlast.h"

namespace Urbivex {

void BombController::OnEnable() {
    BaseWeaponController::OnEnable();
    // A reused body may still carry the speed and spin of its last fall, so both are cleared on
    // each spawn.
    StopMotion();
}

void BombController::StopMotion() {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetAngularVelocity(engine::math::zero);
        body->SetVelocity(engine::math::zero);
    }
}

void BombController::OnCollisionEnter(const engine::Collision&) {
    // Explode returns the bomb to the pool, so a later contact finds it inactive. The check sits
    // here and therefore covers overrides of Explode too.
    if (gameObject()->activeInHierarchy()) Explode(transform()->position());
}

void BombController::Explode(const engine::Vector3& at) {
    const float F = damage, R = radius;
    const auto found = CityBlast::Begin(*gameObject(), prefab_explosion.Get(), at, R);
    CityBlast::Apply(found, at,
                     {.building =
                          [&](GroupFractionController& b, float d) {
                              b.percentFiring = 8;
                              // With the defaults, a piece 3 units away gets 300 - 30 * 3 / 6 =
                              // 285, and one at the edge 270.
                              b.ExplosionDamage(F - 30.0f * d / R, R, at);
                          },
                      .debris =
                          [&](engine::Rigidbody& piece, engine::GameObject& obj) {
                              piece.AddExplosionForce(F, at, R, 0.5f, engine::ForceMode::Force);
                              CityBlast::MaybeSetOnFire(obj, 5);
                          },
                      .car =
                          [&](BaseCarController& car, engine::Rigidbody* body) {
                              car.Explosion();
                              if (body) body->AddExplosionForce(F, at, R, 0.5f, engine::ForceMode::Force);
                          }});
}

}  // namespace Urbivex
