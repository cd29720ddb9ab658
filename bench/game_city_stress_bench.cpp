// The city stress scenario played from the game's first scene, headless at the city mode's
// fixed 120 fps step, as `ruinbox --headless --stress city` plays it: every city weapon the
// build has tapped over the whole city at its fastest, a restart every 15 s and a city change
// every 30 s. Reports the simulation time per frame of the play part (p50, p99, max) as
// fractions of the 8.3 ms budget of one frame at 120 fps, the p50 against its 3 ms target,
// and the most loose fractions at once against the 1,500 the run must reach (each ratio of
// time at most 1, the loose ratio at least 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "StressBench.h"
#include "engine/core/World.h"
#include "game/city/CityStress.h"

namespace {

using StressBench::kBudgetMs;
using StressBench::Percentile;
constexpr double kTargetP50Ms = 3.0;
constexpr double kTargetLoose = 1500;

void BM_CityStress(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    StressBench::SetUpHeadlessGame("ruinbox-city-stress-bench");

    std::vector<double> playMs;
    int taps = 0, restarts = 0, changes = 0, peakLoose = 0;
    for (auto _ : state) {
        engine::World world;
        CityStress stress(world);
        if (auto error = StressBench::Play(world, stress, seconds, playMs)) {
            state.SkipWithError(error->c_str());
            return;
        }
        taps = stress.taps();
        restarts = stress.restarts();
        changes = stress.cityChanges();
        peakLoose = stress.peakLooseFractions();
    }
    const double p50 = Percentile(playMs, 50), p99 = Percentile(playMs, 99);
    const double max = playMs.empty() ? 0 : *std::max_element(playMs.begin(), playMs.end());
    state.counters["frames"] = static_cast<double>(playMs.size());
    state.counters["taps"] = taps;
    state.counters["restarts"] = restarts;
    state.counters["city_changes"] = changes;
    state.counters["peak_loose"] = peakLoose;
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = max;
    state.counters["p50_of_budget"] = p50 / kBudgetMs;
    state.counters["p99_of_budget"] = p99 / kBudgetMs;
    state.counters["max_of_budget"] = max / kBudgetMs;
    state.counters["p50_of_target"] = p50 / kTargetP50Ms;
    state.counters["loose_of_target"] = peakLoose / kTargetLoose;
}
// Seconds of play: the run the acceptance figure is taken from.
BENCHMARK(BM_CityStress)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
