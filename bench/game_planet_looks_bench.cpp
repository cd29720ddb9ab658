// Drawing the planet maps on one core, as the background "planet looks" thread does on a
// fresh data folder: every map the planet shells wear at the sizes the scene gives them.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/planet/PlanetLooks.h"

namespace {

using PlanetLooks::Look;

// The maps of the "Astrivex" scene: nine surfaces and Earth's clouds at 1024x512, Saturn's
// ring at 128x1024.
std::vector<Look> SceneLooks() {
    std::vector<Look> looks;
    for (int planet = 0; planet < 9; ++planet) looks.push_back({planet, 1024, 512});
    looks.push_back({Look::kClouds, 1024, 512});
    looks.push_back({Look::kRing, 128, 1024});
    return looks;
}

// Drawn on this thread alone, the way the background thread draws them.
void DrawAlone(const Look& look) {
    PlanetLooks::DrawSeriallyOnThisThread([] { return false; });
    PlanetLooks::Image img = PlanetLooks::Draw(look);
    PlanetLooks::DrawSeriallyOnThisThread({});
    benchmark::DoNotOptimize(img.rgba.data());
}

void BM_EveryPlanetMap(benchmark::State& state) {
    const std::vector<Look> looks = SceneLooks();
    for (auto _ : state)
        for (const Look& look : looks) DrawAlone(look);
}
BENCHMARK(BM_EveryPlanetMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One map at a time (the index into the scene's list), to see which planet costs what.
void BM_PlanetMap(benchmark::State& state) {
    const Look look = SceneLooks()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) DrawAlone(look);
}
BENCHMARK(BM_PlanetMap)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
