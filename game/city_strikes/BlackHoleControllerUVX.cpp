/*
 * Runs the black hole on two routines started together on enable: one times its life, the other
 * pulls once per frame. Awake fixes the list of transforms that both the growth and the shrinking
 * tweens go through. The life routine stops the pull before it shrinks the hole and gives it back.
 * Disabling ends both routines, so a city reset can cut the sequence short at any point.
 */
#include "game/city_strikes/BlackHoleControllerUVX.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/city_strikes/CityBlast.h"
#include "game/shell/SimplePool.h"
#include "game/shell/Tags.h"

namespace Urbivex {

namespace {

// Walks depth first, parents before their children. An inactive child is skipped with its whole
// subtree, even if objects below it are active themselves.
void CollectActive(engine::Transform* t, std::vector<engine::Transform*>& out) {
    for (engine::Transform* child : t->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        out.push_back(child);
        CollectActive(child, out);
    }
}

}  // namespace

// At radius 9 and distance 6 the base is 3, so a piece rising at 3 gets 3 + 3 / 1.5 = 5. The
// result feeds the next frame's call: with the base held at 3 and nothing else changing the speed,
// it nears 9 when not falling and 33 when falling, so it doesn't grow without limit.
float BlackHoleControllerUVX::PullSpeed(float radius, float distance, const engine::Vector3& velocity) {
    const float base = std::clamp(radius - distance, 1.0f, 5.0f);
    const float k = velocity.y < 0 ? 1.1f : 1.5f;
    return base + glm::length(velocity) / k;
}

void BlackHoleControllerUVX::Awake() {
    trChilds.clear();
    trChilds.push_back(transform());
    CollectActive(transform(), trChilds);
}

void BlackHoleControllerUVX::OnEnable() {
    BaseWeaponController::OnEnable();
    auto& tweens = world()->Service<engine::TweenManager>();
    for (engine::Transform* t : trChilds) {
        // Ends a tween that an interrupted earlier use may have left on this transform, so that it
        // can't work against the new growth.
        tweens.Kill(t);
        t->SetLocalScale(engine::math::zero);
        // Each listed transform is scaled on its own and nested scales multiply: when all are at
        // 0.5, a direct child shows at 0.25 of its full size. All of them end at local scale one.
        tweens.Scale(*t, engine::math::one, durationScale).SetEase(engine::Ease::OutSine);
    }
    StartRoutine(ieLifeTime());
    corouAttract = StartRoutine(ieAttract());
}

void BlackHoleControllerUVX::OnDisable() {
    BaseWeaponController::OnDisable();
    StopAllRoutines();
}

engine::Routine BlackHoleControllerUVX::ieLifeTime() {
    co_await engine::WaitForSeconds{timeActive};
    // The pull loop has no exit of its own; without this it would go on while the hole shrinks.
    StopRoutine(corouAttract);
    auto& tweens = world()->Service<engine::TweenManager>();
    for (engine::Transform* t : trChilds) {
        tweens.Kill(t);
        tweens.Scale(*t, engine::math::zero, kShrinkTime).SetEase(engine::Ease::Linear);
    }
    co_await engine::WaitForSeconds{durationScale + 0.1f};
    SimplePool::Despawn(gameObject());
}

engine::Routine BlackHoleControllerUVX::ieAttract() {
    co_await engine::WaitForSeconds{kPullDelay};
    for (;;) {
        PullOnce();
        co_await engine::NextFrame{};
    }
}

void BlackHoleControllerUVX::PullOnce() {
    const engine::Vector3 B = transform()->position();
    // Searched afresh for each pull, because the previous one has moved things and may have broken
    // buildings into new pieces.
    const auto found = CityBlast::Find(B, radius);
    // Pieces and cars are pulled from where their collider is, buildings from their origin.
    auto pull = [&](engine::Rigidbody& body, const engine::Vector3& from) {
        const engine::Vector3 dir = engine::math::SafeNormalize(B - from);
        // Overwrites the velocity, so sideways motion is lost and the piece heads straight for the
        // centre; its old speed survives only through PullSpeed.
        body.SetVelocity(dir * PullSpeed(radius, glm::length(from - B), body.velocity()));
    };
    for (const engine::Ref<engine::Collider>& ref : found) {
        engine::Collider* c = ref.Get();
        // Damage to an earlier building in this same loop may have destroyed or disabled a
        // collider found with it.
        if (!c || !c->gameObject()->activeInHierarchy()) continue;
        engine::GameObject* obj = c->gameObject();
        if (auto* building = obj->GetComponent<GroupFractionController>()) {
            building->AddDamage(static_cast<float>(engine::Random::Range(15, 30)));
            if (auto* body = obj->GetComponent<engine::Rigidbody>()) {
                const engine::Vector3 dir = engine::math::SafeNormalize(B - obj->transform().position());
                // Whole buildings are accelerated, not given a set velocity, and the acceleration
                // doesn't depend on their mass.
                body->AddForce(dir * static_cast<float>(engine::Random::Range(20, 35)), engine::ForceMode::Acceleration);
            }
        } else if (obj->CompareTag(Tags::Debris)) {
            if (engine::Rigidbody* body = c->attachedRigidbody()) pull(*body, obj->transform().position());
        } else if (obj->CompareTag(Tags::Car)) {
            engine::Transform* parent = obj->transform().parent();
            // The body belongs to the parent, but the pull is measured from the child that carries
            // the tagged collider.
            if (auto* body = parent ? parent->gameObject()->GetComponent<engine::Rigidbody>() : nullptr)
                pull(*body, obj->transform().position());
        }
    }
}

}  // namespace Urbivex
