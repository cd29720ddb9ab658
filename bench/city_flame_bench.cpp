// The fire dragon's breath against its budget: N flame puffs kept alive over the real city
// (map 0, its buildings whole, its cars driving), spawned from the pool as the ones that
// touched something or lived out go back, flying down onto roofs, streets and cars with
// their trigger contacts. The same city is first stepped without puffs; the difference per
// frame is the flames' cost, given against 1 ms (budget_ratio). Buildings are made too
// strong to break, so falling pieces do not stand in for the flames' own cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "CityBenchWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/Pool.h"
#include "game/shell/SimplePool.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vector3;

constexpr float kDt = 1 / 60.0f;
constexpr int kReferenceFrames = 240;
constexpr int kWarmFrames = 120;  // the puffs reach their steady number
constexpr int kMeasuredFrames = 480;
constexpr double kBudgetMs = 1.0;

int Live(const engine::Template* t) {
    auto pool = SimplePool::FindPool(t);
    return pool ? pool->nextId - 1 - static_cast<int>(pool->inactive.size()) : 0;
}

// Tops the puffs up to `n`, each from a random point over the city, heading down at 50 to
// 80 degrees in a random direction, as the dragon's breath does. Returns how many it spawned.
int TopUp(const engine::Template* flame, int n) {
    int spawned = 0;
    for (int live = Live(flame); live < n; ++live, ++spawned) {
        const Vector3 from(engine::Random::Range(-40.0f, 40.0f), engine::Random::Range(22.0f, 28.0f),
                           engine::Random::Range(-40.0f, 40.0f));
        const engine::Quaternion rot =
            engine::math::Euler(engine::Random::Range(50.0f, 80.0f), engine::Random::Range(0.0f, 360.0f), 0);
        SimplePool::Spawn(flame, from, rot);
    }
    return spawned;
}

double StepMs(engine::World& world, int frames, const engine::Template* flame, int n, int* spawned = nullptr) {
    double total = 0;
    for (int i = 0; i < frames; ++i) {
        const auto t0 = Clock::now();
        const int s = n > 0 ? TopUp(flame, n) : 0;
        if (spawned) *spawned += s;
        world.Step(kDt);
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    return total / frames;
}

void BM_FlamePuffsOverTheCity(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CityWorld cw(0);
        engine::World& world = cw.world;
        world.LoadSceneNow("CityDestroy");
        for (GroupFractionController* b : cw.Buildings())
            b->DamageBreakTower = 1 << 30;
        for (int i = 0; i < 150; ++i) world.Step(kDt);  // settled, cars under way

        const engine::Template* flame = engine::Template::Load("EffectsUVX/FlameDragonParticle");
        SimplePool::Preload(flame, n);
        const double reference = StepMs(world, kReferenceFrames, flame, 0);
        StepMs(world, kWarmFrames, flame, n);
        int spawned = 0;
        const double withFlames = StepMs(world, kMeasuredFrames, flame, n, &spawned);
        const double cost = withFlames - reference;
        state.counters["live"] = Live(flame);
        // A puff that meets nothing lives 1.5 s; shorter lives are the contacts at work.
        state.counters["mean_life_s"] = spawned > 0 ? n * kMeasuredFrames * kDt / spawned : 0;
        state.counters["reference_ms"] = reference;
        state.counters["frame_ms"] = withFlames;
        state.counters["flames_ms"] = cost;
        state.counters["budget_ratio"] = cost / kBudgetMs;
    }
}
BENCHMARK(BM_FlamePuffsOverTheCity)->ArgName("puffs")->Arg(100)->Arg(300)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
