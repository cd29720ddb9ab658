// Laser ships burning the real "Astrivex" planet together: every orbit cutter's beam carves
// every 6th frame, a lance ship's and the world breaker's every 10th and 9th. One iteration
// is one whole frame of the planet scene with arg ships of each kind firing; the figures are
// the frame's median and worst time against the 8.3 ms frame budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/AnimRegistration.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderComponents.h"
#include "engine/voxel/VoxelRegistration.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/LaserShipDestroyPlanetController.h"
#include "game/planet_craft/ShipLaser2.h"
#include "game/planet_strikes/LaserController.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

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
        engine::RegisterPhysicsComponents();
        engine::RegisterAnimComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        engine::RegisterPaintComponents();
        engine::RegisterVoxelComponents();
        RegisterShellComponents();
        RegisterPlanetComponents();
        world.MakeCurrent();
        engine::GameObject* rootObject = world.CreateGameObject("GameMgr");
        world.DontDestroyOnLoad(rootObject);
        root = rootObject->AddComponent<GameMgr>();
        root->gameEvents = std::make_unique<GameEvents>(root);
        root->prefabMgr = std::make_unique<PrefabsMgr>(root);
        GameMgr::instance = root;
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

void BM_LaserShipsBurning(benchmark::State& state) {
    CraftWorld cw;
    const int each = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> ships;
    auto spot = [](int i) {
        const float a = 0.9f * static_cast<float>(i), b = 0.5f * std::sin(1.7f * static_cast<float>(i));
        return glm::normalize(engine::Vector3(std::sin(a) * std::cos(b), std::sin(b), -std::cos(a) * std::cos(b)));
    };
    auto* prefabs = cw.root->prefabMgr.get();
    int k = 0;
    for (int i = 0; i < each; ++i) {
        const engine::Vector3 d1 = spot(k++), d2 = spot(k++), d3 = spot(k++);
        ships.push_back(SimplePool::Spawn(prefabs->GetPrefab(PrefabName::LaserShip1), d1 * 13.5f,
                                          engine::math::LookRotation(-d1)));
        engine::GameObject* lance = SimplePool::Spawn(prefabs->GetPrefab(PrefabName::LaserShip2), d2 * 13.2f,
                                                      engine::math::identity);
        auto* l = lance->GetComponent<Orbivex::ShipLaser2>();
        l->timeConvergent = 0.3f;
        l->FlyToTarget(d2 * 10.0f);
        ships.push_back(lance);
        engine::GameObject* breaker = SimplePool::Spawn(prefabs->GetPrefab(PrefabName::LaserShipDestroyPlanet),
                                                        d3 * 14.2f, engine::math::identity);
        auto* b = breaker->GetComponent<Orbivex::LaserShipDestroyPlanetController>();
        b->timeConvergent = 0.3f;
        b->FlyToTarget(d3 * 10.0f);
        ships.push_back(breaker);
    }
    // Until every beam is on (the orbit cutters wait 2 to 3 s, the others turn 1.5 s first).
    for (int i = 0; i < 600; ++i) {
        if (std::all_of(ships.begin(), ships.end(), [&](engine::GameObject* s) { return cw.BeamOn(s); })) break;
        cw.world.Step(kDt);
    }
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        cw.world.Step(kDt);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    int burning = 0;
    for (engine::GameObject* s : ships) burning += cw.BeamOn(s) ? 1 : 0;
    state.counters["ships"] = static_cast<double>(ships.size());
    state.counters["burning_at_end"] = burning;
    state.counters["median/budget"] = ms[ms.size() / 2] / kBudgetMs;
    state.counters["p99/budget"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)] / kBudgetMs;
    state.counters["max/budget"] = ms.back() / kBudgetMs;
    SimplePool::Reset();
    GameMgr::instance = nullptr;
}
// The lance ships' and breakers' beams last 2 and 3 s: 180 frames keep them all burning.
BENCHMARK(BM_LaserShipsBurning)->Arg(1)->Arg(2)->Arg(4)->Iterations(180)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
