/*
 * Flies a pooled bomber over the target and releases its bombs by distance, not by a timer.
 * StartFly puts the aircraft on its crossing tween and starts ieFallingBomb, which measures the
 * horizontal distance once a frame; OnDisable stops both, so a bomber that is switched off drops
 * nothing more.
 */
#include "game/city_attackers/BomberController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/city_attackers/CityCrossingFlight.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"

namespace Urbivex {

void BomberController::Awake() {
    animator_ = GetComponent<engine::Animator>();
    trFirepoint = TransformUltil::FindTransformRecursive(transform(), "firepoint");
}

void BomberController::OnDisable() {
    BaseWeaponController::OnDisable();
    StopCrossing(*this);
}

void BomberController::StartFly(engine::Vector3 _targetPos) {
    targetPos = _targetPos;
    bombsDropped_ = 0;
    FlyAcrossCity(*this, targetPos, kHeight, speed);
    // This has to follow FlyAcrossCity, which stops all routines of the aircraft and would end
    // this one too.
    StartRoutine(ieFallingBomb());
}

float BomberController::SecondsToFirstBomb(const engine::Vector3& target) const {
    return SecondsUntilWithin(target, kDropRange, speed);
}

engine::Routine BomberController::ieFallingBomb() {
    bool doorsOpen = false;
    for (;;) {
        const float d = HorizontalDistance(transform()->position(), targetPos);
        if (d <= kDropRange) break;
        // The doors start at 10 + 8 = 18 units; at speed 16 that is half a second before the first
        // bomb.
        if (!doorsOpen && d <= kDropRange + kDoorLead && animator_) doorsOpen = animator_->Play("OpenBay", 1);
        co_await engine::NextFrame{};
    }
    // Reached with closed doors when the flight was never seen between 18 and 10 units, or when
    // Play did not succeed.
    if (!doorsOpen && animator_) animator_->Play("OpenBay", 1, 1.0f);
    engine::Transform* bay = trFirepoint ? trFirepoint : transform();
    for (int i = 0; i < kBombs; ++i) {
        SimplePool::Spawn(bombPrefab.Get(), bay->position(), bay->rotation());
        ++bombsDropped_;
        co_await engine::WaitForSeconds{kBombInterval};
    }
    if (animator_) animator_->Play("CloseBay", 1);
}

}  // namespace Urbivex
