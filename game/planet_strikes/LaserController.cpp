/*
 * Aims the beam by moving point 1 of each line, and flickers it by scaling the line widths. Both
 * rest on FindParts, which runs once, from Awake or from the first SetLaserToPos, and records the
 * template widths in the order of linesRender.
 */
#include "game/planet_strikes/LaserController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/fx/LineRenderer.h"

namespace Orbivex {

// Only the settings are copied; the part pointers and partsFound_ keep their defaults, so the copy
// searches its own tree.
LaserController::LaserController(const LaserController& other)
    : engine::Component(other), isLookTotarget(other.isLookTotarget), flicker(other.flicker) {}

void LaserController::Awake() { FindParts(); }

void LaserController::FindParts() {
    if (partsFound_) return;
    partsFound_ = true;
    if (linesRender.empty()) linesRender = gameObject()->GetComponentsInChildren<engine::LineRenderer>(true);
    if (!endLaser)
        if (engine::Transform* end = transform()->Find("endLaser")) endLaser = end->gameObject();
    baseWidths_.clear();
    for (auto* line : linesRender) {
        baseWidths_.push_back({line->startWidth, line->endWidth});
        // SetLaserToPos writes point 1, so each line needs two points.
        if (line->positionCount() < 2) line->SetPositionCount(2);
    }
}

void LaserController::SetLaserToPos(engine::Vector3 targetPos, float addition_z_pos) {
    FindParts();
    engine::Transform* self = transform();
    if (isLookTotarget) {
        const engine::Vector3 dir = targetPos - self->position();
        // A target at the beam's own origin gives no direction, so the old facing stays.
        if (glm::dot(dir, dir) > 1e-12f) self->SetForward(dir);
    }
    // Measured after the turn, since turning changes the local depth. Without the turn a target at
    // local (3, 0, 10) still ends the beam at (0, 0, 10).
    const float z = self->InverseTransformPoint(targetPos).z;
    const engine::Vector3 end(0, 0, z + addition_z_pos);
    for (auto* line : linesRender)
        if (line) line->SetPosition(1, end);
    if (endLaser) endLaser->transform().SetLocalPosition(end);
}

void LaserController::Update() {
    if (flicker <= 0) return;
    for (size_t i = 0; i < linesRender.size() && i < baseWidths_.size(); ++i) {
        flickerState_ ^= flickerState_ << 13;
        flickerState_ ^= flickerState_ >> 17;
        flickerState_ ^= flickerState_ << 5;
        const float r = (flickerState_ >> 8) * (1.0f / 16777216.0f);  // [0, 1)
        // With flicker 0.35 the factor runs from 0.65 to 1.35. It scales the recorded widths, not
        // the current ones, so the changes don't add up.
        const float k = 1.0f + flicker * (2.0f * r - 1.0f);
        linesRender[i]->startWidth = baseWidths_[i].start * k;
        linesRender[i]->endWidth = baseWidths_[i].end * k;
    }
}

}  // namespace Orbivex
