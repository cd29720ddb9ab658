/*
 * Aims a strike once and sets its body moving; nothing here corrects the course later.
 */
#include "game/city_strikes/StraightFlight.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace Urbivex {

void FlyStraightAt(engine::Component& strike, const engine::Vector3& target, float speed) {
    engine::Transform* t = strike.transform();
    const engine::Vector3 dir = engine::math::SafeNormalize(target - t->position());
    // A zero direction keeps the present rotation. Near the vertical, as in a drop straight down,
    // up is almost parallel to the direction and can't fix the roll, so forward takes its place.
    if (dir != engine::math::zero)
        t->SetRotation(engine::math::LookRotation(dir, std::abs(dir.y) > 0.99f ? engine::math::forward : engine::math::up));
    if (auto* body = strike.GetComponent<engine::Rigidbody>()) {
        body->SetAngularVelocity(engine::math::zero);
        body->SetVelocity(t->forward() * speed);
    }
}

}  // namespace Urbivex
