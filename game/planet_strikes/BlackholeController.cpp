/*
 * Runs a black hole's life on two independent clocks started in OnEnable. A chain of scale tweens
 * grows the hierarchy, waits, shrinks it and gives the object back; meanwhile a routine bites the
 * planet and sends debris toward the hole. The tweens work on the transform list gathered in
 * Awake, whose first entry carries the callbacks that move the chain on.
 */
#include "game/planet_strikes/BlackholeController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenManager.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/DebrisController.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"

namespace Orbivex {

namespace {
// Parents go in before their children, which guarantees that entry 0 is the hole's own transform.
void CollectDepthFirst(engine::Transform* t, std::vector<engine::Transform*>& out) {
    out.push_back(t);
    for (engine::Transform* c : t->children()) CollectDepthFirst(c, out);
}
}  // namespace

// trParticles starts empty in a copy, and a setting not listed here falls back to its default, so
// a new tunable must be added to this list.
BlackholeController::BlackholeController(const BlackholeController& other)
    : BaseWeaponController(other),
      startScale(other.startScale),
      endScale(other.endScale),
      timeAttack(other.timeAttack),
      timeAppear(other.timeAppear) {}

void BlackholeController::Awake() {
    trParticles.clear();
    CollectDepthFirst(transform(), trParticles);
}

void BlackholeController::OnEnable() {
    BaseWeaponController::OnEnable();
    // Ends any damage routine left from an earlier use, so two never bite at once.
    StopAllRoutines();
    StartRoutine(ieDestroy());
    if (PlanetMgr* planet = PlanetMgr::instance.Get())
        planet->ForceDestroyAtPos(transform()->position(), 2.0f, 5, engine::VoxelEditMode::Set, PaintType::PaintSphere,
                                  1.8f, 1.0f);
    auto& tweens = world()->Service<engine::TweenManager>();
    for (size_t k = 0; k < trParticles.size(); ++k) {
        engine::Transform* t = trParticles[k];
        tweens.Kill(t);
        t->SetLocalScale(startScale);
        engine::Tween grow = tweens.Scale(*t, endScale, timeAppear).SetEase(engine::Ease::InOutSine);
        // Only one transform reports completion; otherwise StartHiding would run once per
        // transform.
        if (k == 0) grow.OnComplete([this] { StartHiding(); });
    }
}

void BlackholeController::OnDisable() {
    BaseWeaponController::OnDisable();
    // Given back early (a planet switch), it must not shrink on and give back its next use.
    KillTweens();
}

void BlackholeController::KillTweens() {
    engine::World* w = world();
    auto* tweens = w ? w->FindService<engine::TweenManager>() : nullptr;
    if (!tweens) return;
    for (engine::Transform* t : trParticles) tweens->Kill(t);
}

void BlackholeController::StartHiding() {
    auto& tweens = world()->Service<engine::TweenManager>();
    for (size_t k = 0; k < trParticles.size(); ++k) {
        // With the defaults the hole grows for 1 s, holds for 3 s and shrinks for 2 s, so it is
        // given back after about 6 s.
        engine::Tween shrink =
            tweens.Scale(*trParticles[k], startScale, 2.0f).SetDelay(timeAttack).SetEase(engine::Ease::InOutSine);
        if (k == 0) shrink.OnComplete([this] { SimplePool::Despawn(gameObject()); });
    }
}

engine::Routine BlackholeController::ieDestroy() {
    // With the defaults 4 / 0.12 is 33.3, so i runs from 0 to 33; the wait comes before the bite,
    // which puts the last one near 4.08 s.
    for (int i = 0; static_cast<float>(i) < (timeAttack + timeAppear) / delayDestroy; ++i) {
        co_await engine::WaitForSeconds{delayDestroy};
        DestroyTick(i);
    }
}

void BlackholeController::DestroyTick(int i) {
    const engine::Vector3 pos = transform()->position();
    const float fi = static_cast<float>(i);
    if (PlanetMgr* planet = PlanetMgr::instance.Get())
        planet->ForceDestroyAtPos(pos, 2.8f + 0.07f * fi, 1, engine::VoxelEditMode::Set, PaintType::PaintSphere,
                                  1.26f + 0.062f * fi, 1.0f);
    const auto hit = engine::Physics::Raycast(pos, engine::Random::insideUnitSphere(), 10, LayermaskMgr::maskCorePlanet());
    // A ray that hits sheds a chunk four times in five, and only from rock less than 5 units away.
    if (!hit || engine::Random::Range(0, 100) >= 80 || glm::distance(hit->point, pos) >= 5.0f) return;
    GameMgr* root = GameMgr::instance.Get();
    if (!root || !root->prefabMgr) return;
    const PrefabName which = engine::Random::Range(0, 100) < 50 ? PrefabName::Debris1 : PrefabName::Debris2;
    const engine::Vector3 euler(static_cast<float>(engine::Random::Range(0, 360)),
                                static_cast<float>(engine::Random::Range(0, 360)),
                                static_cast<float>(engine::Random::Range(0, 360)));
    engine::GameObject* chunk = SimplePool::Spawn(root->prefabMgr->GetPrefab(which), hit->point, engine::math::Euler(euler));
    if (chunk)
        if (auto* debris = chunk->GetComponent<DebrisController>()) debris->MoveTotarget(pos);
}

}  // namespace Orbivex
