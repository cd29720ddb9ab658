/*
 * Steers by setting the body's velocities afresh each frame, so other changes to them don't last.
 */
#include "game/planet_strikes/MissileFollow.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace Orbivex {

void MissileFollow::Awake() { rb = GetComponent<engine::Rigidbody>(); }

void MissileFollow::Update() {
    engine::GameObject* chased = target.Get();
    if (!chased || !rb) return;
    targetDir = engine::math::SafeNormalize(chased->transform().position() - rb->position());
    currentDir = transform()->forward();
    crossProduct = glm::cross(targetDir, currentDir);
    // The minus sign turns the nose toward the target, not away: 30 degrees off at speed 5 gives
    // 2.5 radians per second.
    rb->SetAngularVelocity(-crossProduct * speed);
    rb->SetVelocity(currentDir * speed);
}

}  // namespace Orbivex
