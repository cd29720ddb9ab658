// Physics layer names and the masks the strikes and input loops cast against. The masks
// are built on first use from the project's layer table (Settings/layers.json), so a
// renumbered layer needs no code change; a name the table lacks adds no bit.
//
//   physics.Raycast(origin, dir, 100, LayermaskMgr::maskDebris());
#pragma once

#include "engine/core/Layers.h"

class LayermaskMgr {
public:
    LayermaskMgr() = delete;

    static constexpr const char* Layer_CorePlanet = "core planet";
    static constexpr const char* Layer_SurfacePlanet = "surface planet";
    static constexpr const char* Layer_Weapon = "weapon";
    static constexpr const char* Layer_Asteroid = "asteroid";
    static constexpr const char* Layer_Bullet = "bullet";
    static constexpr const char* Layer_Shield = "shield";
    static constexpr const char* Layer_Debris = "debris";
    static constexpr const char* Layer_Ground = "ground";
    static constexpr const char* Layer_Car = "car";
    static constexpr const char* Layer_Road = "road";

    static engine::LayerMask maskCorePlanet();
    static engine::LayerMask maskSurfacePlanet();
    static engine::LayerMask maskCoreShieldMix();
    // Debris, cars and roads: a city ray lands on any of them.
    static engine::LayerMask maskDebris();
    static engine::LayerMask maskDebrisAndGround();
};
