/*
 * Flies the dragon through a chain of paths, each one's completion starting the next: Apear,
 * AfterEntry, then AfterHover after every loop, until MoveOut ends in DespawnThis. Each step plans
 * from the position and forward axis the previous path left behind, so the order matters. The fire
 * runs beside this chain and meets it only in isStartAttack, which the flight raises and
 * EndAnimFlyEvent consumes. OnEnable resets the counter, the flag and the tail's pose for each
 * outing.
 */
#include "game/city_attackers/FireDragonController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "game/shell/MySpawnParticle.h"

namespace Urbivex {

using engine::Vector3;
namespace math = engine::math;

namespace {

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// (x, 0, z) with both drawn in [-r, r], x first.
Vector3 FlatJitter(float r) {
    // Two statements fix the order of the draws.
    const float x = engine::Random::Range(-r, r);
    const float z = engine::Random::Range(-r, r);
    return {x, 0, z};
}

// Lists a bone before its children, so a pose written back in list order goes from the root of the
// tail to its tip.
void CollectPreorder(engine::Transform* t, std::vector<engine::Transform*>& out) {
    out.push_back(t);
    for (engine::Transform* c : t->children()) CollectPreorder(c, out);
}

}  // namespace

void FireDragonController::Awake() {
    engine::Transform* root = transform();
    engine::Transform* contain = nullptr;
    // Only direct children are looked at, and the last one of that name wins.
    for (engine::Transform* c : root->children())
        if (c->gameObject()->name == "Contain") contain = c;
    m_animator = contain ? contain->gameObject()->GetComponent<engine::Animator>() : nullptr;
    if (!m_animator) engine::Log::Warn("FireDragonController on '{}': no Animator on a child 'Contain'", gameObject()->name);

    engine::Transform* emitter = flameParticlePath.empty() ? nullptr : root->Find(flameParticlePath);
    flameParticle = emitter ? emitter->gameObject()->GetComponent<MySpawnParticle>() : nullptr;
    if (!flameParticle) engine::Log::Warn("FireDragonController on '{}': no flame emitter at '{}'", gameObject()->name, flameParticlePath);

    trContainTails = trContainTailsPath.empty() ? nullptr : root->Find(trContainTailsPath);
    trTails.clear();
    tailsLocalPos.clear();
    tailsLocalRot.clear();
    if (trContainTails) CollectPreorder(trContainTails, trTails);
    // The rest pose is recorded once, before any flight bends the tail. The three lists run in
    // parallel: index i is the same bone in each, which OnEnable relies on.
    for (engine::Transform* t : trTails) {
        tailsLocalPos.push_back(t->localPosition());
        tailsLocalRot.push_back(t->localRotation());
    }
}

void FireDragonController::OnEnable() {
    BaseWeaponController::OnEnable();
    // A path left from an earlier flight would keep moving the root, and its completion would
    // start a step of the old chain in the middle of the new one.
    world()->Service<engine::TweenManager>().Kill(transform());
    isStartAttack = false;
    cntMoveRandom = engine::Random::Range(1, 3);
    for (size_t i = 0; i < trTails.size(); ++i) trTails[i]->SetLocalPositionAndRotation(tailsLocalPos[i], tailsLocalRot[i]);
}

// Flies from the current position through `points`, which leave the start out, at `pathSpeed`
// units per second. `delay` holds the dragon in place first, which is how it hovers, and `next`
// runs once the last point is reached.
void FireDragonController::FlyPath(std::vector<Vector3> points, float pathSpeed, float delay,
                                   void (FireDragonController::*next)()) {
    world()->Service<engine::TweenManager>()
        .Path(*transform(), std::move(points), pathSpeed, engine::PathType::CatmullRom, 10)
        .SetSpeedBased()
        .SetEase(cuverMove)
        .SetLookAt(0, math::forward, math::up)
        .SetDelay(delay)
        .OnComplete([this, next] { (this->*next)(); });
}

// For a target at (30, 0, 40) the direction is (-0.6, 0, -0.8), so the dragon starts at (-30, 25,
// -40) give or take 3 units in x and z. Without that jitter it stops at (21, 25, 28), 15 units
// short of (30, 25, 40).
void FireDragonController::Apear(Vector3 _targetPos) {
    engine::Transform& tr = *transform();
    tr.SetRotation(math::Euler(0, 90, 0));
    // From the far side of the centre line; a target on the line itself gives no side.
    const Vector3 dir = math::SafeNormalize(Vector3(-_targetPos.x, 0, -_targetPos.z));
    // Drawn in separate statements because C++ leaves the order in which constructor arguments are
    // evaluated open, and the two values could otherwise swap.
    const float j1 = engine::Random::Range(-3.0f, 3.0f);
    const float j2 = engine::Random::Range(-3.0f, 3.0f);
    tr.SetPosition(dir * kStartDistance + Vector3(j1, kHeight, j2));

    const Vector3 start = tr.position();
    Vector3 stop(_targetPos.x, kHeight, _targetPos.z);
    stop += math::SafeNormalize(start - stop) * kStopShort;
    FlyPath({Lerp(start, stop, 0.3f), Lerp(start, stop, 0.6f), stop}, speed, 0, &FireDragonController::AfterEntry);
}

void FireDragonController::AfterEntry() {
    isStartAttack = true;
    MoveRandom(kAttackHang);
}

// Plans one loop: out 9 to 11 units along the flattened forward axis, which keeps the height, then
// back. From (21, 25, 28) the return point is (16.8, 25, 22.4) before jitter. It flies at half the
// entry speed.
void FireDragonController::MoveRandom(float delay) {
    engine::Transform& tr = *transform();
    const Vector3 pos = tr.position();
    const Vector3 fwd = tr.forward();
    const float r = engine::Random::Range(9.0f, 11.0f);
    const Vector3 p2 = pos + Vector3(fwd.x, 0, fwd.z) * r;
    const Vector3 p0 = Lerp(pos, p2, 0.3f) + FlatJitter(1);
    const Vector3 p1 = Lerp(pos, p2, 0.6f) + FlatJitter(1);
    // Back near the start, a fifth of the way to the centre line: a small loop.
    const Vector3 p3 = Lerp(pos, Vector3(0, pos.y, 0), 0.2f) + FlatJitter(1);
    FlyPath({p0, p1, p2, p3}, speed * 0.5f, delay, &FireDragonController::AfterHover);
}

// With cntMoveRandom at 2 when the first loop ends, a second loop follows at once (2 to 1), then
// the hang with the second attack and a third loop (1 to 0), then the exit. The count is lowered
// after the choice, so each branch sees the value from before this loop.
void FireDragonController::AfterHover() {
    if (cntMoveRandom == 1) {
        MoveRandom(kAttackHang);
        isStartAttack = true;
    } else if (cntMoveRandom <= 0) {
        MoveOut(0);
    } else {
        MoveRandom(0);
    }
    --cntMoveRandom;
}

// The first leg follows the full forward axis, pitch included, so it may climb or sink; the last
// point returns to the starting height. Its direction is drawn afresh and does not depend on the
// heading.
void FireDragonController::MoveOut(float delay) {
    engine::Transform& tr = *transform();
    const Vector3 pos = tr.position();
    const float r = engine::Random::Range(8.0f, 10.0f);
    const Vector3 p2 = pos + tr.forward() * r;
    const Vector3 p0 = Lerp(pos, p2, 0.3f) + FlatJitter(3);
    const Vector3 p1 = Lerp(pos, p2, 0.6f) + FlatJitter(3);
    const Vector3 d = math::SafeNormalize(FlatJitter(1));
    const Vector3 p3 = d * kExitDistance + Vector3(0, pos.y, 0);
    FlyPath({p0, p1, p2, p3}, speed * 0.5f, delay, &FireDragonController::DespawnThis);
}

void FireDragonController::EndAnimFlyEvent() {
    // The wing-beat cycle ends again and again during the flight; lowering the flag here makes
    // each raise give a single attack.
    if (!isStartAttack) return;
    isStartAttack = false;
    if (m_animator) m_animator->Play("Head_Attack", 1, 0);
}

void FireDragonController::PlayParticle() {
    if (flameParticle) flameParticle->Play(-1);
}

void FireDragonController::StopParticle() {
    if (flameParticle) flameParticle->Stop();
}

}  // namespace Urbivex
