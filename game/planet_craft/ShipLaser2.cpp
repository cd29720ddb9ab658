/*
 * Carries one laser ship through a chain of callbacks: the approach ends in StartAttack, which
 * schedules Shot through shot_, and Shot starts the ieActiveLaser routine. That routine casts the
 * beam anew each frame, sends damage to a shield or the planet, then eases the hull to rest and
 * flies the ship out to be despawned. OnEnable and OnDisable bracket each flight, because the same
 * object is reused from the pool.
 */
#include "game/planet_craft/ShipLaser2.h"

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
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"

namespace Orbivex {

namespace {
const engine::Vector3 kWholeTurn(0, 0, 360);
}

void ShipLaser2::Awake() {
    laserController = gameObject()->GetComponentInChildren<LaserController>(true);
    trModel = TransformUltil::FindTransformRecursive(transform(), "model");
    engine::Transform* effect = TransformUltil::FindTransformRecursive(transform(), "EffectConvergent");
    effectPreAttack = effect ? effect->gameObject() : nullptr;
}

void ShipLaser2::OnEnable() {
    BaseWeaponController::OnEnable();
    shot_.NewFlight();
    // A flight can be cut short while the glow or the beam is showing, so both are switched off
    // again before the next one.
    if (laserController) laserController->gameObject()->SetActive(false);
    if (effectPreAttack) effectPreAttack->SetActive(false);
}

void ShipLaser2::OnDisable() {
    BaseWeaponController::OnDisable();
    // The departure tween ends in a callback that captures this ship; killing it here keeps it
    // from despawning a ship that has already gone back.
    if (auto* tweens = world()->FindService<engine::TweenManager>()) {
        if (trModel) tweens->Kill(trModel);
        tweens->Kill(transform());
    }
    shot_.Cancel();
}

void ShipLaser2::FlyToTarget(engine::Vector3 targetpos) {
    FlyAboveAndFaceCentre(*this, targetpos, 13.0f, speed, 1.5f, [this] { StartAttack(); });
}

void ShipLaser2::StartAttack() {
    GameMgr* root = GameMgr::instance.Get();
    if (root && root->audioMgr) root->audioMgr->PlaySound(AudioConfig::Sound_Laser_Charge, true);
    if (effectPreAttack) effectPreAttack->SetActive(true);
    if (trModel) StartChargeSpin(*trModel, kWholeTurn, rotateSpeed, engine::RotateMode::FastBeyond360);
    shot_.Schedule(*this, timeConvergent, [this] { Shot(); });
}

void ShipLaser2::Shot() {
    if (effectPreAttack) effectPreAttack->SetActive(false);
    StartRoutine(ieActiveLaser(2.0f));
}

engine::Routine ShipLaser2::ieActiveLaser(float timeActive) {
    GameMgr* root = GameMgr::instance.Get();
    if (root && root->audioMgr) root->audioMgr->PlaySound(AudioConfig::Sound_Laser_Beam, true);
    if (laserController) laserController->gameObject()->SetActive(true);
    isFirstHit = true;
    float remaining = timeActive;
    countDamage = 0;
    for (;;) {
        if (auto hit = CastShipBeam(*transform())) {
            // The flag drops on the first hit, not the first frame, so a beam that starts on a
            // miss still gets its one shockwave.
            if (isFirstHit) {
                isFirstHit = false;
                SpawnBeamShockwave(shockwaveEffect.Get(), *hit);
            }
            if (laserController) laserController->SetLaserToPos(hit->point, 0);
            // The counter starts at 0 and drops by one per frame, so damage first falls on the
            // second frame. It is then set to 9 and reads 8 on the next frame, passing below 0 ten
            // frames after the last damage. It also falls during misses, so a beam that finds its
            // target late can do damage at once.
            if (countDamage < 0) {
                if (StruckShield(*hit)) {
                    DamageShield(*hit, GameConfig::Damage_LaserShip2);
                } else if (PlanetMgr* planet = PlanetMgr::instance.Get()) {
                    planet->ForceDestroyAtPos(hit->point, radiusHole, 1, engine::VoxelEditMode::Set,
                                              PaintType::PaintSphere, radiusSurface, 1.0f);
                }
                countDamage = reloadDamage;
            }
        }
        remaining -= world()->time.deltaTime;
        countDamage -= 1;
        if (remaining <= 0) break;
        co_await engine::NextFrame{};
    }
    if (laserController) laserController->gameObject()->SetActive(false);
    auto& tweens = world()->Service<engine::TweenManager>();
    if (trModel) {
        // Shot leaves the charge spin alone, so it is ended here before the slowing turn takes
        // over the same transform.
        tweens.Kill(trModel);
        SpinTurn(*trModel, kWholeTurn, rotateSpeed, engine::RotateMode::FastBeyond360).SetEase(engine::Ease::OutSine);
    }
    co_await engine::WaitForSeconds{2.0f};
    tweens.Kill(transform());
    // The way out follows the line from the world origin through the ship: from (0, 13, 0) it goes
    // to (0, 50, 0) in five seconds.
    tweens.Move(*transform(), engine::math::SafeNormalize(transform()->position()) * 50.0f, 5.0f)
        .SetEase(engine::Ease::InSine)
        .OnComplete([this] { SimplePool::Despawn(gameObject()); });
}

}  // namespace Orbivex
