// Drawing the planet maps on one core, as the background "planet looks" thread does on a
// fresh data folder: every map the planet shells wear at the sizes the scene gives them.
// And the noise they are painted with, ours against stb_perlin_noise3 on the same points in
// the same run (the ratio is stb's time over ours).
#include <benchmark/benchmark.h>
#include <stb/stb_perlin.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/CpuFeatures.h"
#include "engine/core/PerlinNoise.h"
#include "game/planet/PlanetLooks.h"
#include "support/EveryPlanetLook.h"

namespace {

using PlanetLooks::Look;

// The maps of the "Astrivex" scene.
std::vector<Look> SceneLooks() { return EveryPlanetLook(1024, 512); }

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

// The points of a map's rows at the looks' octaves: 64 rows of 1024 texels, the first
// octave at scale 1.7 and each next one 2.03 times finer.
struct MapPoints {
    std::vector<float> x, y, z;
    MapPoints() {
        for (int row = 0; row < 64; ++row) {
            const float theta = 3.14159265f * (static_cast<float>(row) + 0.5f) / 64;
            const float scale = 1.7f * std::pow(2.03f, static_cast<float>(row % 6));
            for (int i = 0; i < 1024; ++i) {
                const float phi = 6.2831853f * (static_cast<float>(i) + 0.5f) / 1024;
                x.push_back(std::sin(theta) * std::cos(phi) * scale);
                y.push_back(std::sin(theta) * std::sin(phi) * scale);
                z.push_back(std::cos(theta) * scale + 2.0f);
            }
        }
    }
};

// stb_perlin_noise3 point by point against our row form (range 1: the AVX2 kernel, 0: the
// plain one), alternating within each iteration so both see the same machine.
void BM_NoiseRowAgainstStb(benchmark::State& state) {
    const bool avx2 = state.range(0) != 0;
    if (avx2 && !engine::HasAvx2()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const MapPoints p;
    const size_t n = p.x.size();
    std::vector<float> out(n);
    using Clock = std::chrono::steady_clock;
    double stbNs = 0, oursNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (size_t i = 0; i < n; ++i) out[i] = stb_perlin_noise3(p.x[i], p.y[i], p.z[i], 0, 0, 0);
        benchmark::DoNotOptimize(out.data());
        const auto t1 = Clock::now();
        (avx2 ? engine::PerlinNoise3RowAvx2 : engine::PerlinNoise3RowPlain)(p.x.data(), p.y.data(), p.z.data(), out.data(),
                                                                             n, 0, 0, 0);
        benchmark::DoNotOptimize(out.data());
        const auto t2 = Clock::now();
        stbNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        oursNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double points = static_cast<double>(n) * static_cast<double>(state.iterations());
    state.counters["stb_ns_per_point"] = stbNs / points;
    state.counters["ours_ns_per_point"] = oursNs / points;
    state.counters["stb/ours"] = stbNs / oursNs;
}
BENCHMARK(BM_NoiseRowAgainstStb)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
