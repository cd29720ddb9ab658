// The planet-destroyer ship: flies to 14 units above the tapped point, turns to face the
// planet centre, opens, charges with its gun spinning, and fires one 3-second beam that
// carves the planet, sets off a shockwave where it first strikes and, on its first contact
// with the planet, starts the planet's heating, which blows the planet up at its end.
// Then it spins the gun down, closes and leaves.
//
//   ship->GetComponent<Orbivex::LaserShipDestroyPlanetController>()->FlyToTarget(hit);
//
// As with laser ship 2 the shot is a ChargedShot: it fires only for the flight that charged
// it, while the ship is still out.
//
// Template: an Animator with the states "default", "open" and "close" on the first child,
// the gun "contain" and the charge effect "EffectConvergent" below the root, and the beam
// (a LaserController, inactive).
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "game/planet_craft/ChargedShot.h"
#include "game/planet_strikes/BaseWeaponController.h"

namespace engine {
class Animator;
class GameObject;
class Transform;
}  // namespace engine

namespace Orbivex {

class LaserController;

class LaserShipDestroyPlanetController : public BaseWeaponController {
public:
    float radiusHole = 1.6f;
    float radiusSurface = 2.0f;
    float radiusWave = 4.0f;
    float timeConvergent = 2.5f;
    float speed = 7.0f;
    LaserController* laserController = nullptr;
    engine::Transform* trLaserGun = nullptr;
    engine::GameObject* effectPreAttack = nullptr;
    float rotateSpeed = 180.0f;
    engine::Animator* m_animator = nullptr;
    bool isHeatingPlanet = false;
    engine::Vector3 targetRotate{0, 0, 360};

    static constexpr int reloadDamage = 8;  // damage every 9th frame of the beam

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
    void PlayState(const char* state);
    void BeamTick(float& remaining);
    ChargedShot shot_;
};

}  // namespace Orbivex
