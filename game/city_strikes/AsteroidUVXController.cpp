/*
 * Sends the meteor off through FlyStraightAt and turns its first contact into a blast. Explode
 * hands the meteor back to the pool through CityBlast::Begin before CityBlast::Apply runs the
 * three rules, which work from local copies of damage and radius.
 */
#include "game/city_strikes/AsteroidUVXController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/city_strikes/CityBlast.h"
#include "game/city_strikes/StraightFlight.h"

namespace Urbivex {

void AsteroidUVXController::StartFly(engine::Vector3 _targetpos) { FlyStraightAt(*this, _targetpos, speed); }

void AsteroidUVXController::OnCollisionEnter(const engine::Collision&) { Explode(transform()->position()); }

void AsteroidUVXController::Explode(const engine::Vector3& at) {
    // Begin despawns the meteor, so a further contact reported afterwards finds it inactive and
    // doesn't set off a second blast.
    if (!gameObject()->activeInHierarchy()) return;
    const float F = damage, R = radius;
    const auto found = CityBlast::Begin(*gameObject(), prefab_explosion.Get(), at, R);
    CityBlast::Apply(found, at,
                     {.building =
                          [&](GroupFractionController& b, float d) {
                              // Compares the building piece's origin, not its closest point: with
                              // the impact at y = 2, an origin at y = 7 is already out of reach.
                              if (b.transform()->position().y - at.y >= kReachAbove) return;
                              // With a radius of 6, pieces closer than 4 are broken, and they
                              // still go through the damage call below.
                              if (d < R * 2.0f / 3.0f) {
                                  b.percentFiring = 5;
                                  b.ForceBreak();
                              }
                              b.ExplosionDamage(F, R, at);
                          },
                      .debris = [&](engine::Rigidbody& piece,
                                    engine::GameObject&) { piece.AddExplosionForce(F, at, R * 0.5f, 0.5f, engine::ForceMode::Force); },
                      .car =
                          [&](BaseCarController& car, engine::Rigidbody* body) {
                              car.Explosion();
                              if (body) body->AddExplosionForce(F, at, R * 0.5f, 0.5f, engine::ForceMode::Force);
                          }});
}

}  // namespace Urbivex
