// One frame of 10,000 live tweens (half moves on their own objects, half value tweens
// with a setter) against the frame's tween budget of 1 ms. "budget" is the measured
// frame as a ratio of that budget: at most 1 passes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr int kTweens = 10000;
constexpr double kBudgetSeconds = 1e-3;

void BM_TweenFrame(benchmark::State& state) {
    engine::World world;
    auto& tweens = world.Service<engine::TweenManager>();
    std::vector<float> values(kTweens / 2, 0.0f);
    for (int i = 0; i < kTweens / 2; ++i) {
        engine::GameObject* go = world.CreateGameObject("mover");
        const float f = static_cast<float>(i);
        tweens.Move(go->transform(), {f, 10, -f}, 5 + (i % 7)).SetEase(engine::Ease::InOutSine)
            .SetLoops(-1, engine::LoopType::Yoyo);
        tweens.Value(0.0f, f, 3 + (i % 5), [&values, i](float v) { values[i] = v; })
            .SetEase(engine::Ease::OutBack).SetLoops(-1, engine::LoopType::Restart);
    }
    tweens.Advance(1.0f / 60, 1.0f / 60);  // start them all; frames after this are steady
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tweens.Advance(1.0f / 60, 1.0f / 60);
        benchmark::DoNotOptimize(values.data());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["tweens"] = tweens.activeCount();
    state.counters["budget"] = spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
}
BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMicrosecond);

// Creating and finishing tweens through the pool: one frame that starts 1,000 short
// moves and completes the 1,000 started the frame before.
void BM_TweenChurn(benchmark::State& state) {
    engine::World world;
    auto& tweens = world.Service<engine::TweenManager>();
    std::vector<engine::GameObject*> objects;
    for (int i = 0; i < 1000; ++i) objects.push_back(world.CreateGameObject("churn"));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (auto* go : objects) tweens.Move(go->transform(), {1, 2, 3}, 0.01f);
        tweens.Advance(1.0f / 60, 1.0f / 60);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["budget"] = spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
