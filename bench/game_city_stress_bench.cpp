// The city stress scenario played from the game's first scene, headless at the city mode's
// fixed 120 fps step, as `ruinbox --headless --stress city` plays it: every city weapon the
// build has tapped over the whole city at its fastest, a restart every 15 s and a city change
// every 30 s. Reports the simulation time per frame of the play part (p50, p99, max) as
// fractions of the 8.3 ms budget of one frame at 120 fps, the p50 against its 3 ms target,
// and the most loose fractions at once against the 1,500 the run must reach (each ratio of
// time at most 1, the loose ratio at least 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "game/city/CityStress.h"
#include "game/shell/GameComponents.h"

namespace {

constexpr double kBudgetMs = 8.3;
constexpr double kTargetP50Ms = 3.0;
constexpr double kTargetLoose = 1500;

double Percentile(std::vector<double> s, double p) {
    if (s.empty()) return 0;
    std::sort(s.begin(), s.end());
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(s.size())));
    return s[std::clamp<size_t>(rank, 1, s.size()) - 1];
}

void BM_CityStress(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
    engine::Layers::Load();
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const auto data = std::filesystem::temp_directory_path() / "ruinbox-city-stress-bench";
    std::filesystem::create_directories(data);
    engine::PlayerPrefs::SetDataDirectory(data);
    engine::AudioSystem::SetUseDevice(false);
    engine::Screen::SetSize(1280, 720);
    RegisterGameComponents();

    std::vector<double> playMs;
    int taps = 0, restarts = 0, changes = 0, peakLoose = 0;
    for (auto _ : state) {
        engine::Random::InitState(1);
        engine::World world;
        world.MakeCurrent();
        if (!world.LoadSceneNow("OpenGame")) {
            state.SkipWithError("the first scene does not load");
            return;
        }
        CityStress stress(world);
        using Clock = std::chrono::steady_clock;
        while (!stress.Done(seconds)) {
            stress.BeforeFrame();
            const float dt = 1.0f / static_cast<float>(std::max(1, world.time.targetFrameRate));
            const auto start = Clock::now();
            world.Step(dt);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (stress.playing()) playMs.push_back(ms);
        }
        if (stress.failed()) {
            state.SkipWithError(stress.error().c_str());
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
// Seconds of play: the run of the acceptance figure (two cities, three restarts).
BENCHMARK(BM_CityStress)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
