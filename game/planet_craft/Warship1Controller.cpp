/*
 * Steers a gunship through repeated passes by moving a marker for it to chase. StartMove creates
 * the marker and starts both the first pass and the firing loop. Each finished path tween calls
 * EndOfRun, which either plans another pass or sends the marker away. Flying and firing meet only
 * in the ship's transform, and OnDisable ends both.
 */
#include "game/planet_craft/Warship1Controller.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"
#include "game/planet_strikes/MissileFollow.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"

namespace Orbivex {

using engine::Vector3;
using engine::math::SafeNormalize;

// Without a "firepoints" descendant the muzzle list stays empty and the ship flies its runs
// without shooting.
void Warship1Controller::Awake() {
    movingController = GetComponent<MissileFollow>();
    trFirePoints.clear();
    if (engine::Transform* points = TransformUltil::FindTransformRecursive(transform(), "firepoints"))
        trFirePoints = points->children();
}

void Warship1Controller::OnDisable() {
    BaseWeaponController::OnDisable();
    StopAllRoutines();
    // Destroying the marker also ends the tweens that move it.
    if (engine::GameObject* marker = trTargetTemp.Get()) world()->Destroy(marker);
    trTargetTemp = nullptr;
    if (movingController) movingController->target = nullptr;
}

void Warship1Controller::StartMove(Vector3 targetpos) {
    // Counts the runs after the first, which StartMove launches itself: with 2, EndOfRun launches
    // two more and its third call sends the ship away.
    countAttack = engine::Random::Range(2, 4);
    if (!trTargetTemp.Get()) {
        engine::GameObject* marker = world()->CreateGameObject("targetMove");
        const Vector3 pos = transform()->position();
        marker->transform().SetPosition(pos + SafeNormalize(targetpos - pos) * 2.0f);
        trTargetTemp = marker;
    }
    if (movingController) movingController->target = trTargetTemp;
    StartMovingTarget(SafeNormalize(targetpos) * 10.0f);
    StartRoutine(ieAttack());
}

void Warship1Controller::StartMovingTarget(Vector3 _targetPos) {
    engine::GameObject* marker = trTargetTemp.Get();
    if (!marker) return;
    aimPoint = _targetPos;
    const Vector3 ship = transform()->position();
    const Vector3 p1 = SafeNormalize(_targetPos) * engine::Random::Range(11.0f, 12.0f);
    // The approach point is halfway to p1, then pulled a tenth of the way to the centre. A ship at
    // (20, 0, 0) with p1 at (0, 11, 0) gives (10, 5.5, 0), then (9, 4.95, 0), so the path dips
    // inward.
    const Vector3 p0 = glm::mix(glm::mix(ship, p1, 0.5f), Vector3(0.0f), 0.1f);
    const Vector3 d = SafeNormalize(p1 - p0);
    const Vector3 p2 = SafeNormalize(p1 + d * (glm::distance(ship, _targetPos) / 3.0f)) * engine::Random::Range(14.0f, 16.0f);
    const float speed = movingController ? movingController->speed : 5.0f;
    auto& tweens = world()->Service<engine::TweenManager>();
    // Drops whatever tween still holds the marker, so two never pull it at once.
    tweens.Kill(&marker->transform());
    tweens.Path(marker->transform(), {p0, p1, p2}, speed, engine::PathType::CatmullRom, 10)
        .SetSpeedBased()
        .SetEase(engine::Ease::Linear)
        .OnComplete([this] { EndOfRun(); });
}

void Warship1Controller::EndOfRun() {
    engine::GameObject* marker = trTargetTemp.Get();
    if (!marker) return;
    const Vector3 shipDir = SafeNormalize(transform()->position());
    if (countAttack <= 0) {
        const Vector3 s = engine::Random::insideUnitSphere();
        const Vector3 away = SafeNormalize(shipDir * 12.0f + s * 9.0f) * 50.0f;
        const float speed = movingController ? movingController->speed : 5.0f;
        // The ship goes back to the pool when the marker arrives, even if the ship still trails
        // behind it.
        world()->Service<engine::TweenManager>()
            .Move(marker->transform(), away, speed)
            .SetSpeedBased()
            .SetEase(engine::Ease::Linear)
            .OnComplete([this] { SimplePool::Despawn(gameObject()); });
        return;
    }
    const Vector3 ship = transform()->position();
    Vector3 next;
    // Redraws points that would make too short a run: from 14 units out, the spot straight below
    // is only 4 away and is refused.
    do {
        next = SafeNormalize(shipDir * 12.0f + engine::Random::insideUnitSphere() * 11.0f) * 10.0f;
    } while (glm::distance(ship, next) < 8.0f);
    StartMovingTarget(next);
    countAttack -= 1;
}

engine::Routine Warship1Controller::ieAttack() {
    for (;;) {
        if (engine::Physics::Raycast(transform()->position(), transform()->forward(), rangeAttack,
                                     LayermaskMgr::maskCorePlanet())) {
            for (engine::Transform* muzzle : trFirePoints)
                SimplePool::Spawn(bulletPrefab.Get(), muzzle->position(), muzzle->rotation());
            co_await engine::WaitForSeconds{fireRate};
        }
        // Reached on every pass; without this wait a missed ray would spin the loop forever inside
        // one frame.
        co_await engine::NextFrame{};
    }
}

}  // namespace Orbivex
