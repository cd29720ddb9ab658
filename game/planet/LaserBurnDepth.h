// How deep the player's held laser may burn along its beam. Fresh ground takes the beam's
// whole bite at once, so a beam swept across the planet ploughs its furrow; where the beam
// stays, the burn deepens at a steady pace a player can watch instead of boring through
// the planet in a few frames. A spot is where the beam's line has been lately: the beam may
// wander a little within it (a finger is never quite still) and still deepens the same hole.
//
//   LaserBurnDepth burn;                                    // owned by PlanetMgr
//   Vector3 c = burn.Limit(beamOrigin, beamDir, hit, 1.1f, dt, now);   // where to carve this frame
//   burn.Clear();                                           // a reset or a new planet
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Math.h"

class LaserBurnDepth {
public:
    // The centre of this frame's carve of radius `bite` near `at`, for a beam from `origin`
    // along the unit vector `dir`: `at` itself on fresh ground or while the spot's reach
    // allows, else moved back toward the origin so the carve ends at the reach. `dt` is the
    // frame's game time, `now` the game time.
    engine::Vector3 Limit(const engine::Vector3& origin, const engine::Vector3& dir, const engine::Vector3& at,
                          float bite, float dt, double now);
    void Clear() { spots_.clear(); }

    float pace = 1.5f;        // world units a held burn deepens per second
    float spotRadius = 1.1f;  // how far from a spot's line the beam may wander and stay on it
    float memory = 1.0f;      // seconds a spot is remembered once the beam has left it

private:
    struct Spot {
        engine::Vector3 origin{0.0f}, dir{0.0f, 0.0f, 1.0f};
        float reach = 0;  // distance along the beam a carve may reach
        double lastTime = 0;
    };
    // The spot whose line passes nearest `at`, within spotRadius; null for fresh ground.
    Spot* Find(const engine::Vector3& at);
    std::vector<Spot> spots_;
};
