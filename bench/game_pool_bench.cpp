// The object pool's hot path: spawning and giving back a reused instance, which the game
// does for every weapon, effect and piece of debris. Target: no heap allocation after
// warm-up and at least 5 million spawn + give-back pairs per second; "x_target" is the
// measured rate over that target. Allocations are counted by replacing global new.
#include <benchmark/benchmark.h>

// Our operator new uses malloc on purpose; GCC cannot see that the pairs match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/shell/AutoDeSpawn.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kTargetPairsPerSecond = 5e6;

// Starts a routine on every enable, as many weapons do: shows what the core costs then.
class RoutineOnEnable : public engine::Component {
public:
    void OnEnable() override { StartRoutine(Wait()); }
    engine::Routine Wait() { co_await engine::WaitForSeconds{1}; }
};

std::shared_ptr<engine::Template> MakeTemplate(int children, bool autoDespawn, bool routine) {
    auto t = engine::Template::Create("Rocket");
    if (autoDespawn) t->root().AddComponent<AutoDeSpawn>()->timeDelay = 5;
    if (routine) t->root().AddComponent<RoutineOnEnable>();
    for (int i = 0; i < children; ++i) t->AddObject("part", &t->root());
    return t;
}

void RunPairs(benchmark::State& state, const engine::Template& tmpl, bool mustNotAllocate, int pairsPerFrame = 0) {
    SimplePool::Reset();
    engine::World world;
    // Warm-up: the instance exists, has started, and every container has its capacity.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject* obj = SimplePool::Spawn(&tmpl, {}, engine::math::identity);
        world.Step(1 / 60.0f);
        SimplePool::Despawn(obj);
        world.Step(1 / 60.0f);
    }
    const engine::Vector3 pos(1, 2, 3);
    long pairs = 0;
    const long before = gAllocations.load();
    for (auto _ : state) {
        engine::GameObject* obj = SimplePool::Spawn(&tmpl, pos, engine::math::identity);
        SimplePool::Despawn(obj);
        benchmark::DoNotOptimize(obj);
        if (pairsPerFrame && ++pairs % pairsPerFrame == 0) world.Step(1 / 60.0f);
    }
    const long allocations = gAllocations.load() - before;
    const double done = static_cast<double>(state.iterations());
    state.counters["pairs_per_s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
    state.counters["x_target"] = benchmark::Counter(done / kTargetPairsPerSecond, benchmark::Counter::kIsRate);
    state.counters["allocs_per_pair"] = done > 0 ? allocations / done : 0;
    if (mustNotAllocate && allocations != 0) state.SkipWithError("spawn + give-back allocated on the heap");
    SimplePool::Reset();
}

void BM_PoolPairBareObject(benchmark::State& state) {
    auto t = MakeTemplate(0, false, false);
    RunPairs(state, *t, true);
}
BENCHMARK(BM_PoolPairBareObject);

// A weapon-sized tree: a root and eight parts, with the self-despawn timer on the root.
void BM_PoolPairWeaponTree(benchmark::State& state) {
    auto t = MakeTemplate(8, true, false);
    RunPairs(state, *t, true);
}
BENCHMARK(BM_PoolPairWeaponTree);

// The bare object plus a routine started in OnEnable, with a frame every 100 pairs so the
// scheduler compacts as it would in play. Not held to the target: it shows the core's cost.
void BM_PoolPairRoutineOnEnable(benchmark::State& state) {
    auto t = MakeTemplate(0, false, true);
    RunPairs(state, *t, false, 100);
}
BENCHMARK(BM_PoolPairRoutineOnEnable);

}  // namespace

int main(int argc, char** argv) {
    RegisterShellComponents();
    engine::ComponentRegistry::Get().Register<RoutineOnEnable>("RoutineOnEnable");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
