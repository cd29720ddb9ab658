// Laser ship 2: flies to 13 units above the tapped point, turns to face the planet centre,
// charges for timeConvergent seconds with its hull spinning and the charge glow on, then
// fires one 2-second beam (a shockwave where it first strikes), spins down and leaves.
//
//   ship->GetComponent<Orbivex::ShipLaser2>()->FlyToTarget(hit);
//
// The shot is a ChargedShot: it fires only for the flight that charged it, while the ship is
// still out.
//
// Template: the beam (a LaserController, inactive) below the root, the hull "model" and
// the charge effect "EffectConvergent" anywhere below it.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "game/planet_craft/ChargedShot.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Orbivex {

class LaserController;

class ShipLaser2 : public BaseWeaponController {
public:
    float radiusHole = 1.2f;
    float radiusSurface = 1.5f;
    float radiusWave = 3.0f;
    float timeConvergent = 2.0f;
    float speed = 8.0f;
    LaserController* laserController = nullptr;
    engine::Transform* trModel = nullptr;
    engine::GameObject* effectPreAttack = nullptr;
    engine::TemplateRef shockwaveEffect;
    float rotateSpeed = 180.0f;

    static constexpr int reloadDamage = 9;  // damage every 10th frame of the beam

    // The beam's damage counter and whether this shot has struck yet.
    int countDamage = 0;
    bool isFirstHit = true;

    void FlyToTarget(engine::Vector3 targetpos);
    void StartAttack();
    engine::Routine ieActiveLaser(float timeActive);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Shot();
    ChargedShot shot_;
};

}  // namespace Orbivex
