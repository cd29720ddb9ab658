// One frame of a 64-bone chain rig whose head winds along a curve, against the rig's frame
// budget of 0.05 ms. The bones are siblings under a parent that moves too, as on a creature
// carried by a path tween. "budget" is the measured frame as a ratio of that budget: at
// most 1 passes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "engine/anim/BoneChainRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

constexpr int kBones = 64;
constexpr double kBudgetSeconds = 0.05e-3;

void BM_RigFrame(benchmark::State& state) {
    engine::World world;
    engine::GameObject* creature = world.CreateGameObject("Serpent");
    engine::GameObject* model = world.CreateGameObject("Model", &creature->transform());
    model->SetActive(false);
    world.CreateGameObject("Head", &model->transform());
    engine::GameObject* body = world.CreateGameObject("Body", &model->transform());
    for (int i = 0; i < kBones - 1; ++i) {
        engine::GameObject* b = world.CreateGameObject("seg" + std::to_string(i), &body->transform());
        b->transform().SetLocalPosition({0, 0, -0.4f * static_cast<float>(i + 1)});
    }
    auto* rig = model->AddComponent<engine::BoneChainRig>();
    rig->leader = "Head";
    rig->bones = "Body";
    rig->spacing = 0.4f;
    model->SetActive(true);

    // The creature crawls round a sphere at 3 units a second, 90 frames a second.
    float s = 0;
    auto step = [&] {
        s += 3.0f / 90.0f;
        const float a = s / 11.5f;
        creature->transform().SetPositionAndRotation({11.5f * std::cos(a), 2.0f * std::sin(s * 0.3f), 11.5f * std::sin(a)},
                                                     engine::math::Euler(0, -a * 57.2958f, 0));
        rig->Solve();
    };
    for (int i = 0; i < 2000; ++i) step();  // the body unfolded along a long path
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(rig->chain().back()->position());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["bones"] = static_cast<double>(rig->chain().size());
    state.counters["budget"] = spent.count() / static_cast<double>(state.iterations()) / kBudgetSeconds;
}
BENCHMARK(BM_RigFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
