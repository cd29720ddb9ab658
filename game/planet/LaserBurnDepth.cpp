/*
 * Caps how deep a held beam may carve in a frame. Limit first drops stale spots, then Find matches
 * the hit to a remembered beam line: a miss opens a spot and returns the hit unchanged, a match
 * raises that spot's reach and pulls the carve back to it.
 */
#include "game/planet/LaserBurnDepth.h"

#include <algorithm>

namespace {

// A long sweep leaves many spots behind; the oldest are forgotten first.
constexpr size_t kMaxSpots = 64;
// A stalled frame must not let the burn jump ahead.
constexpr float kMaxStep = 0.1f;

float DistanceToLine(const engine::Vector3& p, const engine::Vector3& origin, const engine::Vector3& dir) {
    const engine::Vector3 d = p - origin;
    // Taking away the part of d along dir leaves the perpendicular offset, which holds only while
    // dir has unit length.
    return glm::length(d - dir * glm::dot(d, dir));
}

}  // namespace

LaserBurnDepth::Spot* LaserBurnDepth::Find(const engine::Vector3& at) {
    Spot* best = nullptr;
    float bestDistance = spotRadius;
    for (Spot& s : spots_) {
        const float d = DistanceToLine(at, s.origin, s.dir);
        if (d <= bestDistance) best = &s, bestDistance = d;
    }
    return best;
}

engine::Vector3 LaserBurnDepth::Limit(const engine::Vector3& origin, const engine::Vector3& dir, const engine::Vector3& at,
                                      float bite, float dt, double now) {
    std::erase_if(spots_, [&](const Spot& s) { return now - s.lastTime > memory; });
    const float along = glm::dot(at - origin, dir);
    Spot* spot = Find(at);
    if (!spot) {
        if (spots_.size() >= kMaxSpots)
            spots_.erase(std::min_element(spots_.begin(), spots_.end(),
                                          [](const Spot& a, const Spot& b) { return a.lastTime < b.lastTime; }));
        spots_.push_back({origin, dir, along + bite, now});
        return at;
    }
    spot->reach += pace * std::clamp(dt, 0.0f, kMaxStep);
    spot->lastTime = now;
    // At the default pace, a spot opened at along 10 with bite 1.1 has reach 11.1; a hit at 11.1
    // after 0.02 s gives reach 11.13, over 1.07 and a centre at 10.03.
    const float over = along + bite - spot->reach;
    return over > 0 ? at - dir * over : at;
}
