/*
 * Runs two things side by side: a path tween that carries the dragon down, around the planet and
 * out again, and a timer routine that plays the attack state. StartMove sets up both, and its
 * order counts: the path must exist before the body can be turned to suit its first bend, and the
 * body is laid out before the rig takes over. The beam routines are started and stopped through
 * the Head and Stop methods, apart from the movement. OnDisable ends the routines and the path
 * together.
 */
#include "game/planet_craft/TwinDragonController.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/BoneChainRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/LaserController.h"
#include "game/shell/GameConfig.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"
#include "game/shell/TransformUltil.h"

namespace Orbivex {

using engine::Vector3;
namespace math = engine::math;

namespace {

// Height of the crawl above the planet's centre, and the spacing of its way points.
constexpr float kCrawlHeight = 11.5f;
constexpr float kLegStep = 1.8f;
constexpr float kSpeed = 3.0f;

// Keeps the direction from the world origin and sets the distance: (0, 0, 2) becomes (0, 0, 11.5).
Vector3 OnCrawlSphere(const Vector3& v) { return math::SafeNormalize(v) * kCrawlHeight; }

}  // namespace

void TwinDragonController::Awake() {
    engine::Transform* root = transform();
    trContainBody = TransformUltil::FindTransformRecursive(root, "Body");
    trContainHead = TransformUltil::FindTransformRecursive(root, "containHead");
    trBodys.clear();
    def_localPos_body.clear();
    if (trContainBody)
        for (engine::Transform* t : trContainBody->children()) {
            trBodys.push_back(t);
            def_localPos_body.push_back(t->localPosition());
        }
    // Gives null when the object or its LaserController is missing; the attack methods check for
    // that and then start nothing.
    auto beam = [root](const char* name) -> LaserController* {
        engine::Transform* t = TransformUltil::FindTransformRecursive(root, name);
        return t ? t->gameObject()->GetComponent<LaserController>() : nullptr;
    };
    laserHeadLeft = beam("LaserBeamLeft");
    laserHeadRight = beam("LaserBeamRight");
    m_animator = gameObject()->GetComponent<engine::Animator>();
    rig_ = gameObject()->GetComponentInChildren<engine::BoneChainRig>(true);
}

void TwinDragonController::OnDisable() {
    BaseWeaponController::OnDisable();
    // The attack timer and the beam routines loop forever, so they have to be stopped from
    // outside.
    StopAllRoutines();
    if (engine::World* w = world()) w->Service<engine::TweenManager>().Kill(transform());
}

void TwinDragonController::StartMove(Vector3 pointStart) {
    // Without this a second StartMove would leave two attack timers running.
    StopAllRoutines();
    if (rig_) rig_->SetEnabled(false);
    StartRoutine(ieFrequence());

    const Vector3 n = math::SafeNormalize(pointStart);
    auto& tweens = world()->Service<engine::TweenManager>();
    tweens.Kill(transform());
    BuildPath(n);
    // Starts on the same ray as the dive, five units beyond its first way point at 35.
    transform()->SetPosition(n * 40.0f);

    // Lie across the dive, belly towards the way the first leg turns.
    const Vector3 right = math::SafeNormalize(glm::cross(wayPoints[4] - wayPoints[3], wayPoints[3] - wayPoints[2]));
    // The cross product is the axis about which the path bends from the dive into the first leg;
    // the body's right side is laid along it.
    transform()->SetRotation(math::FromToRotation(math::right, right));
    // The rotation above fixes only the right axis, so up can come out on either side. More than
    // 90 degrees from the first leg means it came out on the far side, and the half turn reverses
    // it.
    if (math::Angle(wayPoints[4] - wayPoints[3], transform()->up()) > 90.0f) transform()->Rotate({0, 0, 180});

    LayOutBody();
    if (rig_) rig_->SetEnabled(true);

    tweens.Path(*transform(), wayPoints, kSpeed, engine::PathType::CatmullRom, 10)
        .SetEase(cuverMove)
        .SetSpeedBased()
        .SetLoops(1, engine::LoopType::Restart)
        .SetLookAt(0)
        .SetLookUpFollowsObject()  // belly to the planet all the way round
        .OnComplete([this] { SimplePool::Despawn(gameObject()); });
}

void TwinDragonController::BuildPath(const Vector3& n) {
    wayPoints.clear();
    // The dive, straight down towards the tapped spot.
    for (float h : {35.0f, 25.0f, 17.0f, kCrawlHeight}) wayPoints.push_back(n * h);

    const int count = engine::Random::Range(6, 9);
    for (int i = 0; i < count; ++i) {
        Vector3 v = OnCrawlSphere(engine::Random::insideUnitSphere());
        // Redrawn until it is at least 3 units from the foot of the dive. The first leg then has a
        // usable direction, which StartMove and the bend below both need, and at least one point
        // in between, as 3 / 1.8 rounds to 2 steps.
        if (i == 0)
            while (glm::distance(v, wayPoints.back()) < 3.0f) v = OnCrawlSphere(engine::Random::insideUnitSphere());
        // Taken as a copy, because push_back in the loop below may move the vector's storage.
        const Vector3 last = wayPoints.back();
        // Halves go to the even number, as the rounding of the flight's design does.
        const int steps = static_cast<int>(std::nearbyint(glm::distance(last, v) / kLegStep));
        if (steps >= 2) {
            // A leg 9 units long gives 5 steps, so four points go in between at fifths of the way,
            // and v itself follows after the loop.
            for (int j = 1; j < steps; ++j) {
                // Points on the straight line between two places cut below the crawl height.
                // Halfway between (11.5, 0, 0) and (0, 11.5, 0) the distance from the centre is
                // only about 8.1, so each point is pushed back out to 11.5.
                const Vector3 c = OnCrawlSphere(last + (v - last) * (static_cast<float>(j) / static_cast<float>(steps)));
                // The first leg gets no scatter, so way point 4, from which the turn direction is
                // taken, stays on the direct arc.
                const Vector3 s = i == 0 ? Vector3(0.0f) : engine::Random::insideUnitSphere();
                // Projected again after the shift of up to 0.7, so the scatter moves the route
                // sideways but not up or down.
                wayPoints.push_back(OnCrawlSphere(c + s * 0.7f));
            }
        }
        wayPoints.push_back(v);
    }
    // The climb-out, above the end of the last leg.
    wayPoints.push_back(math::SafeNormalize(wayPoints.back()) * 35.0f);

    // Bend the dive into the first leg.
    wayPoints[2] += math::SafeNormalize(wayPoints[3] - wayPoints[4]) * 2.0f;
    // Way point 1 moves 2 units along the first leg while way point 2 moved 2 units against it, so
    // the dive swings out before it turns. The foot of the dive at index 3 stays where it was.
    wayPoints[1] += math::SafeNormalize(wayPoints[4] - wayPoints[3]) * 2.0f;
}

void TwinDragonController::LayOutBody() {
    float y = -0.1f;
    for (size_t k = 0; k < trBodys.size(); ++k) {
        engine::Transform* seg = trBodys[k];
        if (k == 0) {
            seg->SetLocalPosition({0, -0.1f, 0.15f});
            continue;
        }
        // Up to segment 24 y stays at -0.1, then it rises by 0.03 per segment: -0.07 at 25 and
        // 0.08 at 30.
        if (k > 24) y += 0.03f;
        const float z = k <= 2 ? 0.15f : k <= 7 ? 0.024f : k <= 24 ? 0.08f : 0.0f;
        seg->SetLocalPositionAndRotation({0, y, z}, math::Euler(-90, 0, 0));
    }
}

engine::Routine TwinDragonController::ieFrequence() {
    // This wait adds to the first one inside the loop, so the first attack comes 9 to 15 seconds
    // after StartMove and later ones 6 to 9 seconds apart.
    co_await engine::WaitForSeconds{engine::Random::Range(3.0f, 6.0f)};
    for (;;) {
        co_await engine::WaitForSeconds{engine::Random::Range(6.0f, 9.0f)};
        if (m_animator) m_animator->Play("TwinDragon_Attack_1", 0, 0);
    }
}

void TwinDragonController::HeadLeftAttack() {
    // Only the latest handle is kept, so each start needs its stop before the next start on the
    // same head.
    if (laserHeadLeft) corouLaserHeadLeft = StartRoutine(ieLaserAttack(laserHeadLeft->transform(), true));
}

void TwinDragonController::HeadRightAttack() {
    if (laserHeadRight) corouLaserHeadRight = StartRoutine(ieLaserAttack(laserHeadRight->transform(), false));
}

void TwinDragonController::StopLaserHeadLeft() {
    if (corouLaserHeadLeft) StopRoutine(corouLaserHeadLeft);
}

void TwinDragonController::StopLaserHeadRight() {
    if (corouLaserHeadRight) StopRoutine(corouLaserHeadRight);
}

engine::Routine TwinDragonController::ieLaserAttack(engine::Transform* _trHead, bool _isleft) {
    // Local to the routine, so each head counts for itself. Damage first falls on the second
    // frame; the counter is then set to 2 and reads 1, 0 and -1 on the following frames, which
    // gives damage on every third. Misses count down too.
    int damage = 0;
    for (;;) {
        LaserController* beam = _isleft ? laserHeadLeft : laserHeadRight;
        const auto hit = engine::Physics::Raycast(_trHead->position(), _trHead->forward(), 200, LayermaskMgr::maskCoreShieldMix());
        if (hit) {
            beam->SetLaserToPos(hit->point, 0);
            if (damage < 0) {
                engine::GameObject* struck = hit->transform() ? hit->transform()->gameObject() : nullptr;
                if (struck && struck->CompareTag(Tags::Shield)) {
                    // The struck collider belongs to the field, a child of the shield ship, so the
                    // controller is looked up through its parents.
                    if (auto* ship = struck->GetComponentInParent<BaseWeaponController>()) ship->TakeDamage(GameConfig::Damage_LaserDragon);
                } else if (PlanetMgr* planet = PlanetMgr::instance.Get()) {
                    planet->ForceDestroyAtPos(hit->point, 0.95f, 1, engine::VoxelEditMode::Set, PaintType::PaintShape, 1, 1);
                }
                damage = 2;
            }
        } else {
            beam->SetLaserToPos(beam->transform()->forward() * 30.0f, 0);
        }
        damage -= 1;
        co_await engine::NextFrame{};
    }
}

}  // namespace Orbivex
