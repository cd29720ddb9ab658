/*
 * Runs a ship that needs no target: being enabled starts its descent, and the end of the descent
 * starts two routines side by side. ieFlyToOrbit moves the ship and gives it back when its
 * lifetime runs out, while ieActiveLaser switches the beam and calls BeamTick on the frames it is
 * on. They meet in the ship's pose, since the beam is cast from wherever the orbit has carried it.
 */
#include "game/planet_craft/LaserShip1Controller.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/CraftBeam.h"
#include "game/planet_strikes/LaserController.h"
#include "game/shell/GameConfig.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

void LaserShip1Controller::Awake() {
    laserController = gameObject()->GetComponentInChildren<LaserController>(true);
    trModel = transform()->Find("model");
}

void LaserShip1Controller::OnEnable() {
    BaseWeaponController::OnEnable();
    const float r = engine::Random::Range(12.8f, 14.0f);
    auto& tweens = world()->Service<engine::TweenManager>();
    tweens.Kill(transform());
    tweens.Move(*transform(), engine::math::SafeNormalize(transform()->position()) * r, 3.0f)
        .SetSpeedBased()
        .SetEase(engine::Ease::OutSine)
        .OnComplete([this] {
            StartRoutine(ieFlyToOrbit());
            // The integer range leaves out its upper end, so a beam period lasts 20 to 39 seconds.
            StartRoutine(ieActiveLaser(static_cast<float>(engine::Random::Range(20, 40))));
        });
}

void LaserShip1Controller::OnDisable() {
    BaseWeaponController::OnDisable();
    // A ship given back during its descent must not start orbiting from the pool.
    if (auto* tweens = world()->FindService<engine::TweenManager>()) tweens->Kill(transform());
    // OnEnable does not hide the beam, so a reused ship relies on this to descend with it off.
    ShowBeam(false);
}

void LaserShip1Controller::ShowBeam(bool show) {
    if (laserController) laserController->gameObject()->SetActive(show);
}

engine::Routine LaserShip1Controller::ieFlyToOrbit() {
    engine::Vector3 axis = engine::Random::insideUnitSphere();
    // A draw at the very centre has no direction to turn about.
    while (glm::length(axis) < 1e-3f) axis = engine::Random::insideUnitSphere();
    float lifetime = static_cast<float>(engine::Random::Range(35, 55));
    for (;;) {
        // The step is per frame but the lifetime is in seconds: 35 seconds at 60 frames a second
        // make 2100 steps, or 147 degrees.
        transform()->RotateAround(engine::Vector3(0.0f), axis, degreesPerFrame);
        lifetime -= world()->time.deltaTime;
        if (lifetime < 0) {
            SimplePool::Despawn(gameObject());
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

void LaserShip1Controller::BeamTick(float& remaining) {
    if (auto hit = CastShipBeam(*transform())) {
        if (laserController) laserController->SetLaserToPos(hit->point, 0);
        // From 0 the counter reaches -1 for the second tick, and damage falls. Set to 5 and
        // lowered to 4 in that tick, it is below 0 again on the eighth, six later. Without a hit
        // it keeps falling, so a beam that finds a target again damages at once.
        if (countDamage < 0) {
            if (StruckShield(*hit)) {
                DamageShield(*hit, GameConfig::Damage_LaserShip1);
            } else if (PlanetMgr* planet = PlanetMgr::instance.Get()) {
                planet->ForceDestroyAtPos(hit->point, 0.95f, 1, engine::VoxelEditMode::Set, PaintType::PaintShape, 1.0f,
                                          1.0f);
            }
            countDamage = reloadDamage;
        }
    }
    remaining -= world()->time.deltaTime;
    countDamage -= 1;
}

engine::Routine LaserShip1Controller::ieActiveLaser(float timeActive) {
    co_await engine::WaitForSeconds{engine::Random::Range(2.0f, 3.0f)};
    ShowBeam(true);
    float remaining = timeActive;
    countDamage = 0;
    for (;;) {
        BeamTick(remaining);
        // This loop has no exit of its own; the flight ends when ieFlyToOrbit despawns the ship.
        if (remaining <= 0) {
            ShowBeam(false);
            co_await engine::WaitForSeconds{5.0f};
            remaining = timeActive;
            ShowBeam(true);
        }
        co_await engine::NextFrame{};
    }
}

}  // namespace Orbivex
