/*
 * Chains tweens for a ship's approach and for a spinning part. The end of one tween starts the
 * next, so killing the target's tweens on the way breaks the chain and `arrived` is not called.
 */
#include "game/planet_craft/CraftFlight.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/planet_craft/CraftBeam.h"

namespace Orbivex {

void FlyAboveAndFaceCentre(engine::Component& ship, const engine::Vector3& targetpos, float height, float speed,
                           float turnSeconds, std::function<void()> arrived) {
    engine::Transform* t = ship.transform();
    auto& tweens = ship.world()->Service<engine::TweenManager>();
    tweens.Kill(t);
    const engine::Vector3 dir = engine::math::SafeNormalize(targetpos - t->position());
    // A ship already at the target gives a zero direction, which has no heading, so it keeps the
    // one it has.
    if (dir != engine::Vector3(0.0f)) t->SetForward(dir);
    // `height` is a distance from the origin, the planet's centre: a tap at (0, 10, 0) with height
    // 14 ends the flight at (0, 14, 0).
    tweens.Move(*t, engine::math::SafeNormalize(targetpos) * height, speed)
        .SetSpeedBased()
        .SetEase(engine::Ease::OutSine)
        .OnComplete([t, &tweens, turnSeconds, arrived = std::move(arrived)] {
            tweens.RotateQuaternion(*t, engine::math::LookRotation(-t->position()), turnSeconds)
                .SetEase(engine::Ease::InSine)
                .OnComplete(arrived);
        });
}

void StartChargeSpin(engine::Transform& t, const engine::Vector3& turn, float degreesPerSecond, engine::RotateMode mode) {
    t.SetLocalRotation(engine::math::identity);
    t.gameObject()->world()->Service<engine::TweenManager>().Kill(&t);
    SpinTurn(t, turn, degreesPerSecond, mode)
        .SetEase(engine::Ease::InSine)
        .OnComplete([&t, turn, degreesPerSecond, mode] {
            // The first turn ends where it began, so a loop of whole turns can restart without a
            // visible jump.
            SpinTurn(t, turn, degreesPerSecond, mode).SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Restart);
        });
}

}  // namespace Orbivex
