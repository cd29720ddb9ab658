// One planet hit (carve + scorch + re-mesh + colliders) on the real "Astrivex" scene,
// against the 11.1 ms frame budget of the planet mode's 90 frames per second; the
// laser burns one such hit every frame it is held. And one bite of the black hole (carve
// and paint at its widest, the debris ray and chunk) against its 1 ms target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/BlackholeController.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/SimplePool.h"
#include "support/PlanetRoot.h"

namespace {

struct PlanetWorld {
    engine::World world;
    PlanetMgr* mgr = nullptr;
    GameMgr* root = nullptr;
    PlanetWorld() {
        engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
        engine::Layers::Load();
        RegisterGameComponents();
        world.MakeCurrent();
        // A bare root with the event hub and the template registry, as the strikes expect.
        root = MakePlanetRoot(world);
        world.LoadSceneNow("Astrivex");
        world.Step(1 / 90.0f);
        mgr = PlanetMgr::instance.Get();
        mgr->EnterGameplay();
        for (int i = 0; i < 60; ++i) world.Step(1 / 90.0f);
    }
};

void BM_PlanetHit(benchmark::State& state) {
    PlanetWorld pw;
    const float radius = static_cast<float>(state.range(0)) / 10.0f;
    int i = 0;
    for (auto _ : state) {
        // March round the equator so every hit lands on fresh ground.
        const float a = 0.05f * static_cast<float>(i++);
        const engine::Vector3 p(10.0f * std::sin(a), 0.0f, -10.0f * std::cos(a));
        pw.mgr->ForceDestroyAtPos(p, radius, 1, engine::VoxelEditMode::Set, PaintType::PaintShape, radius + 0.1f, 1);
        if (i % 100 == 0) {
            state.PauseTiming();
            pw.mgr->targetVoxelGenerator->Regenerate();
            state.ResumeTiming();
        }
    }
    state.counters["budget_fraction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0111, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanetHit)->Arg(11)->Arg(20)->Arg(28)->Unit(benchmark::kMillisecond);

// A black-hole bite: arg 33 is the last and widest of the construction values (crater 5.11,
// paint 3.31), on fresh ground each time; arg -1 runs whole 34-bite sequences in one spot,
// as play does, and reports the time per bite. A frame passes between bites, as in play.
void BM_BlackHoleTick(benchmark::State& state) {
    PlanetWorld pw;
    const engine::Template* t = pw.root->prefabMgr->GetPrefab(PrefabName::BlackHole);
    engine::GameObject* obj = SimplePool::Spawn(t, {0, 0, -60}, engine::math::identity);
    auto* hole = obj->GetComponent<Orbivex::BlackholeController>();
    hole->StopAllRoutines();  // the bites come from here only
    const int fixedTick = static_cast<int>(state.range(0));
    std::vector<double> us;
    int spot = 0, tick = 0;
    auto place = [&] {
        const float a = 0.45f * static_cast<float>(spot++);
        obj->transform().SetPosition({10.5f * std::sin(a), 2.0f * std::sin(0.7f * a), -10.5f * std::cos(a)});
    };
    place();
    for (auto _ : state) {
        const int i = fixedTick >= 0 ? fixedTick : tick;
        const auto t0 = std::chrono::steady_clock::now();
        hole->DestroyTick(i);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        pw.world.Step(1 / 90.0f);
        if (fixedTick >= 0 || ++tick == 34) {
            tick = 0;
            place();
        }
        if (spot % 12 == 0 && tick == 0) pw.mgr->targetVoxelGenerator->Regenerate();
        state.ResumeTiming();
    }
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    state.counters["median_us"] = median;
    state.counters["p90_us"] = us[us.size() * 9 / 10];
    state.counters["median/target"] = median / 1000.0;
    state.counters["p90/target"] = us[us.size() * 9 / 10] / 1000.0;
}
BENCHMARK(BM_BlackHoleTick)->Arg(33)->Arg(-1)->Unit(benchmark::kMicrosecond)->Iterations(204);

}  // namespace

BENCHMARK_MAIN();
