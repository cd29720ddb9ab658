/*
 * Takes a ship through one attack in which the end of a stage starts the next: FlyToTarget,
 * StartAttack on arrival, Shot after the charge, then ieActiveLaser, which fires, winds down and
 * returns the ship to the pool. FlyToTarget must follow OnEnable, which numbers the flight that
 * the shot is checked against. The flags isFirstHit and isHeatingPlanet keep one-time events from
 * repeating between beam frames. OnDisable kills the tweens and the pending shot, so an
 * interrupted attack does not go on to its next stage from there.
 */
#include "game/planet_craft/LaserShipDestroyPlanetController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/CraftBeam.h"
#include "game/planet_craft/CraftFlight.h"
#include "game/planet_strikes/LaserController.h"
#include "game/shell/AudioConfig.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"

namespace Orbivex {

void LaserShipDestroyPlanetController::Awake() {
    laserController = gameObject()->GetComponentInChildren<LaserController>(true);
    trLaserGun = TransformUltil::FindTransformRecursive(transform(), "contain");
    engine::Transform* effect = TransformUltil::FindTransformRecursive(transform(), "EffectConvergent");
    effectPreAttack = effect ? effect->gameObject() : nullptr;
    const auto& children = transform()->children();
    m_animator = children.empty() ? nullptr : children.front()->gameObject()->GetComponent<engine::Animator>();
}

void LaserShipDestroyPlanetController::OnEnable() {
    BaseWeaponController::OnEnable();
    shot_.NewFlight();
    // Cleared per flight, or a reused ship would not start the heating again.
    isHeatingPlanet = false;
    if (laserController) laserController->gameObject()->SetActive(false);
    if (effectPreAttack) effectPreAttack->SetActive(false);
}

void LaserShipDestroyPlanetController::OnDisable() {
    BaseWeaponController::OnDisable();
    if (auto* tweens = world()->FindService<engine::TweenManager>()) {
        // The gun and the ship are separate tween targets: killing the ship's tweens alone would
        // leave the gun's endless spin running.
        if (trLaserGun) tweens->Kill(trLaserGun);
        tweens->Kill(transform());
    }
    shot_.Cancel();
}

void LaserShipDestroyPlanetController::PlayState(const char* state) {
    if (m_animator) m_animator->Play(state, 0, 0);
}

void LaserShipDestroyPlanetController::FlyToTarget(engine::Vector3 targetpos) {
    // An earlier flight cut short can leave the gun part-way through a turn.
    if (trLaserGun) trLaserGun->SetLocalEulerAngles(engine::Vector3(0.0f));
    PlayState("default");
    FlyAboveAndFaceCentre(*this, targetpos, 14.0f, speed, 1.5f, [this] { StartAttack(); });
}

void LaserShipDestroyPlanetController::StartAttack() {
    GameMgr* root = GameMgr::instance.Get();
    if (root && root->audioMgr) root->audioMgr->PlaySound(AudioConfig::Sound_Laser_Charge, true);
    PlayState("open");
    if (effectPreAttack) effectPreAttack->SetActive(true);
    // Turned about the gun's own axes: its z axis is the beam's, whichever way the ship faces.
    if (trLaserGun) StartChargeSpin(*trLaserGun, targetRotate, rotateSpeed, engine::RotateMode::LocalAxisAdd);
    // With the default values the speeding-up turn takes 360 / 180 = 2 seconds, so the gun has
    // spun steadily for half a second when the shot comes at 2.5.
    shot_.Schedule(*this, timeConvergent, [this] { Shot(); });
}

void LaserShipDestroyPlanetController::Shot() {
    if (effectPreAttack) effectPreAttack->SetActive(false);
    StartRoutine(ieActiveLaser(3.0f));
}

void LaserShipDestroyPlanetController::BeamTick(float& remaining) {
    if (auto hit = CastShipBeam(*transform())) {
        const bool onShield = StruckShield(*hit);
        if (isFirstHit) {
            isFirstHit = false;
            if (GameMgr* root = GameMgr::instance.Get(); root && root->prefabMgr)
                SpawnBeamShockwave(root->prefabMgr->GetPrefab(PrefabName::EffectLaserDestroyShockWave), *hit);
        }
        if (laserController) laserController->SetLaserToPos(hit->point, 0);
        if (countDamage < 0) {
            if (onShield) {
                DamageShield(*hit, GameConfig::Damage_SuperLaserDestroy);
            } else if (PlanetMgr* planet = PlanetMgr::instance.Get()) {
                // A shield in the way delays the heating: it begins at the first damage tick that
                // reaches the planet, and the flag stops later ticks from starting it again.
                if (!isHeatingPlanet) {
                    isHeatingPlanet = true;
                    planet->HeatingPlanet();
                }
                planet->ForceDestroyAtPos(hit->point, radiusHole, 1, engine::VoxelEditMode::Set, PaintType::PaintSphere,
                                          radiusSurface, 1.0f);
            }
            // Set to 8 and lowered to 7 in the same tick, the counter needs eight more ticks to
            // fall below 0: damage comes on ticks 2, 11, 20 of an unbroken hit.
            countDamage = reloadDamage;
        }
    } else if (laserController) {
        // With nothing struck, the beam ends 35 units from the origin along the nose. The ship
        // hovers 14 out facing the origin, so that point lies 49 units ahead on its own line of
        // fire.
        laserController->SetLaserToPos(transform()->forward() * 35.0f, 0);
    }
    remaining -= world()->time.deltaTime;
    countDamage -= 1;
}

engine::Routine LaserShipDestroyPlanetController::ieActiveLaser(float timeActive) {
    GameMgr* root = GameMgr::instance.Get();
    if (root && root->audioMgr) root->audioMgr->PlaySound(AudioConfig::Sound_Laser_Beam, true);
    if (laserController) laserController->gameObject()->SetActive(true);
    isFirstHit = true;
    float remaining = timeActive;
    countDamage = 0;
    for (;;) {
        BeamTick(remaining);
        if (remaining <= 0) break;
        co_await engine::NextFrame{};
    }
    if (laserController) laserController->gameObject()->SetActive(false);
    auto& tweens = world()->Service<engine::TweenManager>();
    if (trLaserGun) {
        // The charge spin loops forever and must go before the last turn, which would otherwise
        // compete with it for the gun's rotation.
        tweens.Kill(trLaserGun);
        SpinTurn(*trLaserGun, targetRotate, rotateSpeed, engine::RotateMode::LocalAxisAdd).SetEase(engine::Ease::OutSine);
    }
    // Covers the gun's last turn at the defaults, 360 degrees at 180 a second.
    co_await engine::WaitForSeconds{2.0f};
    PlayState("close");
    tweens.Kill(transform());
    // Not speed-based, unlike the approach: 5 is the duration in seconds, for the 36 units from 14
    // out to 50.
    tweens.Move(*transform(), engine::math::SafeNormalize(transform()->position()) * 50.0f, 5.0f)
        .SetEase(engine::Ease::InSine)
        .OnComplete([this] { SimplePool::Despawn(gameObject()); });
}

}  // namespace Orbivex
