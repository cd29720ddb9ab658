#include "game/city_attackers/CityCrossingFlight.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "game/city_strikes/BaseWeaponController.h"

namespace Urbivex {

using engine::Vector3;

Vector3 CrossingDirection(const Vector3& target) {
    const Vector3 u = engine::math::SafeNormalize(Vector3(target.x, 0, target.z));
    return u == engine::math::zero ? engine::math::forward : u;
}

void FlyAcrossCity(BaseWeaponController& aircraft, const Vector3& target, float height, float speed) {
    engine::Transform* tr = aircraft.transform();
    auto& tweens = aircraft.world()->Service<engine::TweenManager>();
    aircraft.StopAllRoutines();
    tweens.Kill(tr);
    tr->SetRotation(engine::math::identity);
    const Vector3 u = CrossingDirection(target);
    const Vector3 start = -u * kCrossingReach + Vector3(0, height, 0);
    const Vector3 end = u * kCrossingReach + Vector3(0, height, 0);
    tr->SetPosition(start);
    // A path starts from where the object stands, so the start is its first point already;
    // naming it again would give the spline a zero-length first span that it loops back over.
    tweens.Path(*tr, {end}, speed, engine::PathType::CatmullRom, 10)
        .SetEase(engine::Ease::Linear)
        .SetSpeedBased()
        .SetLookAt(0)
        .OnComplete([&aircraft] { aircraft.DespawnThis(); });
}

void StopCrossing(BaseWeaponController& aircraft) {
    aircraft.StopAllRoutines();
    if (engine::World* w = aircraft.world()) w->Service<engine::TweenManager>().Kill(aircraft.transform());
}

float HorizontalDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

float SecondsUntilWithin(const Vector3& target, float range, float speed) {
    // The target lies on the line, |T| (horizontally) from the axis; the aircraft starts
    // `reach` out on the other side and is within range from |T| - range on.
    const float along = std::hypot(target.x, target.z);
    if (along - range > kCrossingReach) return -1;
    return (kCrossingReach + along - range) / speed;
}

}  // namespace Urbivex
