/*
 * Runs an attack alongside a crossing flight: StartFly hands the movement to FlyAcrossCity, while
 * the iaAttack routine watches the distance to targetPos and fires once it is short enough. The
 * two share only the transform and the target, so the end of the flight does not wait for the
 * volleys.
 */
#include "game/city_attackers/HelicopterController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/city_attackers/CityCrossingFlight.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"

namespace Urbivex {

void HelicopterController::Awake() {
    animator_ = GetComponent<engine::Animator>();
    pointSpawnBullet.clear();
    // A name that is not found is skipped with a warning, so the other muzzles still fire.
    for (const std::string& name : pointSpawnBulletNames) {
        if (engine::Transform* t = TransformUltil::FindTransformRecursive(transform(), name))
            pointSpawnBullet.push_back(t);
        else
            engine::Log::WarnOnce("heli-muzzle:" + gameObject()->name + ":" + name,
                                  "HelicopterController on '{}': no muzzle '{}'", gameObject()->name, name);
    }
}

void HelicopterController::OnEnable() {
    BaseWeaponController::OnEnable();
    isAttacked = false;
}

void HelicopterController::OnDisable() {
    BaseWeaponController::OnDisable();
    StopCrossing(*this);
}

void HelicopterController::StartFly(engine::Vector3 _targetPos) {
    targetPos = _targetPos;
    volleysFired_ = 0;
    FlyAcrossCity(*this, targetPos, kHeight, speed);
    // Must come after FlyAcrossCity, which stops the aircraft's routines and would end this one
    // too.
    StartRoutine(iaAttack());
}

float HelicopterController::SecondsToFirstVolley(const engine::Vector3& target) const {
    return SecondsUntilWithin(target, kAttackRange, speed);
}

// At the default speed and rate the last volley leaves 29 * 0.12 = 3.48 s after the first, some 49
// units further on, so the fire reaches about 21 units past the target. For a target the line
// never comes close enough to, the first loop just waits until the flight ends.
engine::Routine HelicopterController::iaAttack() {
    while (HorizontalDistance(transform()->position(), targetPos) > kAttackRange) co_await engine::NextFrame{};
    for (int volley = 0; volley < kVolleys; ++volley) {
        for (engine::Transform* muzzle : pointSpawnBullet)
            SimplePool::Spawn(bulletPrefab.Get(), muzzle->position(), muzzle->rotation());
        if (animator_ && !pointSpawnBullet.empty()) animator_->Play("Shoot", 1);
        ++volleysFired_;
        co_await engine::WaitForSeconds{fireRate};
    }
}

}  // namespace Urbivex
