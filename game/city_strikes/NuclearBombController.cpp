/*
 * Replaces the ordinary bomb's blast and keeps its fall and contact handling. Explode is reached
 * from BombController::OnCollisionEnter, which has already checked that the bomb is active. After
 * the shared search and return to the pool, the rules run, and last the scene's ambient colour is
 * changed; nothing here puts it back.
 */
#include "game/city_strikes/NuclearBombController.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/city_strikes/CityBlast.h"
#include "game/shell/GameConfig.h"

namespace Urbivex {

void NuclearBombController::OnEnable() {
    BombController::OnEnable();
    StopMotion();
}

void NuclearBombController::Explode(const engine::Vector3& at) {
    const float F = damage, R = radius;
    // Fetched while the bomb is still in play, because it is needed after Begin has returned the
    // bomb to the pool.
    engine::World* w = world();
    const auto found = CityBlast::Begin(*gameObject(), prefab_explosion.Get(), at, R);
    CityBlast::Apply(found, at,
                     {.building =
                          [&](GroupFractionController& b, float) {
                              b.percentFiring = 6;
                              b.ForceBreak();
                              // The full damage applies at any distance within the radius, which
                              // is why the rule leaves its distance parameter unnamed.
                              b.ExplosionDamage(F, R, at);
                          },
                      .debris =
                          [&](engine::Rigidbody& piece, engine::GameObject& obj) {
                              // The force gets 2.5 times the radius, 15 for a radius of 6, but
                              // only pieces found within the radius itself reach this rule.
                              // Acceleration mode makes the throw independent of mass.
                              piece.AddExplosionForce(F, at, R * 2.5f, 2.0f, engine::ForceMode::Acceleration);
                              CityBlast::MaybeSetOnFire(obj, 5);
                          },
                      .car =
                          [&](BaseCarController& car, engine::Rigidbody* body) {
                              car.Explosion();
                              if (body) body->AddExplosionForce(F, at, R * 2.5f, 2.0f, engine::ForceMode::Acceleration);
                          }});
    w->sceneSettings.ambientColor = GameConfig::ColorFireEnvironment;
}

}  // namespace Urbivex
