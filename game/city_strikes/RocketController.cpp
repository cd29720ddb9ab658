/*
 * Launches the rocket through FlyStraightAt and explodes it on contact. StartFly must follow each
 * spawn: enabling sets no velocity, and the direction is worked out from the rocket's position at
 * that moment. Explode returns the rocket to the pool before the rules run, and the disabling that
 * follows clears the trail.
 */
#include "game/city_strikes/RocketController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/city_strikes/CityBlast.h"
#include "game/city_strikes/StraightFlight.h"

namespace Urbivex {

void RocketController::StartFly(engine::Vector3 _targetpos) { FlyStraightAt(*this, _targetpos, speed); }

void RocketController::OnDisable() {
    BaseWeaponController::OnDisable();
    // The argument includes inactive objects in the search, since the rocket is being disabled
    // when this runs.
    if (auto* trail = gameObject()->GetComponentInChildren<engine::TrailRenderer>(true)) trail->Clear();
}

void RocketController::OnCollisionEnter(const engine::Collision&) { Explode(transform()->position()); }

void RocketController::Explode(const engine::Vector3& at) {
    // The rocket is inactive once Begin has despawned it, so a second contact ends here.
    if (!gameObject()->activeInHierarchy()) return;
    const float F = damage, R = radius;
    const auto found = CityBlast::Begin(*gameObject(), prefab_explosion.Get(), at, R);
    CityBlast::Apply(found, at,
                     {.building =
                          [&](GroupFractionController& b, float d) {
                              b.percentFiring = 5;
                              // With the defaults, a piece 2.5 units away gets 320 - 30 * 2.5 / 5
                              // = 305, and one at the edge 290.
                              b.ExplosionDamage(F - 30.0f * d / R, R, at);
                          },
                      .debris =
                          [&](engine::Rigidbody& piece, engine::GameObject& obj) {
                              CityBlast::MaybeSetOnFire(obj, 5);
                              piece.AddExplosionForce(F, at, R, 0.5f, engine::ForceMode::Force);
                          },
                      .car =
                          [&](BaseCarController& car, engine::Rigidbody* body) {
                              car.Explosion();
                              if (body) body->AddExplosionForce(F, at, R, 0.5f, engine::ForceMode::Force);
                          }});
}

}  // namespace Urbivex
