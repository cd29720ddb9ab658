// The planet stress scenario played from the game's first scene, headless at the planet
// mode's fixed 90 fps step: the space worm digging, twin dragons crawling and burning,
// meteorites, showers and thunder at their fastest, the laser
// swept round the planet, orbit drags and resets. Reports the simulation time per frame
// of the play part (p50, p99, max) as fractions of the 8.3 ms budget the game sets itself
// for one simulation frame, and against the targets for a run: max within that budget,
// p99 at most 2 ms, p50 at most 0.3 ms (each ratio at most 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "StressBench.h"
#include "engine/core/World.h"
#include "game/planet/PlanetStress.h"

namespace {

using StressBench::kBudgetMs;
using StressBench::Percentile;
constexpr double kTargetP99Ms = 2.0;
constexpr double kTargetP50Ms = 0.3;

void BM_PlanetStress(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    if (state.range(1) <= 0) return state.SkipWithError("the reset interval must be positive");
    StressBench::SetUpHeadlessGame("ruinbox-planet-stress-bench");

    std::vector<double> playMs;
    int taps = 0, resets = 0;
    for (auto _ : state) {
        engine::World world;
        PlanetStress stress(world);
        stress.resetEvery = static_cast<double>(state.range(1));
        if (auto error = StressBench::Play(world, stress, seconds, playMs)) {
            state.SkipWithError(error->c_str());
            return;
        }
        taps = stress.taps();
        resets = stress.resets();
    }
    state.counters["frames"] = static_cast<double>(playMs.size());
    state.counters["taps"] = taps;
    state.counters["resets"] = resets;
    state.counters["p50_ms"] = Percentile(playMs, 50);
    state.counters["p99_ms"] = Percentile(playMs, 99);
    state.counters["max_ms"] = playMs.empty() ? 0 : *std::max_element(playMs.begin(), playMs.end());
    state.counters["p50_of_budget"] = Percentile(playMs, 50) / kBudgetMs;
    state.counters["p99_of_budget"] = Percentile(playMs, 99) / kBudgetMs;
    state.counters["max_of_budget"] = state.counters["max_ms"] / kBudgetMs;
    state.counters["p99_of_target"] = Percentile(playMs, 99) / kTargetP99Ms;
    state.counters["p50_of_target"] = Percentile(playMs, 50) / kTargetP50Ms;
}
// Seconds of play, seconds between resets. The long run lets every twin dragon live to its
// attacks (the first comes 9 to 15 s after its launch) and the worms finish their routes.
BENCHMARK(BM_PlanetStress)->Args({20, 15})->Args({45, 60})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
