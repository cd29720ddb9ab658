// Laser ship 1: spawned high above the tapped point facing the planet centre, it sinks to a
// low orbit 12.8 to 14 units out on the same radial, then circles the planet on a random
// axis (0.07 degrees a frame, whatever the frame rate) for 35 to 54 seconds, burning a
// furrow in long beam periods with 5-second pauses, and goes back to the pool. It starts
// itself when enabled: the input loop only spawns it.
//
// Template: the beam (a LaserController, inactive, forward along the ship's nose) somewhere
// below the root, and a direct child "model".
#pragma once

#include "engine/core/Routine.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class Transform;
}

namespace Orbivex {

class LaserController;

class LaserShip1Controller : public BaseWeaponController {
public:
    LaserController* laserController = nullptr;
    engine::Transform* trModel = nullptr;

    static constexpr int reloadDamage = 5;           // damage every 6th frame of the beam
    static constexpr float degreesPerFrame = 0.07f;  // orbit step

    // The beam's damage counter: damage falls on the frame it is below 0.
    int countDamage = 0;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    engine::Routine ieActiveLaser(float timeActive);
    engine::Routine ieFlyToOrbit();

private:
    void ShowBeam(bool show);
    void BeamTick(float& remaining);
};

}  // namespace Orbivex
