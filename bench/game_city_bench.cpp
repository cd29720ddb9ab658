// The city's physics budget on the real content: a map loaded and set up (template,
// towers, buildings, cars) against 150 ms; 40 buildings breaking at once, the physics step
// over the first 5 s of their fall against 6 ms at the 99th percentile and the time until
// every loose piece sleeps against 8 s; 200 cars driving with their 0.15 s front checks
// against 0.3 ms per frame. Every figure is also given as a ratio to its budget. The forty
// buildings also run once with settling off (Bullet's own sleeping only), the reference the
// settled figures compare with in the same run. Beside the physics step (contact callbacks
// included) the whole frame around it is given too: the fires' particles and the game's
// updates of those frames come on top of the physics.
// The city's aircraft at their busiest are measured against the 8.3 ms frame, with the same
// frames without them as the reference. The city attackers at work (tornado, rhino) against
// the same city without them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "CityBenchWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_attackers/BomberController.h"
#include "game/city_attackers/HelicopterController.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/WeaponUrbivex.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_CityMapSetUp(benchmark::State& state) {
    const int city = static_cast<int>(state.range(0));
    CityWorld cw(city);
    cw.world.LoadSceneNow("CityDestroy");
    cw.world.Step(1 / 120.0f);
    UrbivexMgr* mgr = UrbivexMgr::instance.Get();
    engine::Template::Load("MapUVX/Map" + std::to_string(city));  // parsed once, as in play
    double worst = 0;
    size_t fractions = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        mgr->InitMap(city);
        cw.world.Step(1 / 120.0f);  // the first frame pushes every new body to the physics
        const double ms = Ms(Clock::now() - t0);
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    for (GroupFractionController* b : cw.Buildings()) fractions += b->transform()->children().size();
    state.counters["fractions"] = static_cast<double>(fractions);
    state.counters["worst_ms"] = worst;
    state.counters["budget_ratio"] = worst / 150.0;
}
BENCHMARK(BM_CityMapSetUp)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_FortyBuildingsBreaking(benchmark::State& state) {
    const bool settling = state.range(1) != 0;
    for (auto _ : state) {
        CityWorld cw(static_cast<int>(state.range(0)));
        cw.world.LoadSceneNow("CityDestroy");
        auto& physics = cw.world.Service<engine::PhysicsWorld>();
        if (!settling) {
            engine::PhysicsSettings s = physics.settings();
            s.settleTime = 0;
            physics.SetSettings(s);
        }
        for (int i = 0; i < 150; ++i) cw.world.Step(0.02f);  // settled, armed
        std::vector<GroupFractionController*> all = cw.Buildings();
        std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) {
            return a->transform()->childCount() > b->transform()->childCount();
        });
        if (all.size() > 40) all.resize(40);
        size_t pieces = 0;
        for (GroupFractionController* b : all) {
            b->percentFiring = 20;
            b->ForceBreak();
            b->ExplosionDamage(900, 8, b->transform()->position() + engine::Vector3(0.5f, 1.0f, 0.3f));
            pieces += b->transform()->children().size();
        }
        std::vector<double> steps, frames;
        double asleepAt = -1;
        for (int i = 0; i < 30 * 50 && asleepAt < 0; ++i) {
            const auto t0 = Clock::now();
            cw.world.Step(0.02f);  // one fixed step per frame
            const double ms = Ms(Clock::now() - t0);
            if (i < 5 * 50) {
                steps.push_back(physics.stats().lastStepMs);
                frames.push_back(ms);
            }
            if (i >= 5) {  // the cars may still roll
                int awake = 0;
                for (GroupFractionController* b : all)
                    for (engine::Transform* f : b->transform()->children())
                        if (auto* rb = f->gameObject()->GetComponent<engine::Rigidbody>(); rb && !rb->isKinematic && !rb->IsSleeping())
                            ++awake;
                if (awake == 0) asleepAt = (i + 1) * 0.02;
            }
        }
        auto at = [](std::vector<double>& v, double q) {
            std::sort(v.begin(), v.end());
            return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
        };
        const double p99 = at(steps, 0.99), p50 = at(steps, 0.5);
        state.counters["pieces"] = static_cast<double>(pieces);
        state.counters["step_p50_ms"] = p50;
        state.counters["step_p99_ms"] = p99;
        state.counters["p99_budget_ratio"] = p99 / 6.0;
        state.counters["frame_p99_ms"] = at(frames, 0.99);
        state.counters["asleep_s"] = asleepAt;
        state.counters["asleep_budget_ratio"] = asleepAt < 0 ? 99 : asleepAt / 8.0;
    }
}
BENCHMARK(BM_FortyBuildingsBreaking)
    ->ArgNames({"map", "settling"})
    ->Args({0, 1})
    ->Args({2, 1})
    ->Args({0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 200 cars in 10 lanes of a long road, wrapping at its ends; the frame without cars is
// measured in the same run and taken off.
void BM_TwoHundredCars(benchmark::State& state) {
    const bool withCars = state.range(0) != 0;
    CityWorld cw;
    auto* mgrObj = cw.world.CreateGameObject("UrbivexMgr");
    mgrObj->SetActive(false);  // only its car range is used
    UrbivexMgr* mgr = mgrObj->AddComponent<UrbivexMgr>();
    UrbivexMgr::instance = mgr;
    mgr->minRangeCarMove = engine::Vector3(-150, -10, -30);
    mgr->maxRangeCarMove = engine::Vector3(150, 10, 30);
    auto* road = cw.world.CreateGameObject("road");
    road->layer = engine::Layers::NameToLayer("road");
    road->transform().SetPosition({0, -0.05f, 0});
    road->AddComponent<engine::BoxCollider>()->SetSize({320, 0.1f, 60});
    const engine::Template* sedan = engine::Template::Load("MapUVX/Cars/Sedan");
    if (withCars)
        for (int lane = 0; lane < 10; ++lane)
            for (int k = 0; k < 20; ++k) {
                const float x = -140.0f + 14.0f * static_cast<float>(k);
                const float z = -27.0f + 6.0f * static_cast<float>(lane);
                auto* car = cw.world.Instantiate(*sedan, {lane % 2 ? -x : x, 0.12f, z},
                                                 engine::math::Euler({0, lane % 2 ? 180.0f : 0.0f, 0}));
                car->GetComponent<BaseCarController>()->StartMove();
            }
    for (int i = 0; i < 240; ++i) cw.world.Step(1 / 120.0f);
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        cw.world.Step(1 / 120.0f);
        total += Ms(Clock::now() - t0);
    }
    const double frame = total / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame;
    state.counters["budget_ratio"] = frame / 0.3;
}
BENCHMARK(BM_TwoHundredCars)->Arg(0)->Arg(1)->Iterations(1200)->Unit(benchmark::kMillisecond);

// The city's aircraft at their busiest (two helicopters and two bombers in the air, as the
// 5 s launch interval allows with crossings of 6-7 s) over a bare ground slab, a whole
// crossing of frames: their tweens, animators, routines, bullets with their triggers, bombs
// and impact effects. The same frames without aircraft are the reference taken off.
void BM_CityAircraft(benchmark::State& state) {
    const bool withAircraft = state.range(0) != 0;
    for (auto _ : state) {
        CityWorld cw;
        cw.world.sceneSettings.gravity = engine::Vector3(0, -9.81f, 0);
        cw.world.Service<engine::PhysicsWorld>().SetGravity(cw.world.sceneSettings.gravity);
        cw.world.Service<engine::PhysicsWorld>().SetSettings(UrbivexMgr::CityPhysics());
        auto* ground = cw.world.CreateGameObject("Ground");
        ground->layer = engine::Layers::NameToLayer("ground");
        ground->tag = "ground";
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
        cw.world.Step(1 / 60.0f);
        if (withAircraft) {
            const engine::Template* heli = engine::Template::Load("WeaponsUVX/Helicopter");
            const engine::Template* bomber = engine::Template::Load("WeaponsUVX/Bomber");
            const engine::Vector3 targets[] = {{8, 0, 5}, {-10, 0, 12}, {3, 0, -15}, {-6, 0, -4}};
            for (int i = 0; i < 4; ++i) {
                engine::GameObject* obj = SimplePool::Spawn(i < 2 ? heli : bomber, {70, 30, 0}, engine::math::identity);
                if (!obj) return state.SkipWithError("the aircraft templates do not load");
                if (auto* h = obj->GetComponent<Urbivex::HelicopterController>()) h->StartFly(targets[i]);
                if (auto* b = obj->GetComponent<Urbivex::BomberController>()) b->StartFly(targets[i]);
            }
        }
        std::vector<double> frames;
        for (int i = 0; i < 7 * 60 + 30; ++i) {
            const auto t0 = Clock::now();
            cw.world.Step(1 / 60.0f);
            frames.push_back(Ms(Clock::now() - t0));
        }
        std::sort(frames.begin(), frames.end());
        double sum = 0;
        for (double f : frames) sum += f;
        const double p99 = frames[static_cast<size_t>(0.99 * static_cast<double>(frames.size() - 1))];
        state.counters["frame_mean_ms"] = sum / static_cast<double>(frames.size());
        state.counters["frame_p99_ms"] = p99;
        state.counters["p99_budget_ratio"] = p99 / 8.3;
    }
}

// A city attacker at work on map 0 with the twelve buildings nearest the centre already
// broken: the tornado wandering through their rubble, lifting and pulling pieces and cars,
// or the rhino charging through it, against the same city with no attacker (measured in the
// same run, same seed). 10 s of frames at 120 fps; p50 and p99 of the whole frame, and the
// p99 as a ratio to the 8.3 ms frame budget.
void BM_CityAttackerAtWork(benchmark::State& state) {
    const int attacker = static_cast<int>(state.range(0));  // 0 none, 1 tornado, 2 rhino
    for (auto _ : state) {
        CityWorld cw(0);
        cw.world.LoadSceneNow("CityDestroy");
        for (int i = 0; i < 300; ++i) cw.world.Step(1 / 120.0f);  // settled, armed
        std::vector<GroupFractionController*> all = cw.Buildings();
        std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) {
            return glm::length(a->transform()->position()) < glm::length(b->transform()->position());
        });
        for (size_t i = 0; i < all.size() && i < 12; ++i)
            if (!all[i]->isGround) all[i]->ForceBreak();
        UrbivexMgr* mgr = UrbivexMgr::instance.Get();
        if (attacker == 1) mgr->UseWeapon(WeaponUrbivex::Tornado, {3, 0, -2});
        if (attacker == 2) mgr->UseWeapon(WeaponUrbivex::Rhino, {3, 0, -2});
        std::vector<double> frames;
        for (int i = 0; i < 10 * 120; ++i) {
            const auto t0 = Clock::now();
            cw.world.Step(1 / 120.0f);
            frames.push_back(Ms(Clock::now() - t0));
        }
        int broken = 0, awake = 0;
        for (GroupFractionController* b : cw.Buildings()) {
            if (b->GetComponent<engine::Rigidbody>()) continue;
            ++broken;
            for (engine::Transform* f : b->transform()->children())
                if (auto* rb = f->gameObject()->GetComponent<engine::Rigidbody>(); rb && !rb->isKinematic && !rb->IsSleeping())
                    ++awake;
        }
        std::sort(frames.begin(), frames.end());
        const double p99 = frames[static_cast<size_t>(0.99 * static_cast<double>(frames.size() - 1))];
        state.counters["broken"] = broken;
        state.counters["awake_pieces"] = awake;
        state.counters["frame_p50_ms"] = frames[frames.size() / 2];
        state.counters["frame_p99_ms"] = p99;
        state.counters["p99_budget_ratio"] = p99 / 8.3;
    }
}
BENCHMARK(BM_CityAircraft)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityAttackerAtWork)->ArgName("attacker")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
