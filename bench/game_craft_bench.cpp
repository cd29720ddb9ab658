// Laser ships burning the real "Astrivex" planet together: every orbit cutter's beam carves
// every 6th frame, a lance ship's and the world breaker's every 10th and 9th. One iteration
// is one whole frame of the planet scene; the figures are the frame's median, 99th
// percentile and worst time against the 8.3 ms frame budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/LaserShipDestroyPlanetController.h"
#include "game/planet_craft/ShipLaser2.h"
#include "game/planet_strikes/LaserController.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/SimplePool.h"
#include "support/PlanetRoot.h"

namespace {

constexpr float kDt = 1 / 90.0f;
constexpr double kBudgetMs = 8.3;

struct CraftWorld {
    engine::World world;
    PlanetMgr* mgr = nullptr;
    GameMgr* root = nullptr;
    CraftWorld() {
        engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
        engine::Layers::Load();
        RegisterGameComponents();
        world.MakeCurrent();
        // A bare root with the event hub and the template registry, as the strikes expect.
        root = MakePlanetRoot(world);
        world.LoadSceneNow("Astrivex");
        world.Step(kDt);
        mgr = PlanetMgr::instance.Get();
        mgr->EnterGameplay();
        for (int i = 0; i < 60; ++i) world.Step(kDt);
    }
    bool BeamOn(engine::GameObject* ship) const {
        auto* laser = ship->GetComponentInChildren<Orbivex::LaserController>(true);
        return laser && laser->gameObject()->activeInHierarchy();
    }
};

// arg orbit cutters burning together, and a lance ship and a world breaker firing their
// shots in the middle of the measured frames.
void BM_LaserShipsBurning(benchmark::State& state) {
    CraftWorld cw;
    const int cutters = static_cast<int>(state.range(0));
    auto spot = [](int i) {
        const float a = 0.9f * static_cast<float>(i), b = 0.5f * std::sin(1.7f * static_cast<float>(i));
        return glm::normalize(engine::Vector3(std::sin(a) * std::cos(b), std::sin(b), -std::cos(a) * std::cos(b)));
    };
    auto* prefabs = cw.root->prefabMgr.get();
    std::vector<engine::GameObject*> burning;
    for (int i = 0; i < cutters; ++i) {
        const engine::Vector3 d = spot(i);
        burning.push_back(SimplePool::Spawn(prefabs->GetPrefab(PrefabName::LaserShip1), d * 13.5f,
                                            engine::math::LookRotation(-d)));
    }
    // The cutters sink a little and switch their beams on 2 to 3 seconds later.
    for (int i = 0; i < 600; ++i) {
        if (std::all_of(burning.begin(), burning.end(), [&](engine::GameObject* s) { return cw.BeamOn(s); })) break;
        cw.world.Step(kDt);
    }
    engine::GameObject* lance = SimplePool::Spawn(prefabs->GetPrefab(PrefabName::LaserShip2), spot(cutters) * 13.2f,
                                                  engine::math::identity);
    auto* l = lance->GetComponent<Orbivex::ShipLaser2>();
    l->timeConvergent = 0.3f;
    l->FlyToTarget(spot(cutters) * 10.0f);
    engine::GameObject* breaker = SimplePool::Spawn(prefabs->GetPrefab(PrefabName::LaserShipDestroyPlanet),
                                                    spot(cutters + 1) * 14.2f, engine::math::identity);
    auto* b = breaker->GetComponent<Orbivex::LaserShipDestroyPlanetController>();
    b->timeConvergent = 0.6f;
    b->FlyToTarget(spot(cutters + 1) * 10.0f);
    std::vector<double> ms;
    int mostBurning = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        cw.world.Step(kDt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        int on = cw.BeamOn(lance) + cw.BeamOn(breaker);
        for (engine::GameObject* s : burning) on += cw.BeamOn(s);
        mostBurning = std::max(mostBurning, on);
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    state.counters["most_burning"] = mostBurning;
    state.counters["median/budget"] = ms[ms.size() / 2] / kBudgetMs;
    state.counters["p99/budget"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)] / kBudgetMs;
    state.counters["max/budget"] = ms.back() / kBudgetMs;
    SimplePool::Reset();
    GameMgr::instance = nullptr;
}
// 5 seconds at 90 frames a second: the lance ship's and the breaker's whole shots fall inside.
BENCHMARK(BM_LaserShipsBurning)->Arg(2)->Arg(4)->Arg(8)->Iterations(450)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
