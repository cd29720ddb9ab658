// What a city explosion reaches and how each kind of thing it reaches is treated. Every city
// strike that blows up (meteor, rocket, bomb, nuclear bomb) and the thunder strike search a
// sphere on the debris layers and sort what they find into whole buildings, loose pieces and
// cars; this file holds that search and sort once, and each strike brings its own rules:
//
//   const auto found = Urbivex::CityBlast::Find(E, R);      // search first, then despawn
//   Urbivex::CityBlast::Apply(found, E, {
//       .building = [&](GroupFractionController& b, float d) { b.ExplosionDamage(F, R, E); },
//       .debris   = [&](engine::Rigidbody& piece, engine::GameObject& obj) { ... },
//       .car      = [&](BaseCarController& car, engine::Rigidbody* body) { ... } });
//
// A building is a collider whose object has a GroupFractionController, a piece a collider
// tagged "debris" with a body, a car a collider tagged "car" whose parent carries the car.
// d is the distance from the centre to the collider's closest point. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

class BaseCarController;
class GroupFractionController;

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
class Template;
}  // namespace engine

namespace Urbivex {

class CityBlast {
public:
    CityBlast() = delete;

    struct Rules {
        std::function<void(GroupFractionController&, float d)> building;
        std::function<void(engine::Rigidbody& piece, engine::GameObject& obj)> debris;
        std::function<void(BaseCarController& car, engine::Rigidbody* body)> car;
    };

    // The colliders within radius of centre on the debris layers, held by reference so a
    // rule that destroys or gives back an object cannot leave the rest dangling.
    static std::vector<engine::Ref<engine::Collider>> Find(const engine::Vector3& centre, float radius);
    // The common start of every strike's explosion: its effect at centre, the search, then
    // the strike back to the pool (the caller goes on with what was found).
    static std::vector<engine::Ref<engine::Collider>> Begin(engine::GameObject& strike, const engine::Template* effect,
                                                            const engine::Vector3& centre, float radius);
    // Applies the first matching rule to each found collider, in the order found.
    static void Apply(const std::vector<engine::Ref<engine::Collider>>& found, const engine::Vector3& centre,
                      const Rules& rules);
    // Draws an integer in [0, 100) and sets the piece on fire when it is below percent.
    static void MaybeSetOnFire(engine::GameObject& obj, int percent);
};

}  // namespace Urbivex
