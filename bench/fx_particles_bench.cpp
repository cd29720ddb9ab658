// 2,000 live particles simulated for one frame, steady emitters (large and small) stepped
// for one frame, and 2,000 particles billboarded for a camera, each as a share of a 120 Hz
// frame budget (8.3 ms).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

using namespace engine;

namespace {
constexpr double kBudgetMs = 1000.0 / 120.0;

ParticleSystem* MakeSystems(World& world, int systems, int each) {
    ParticleSystem* first = nullptr;
    for (int s = 0; s < systems; ++s) {
        auto* ps = world.CreateGameObject("fx")->AddComponent<ParticleSystem>();
        ps->rateOverTime = 0;
        ps->shape = ParticleShape::Sphere;
        ps->startLifetime = MinMaxFloat(1e6f);
        ps->gravityModifier = 0.3f;
        ps->maxParticles = each;
        ps->Emit(each);
        if (!first) first = ps;
    }
    return first;
}

// `count` playing emitters, sphere and cone, world and local space taking turns; `setup`
// sets the rest (it is given the emitter's number).
template <class Setup>
void AddEmitters(World& world, int count, Setup setup) {
    for (int s = 0; s < count; ++s) {
        auto* ps = world.CreateGameObject("fx")->AddComponent<ParticleSystem>();
        ps->shape = s % 2 ? ParticleShape::Sphere : ParticleShape::Cone;
        ps->simulationSpace = s % 3 ? SimulationSpace::World : SimulationSpace::Local;
        setup(*ps, s);
        ps->Play();
    }
}

// Steps `warmup` frames, then one frame per iteration; counts the live particles after.
void StepFrames(benchmark::State& state, World& world, int warmup) {
    for (int i = 0; i < warmup; ++i) world.Step(1 / 60.0f);
    for (auto _ : state) world.Step(1 / 60.0f);
    int live = 0;
    for (auto* root : world.rootObjects())
        if (auto* ps = root->GetComponent<ParticleSystem>()) live += ps->particleCount();
    state.counters["live"] = live;
}

void BM_Simulate2000(benchmark::State& state) {
    World world;
    MakeSystems(world, 10, 200);
    StepFrames(state, world, 0);
}

// Steady emitters as the game runs them: 60 systems of about 300 particles each, every
// frame spawning and killing some (the ages and the dying, not only the moving).
void BM_SimulateSteady(benchmark::State& state) {
    World world;
    AddEmitters(world, 60, [](ParticleSystem& ps, int) {
        ps.rateOverTime = 600;
        ps.startLifetime = MinMaxFloat(0.3f, 0.7f);
        ps.gravityModifier = 0.5f;
        ps.maxParticles = 400;
    });
    StepFrames(state, world, 60);
}

// The planet stress run's population: about 190 systems a frame holding 4 to 15 particles
// each, so what a system costs besides its particles (the step's set-up, emission, the
// memory it touches) is most of the bill.
void BM_SimulateManySmall(benchmark::State& state) {
    World world;
    AddEmitters(world, 190, [](ParticleSystem& ps, int s) {
        ps.rateOverTime = 40;
        ps.startLifetime = MinMaxFloat(0.2f, 0.4f);
        ps.startSpeed = MinMaxFloat(1, 3);
        ps.gravityModifier = s % 4 ? 0.0f : 0.5f;
        ps.maxParticles = 16;
    });
    StepFrames(state, world, 60);
}

void BM_Billboard2000(benchmark::State& state) {
    World world;
    ParticleSystem* ps = MakeSystems(world, 1, 2000);
    // A material of its own: the bench runs without the game's content folder.
    ps->materialRef = MaterialRef(std::make_shared<Material>("Particle"));
    GameObject* cam = world.CreateGameObject("cam");
    cam->transform().SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    std::vector<DrawItem> items;
    for (auto _ : state) {
        items.clear();
        ps->Collect(camera->view(), items);
        benchmark::DoNotOptimize(items.data());
    }
}
}  // namespace

BENCHMARK(BM_Simulate2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulateSteady)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulateManySmall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Billboard2000)->Unit(benchmark::kMicrosecond);

// Prints the figures as budget fractions after the table.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& r : runs) {
                const double ms = r.GetAdjustedRealTime() / 1000.0;  // microseconds -> ms
                std::printf("%s: %.3f ms = %.1f%% of the 8.3 ms frame budget\n", r.benchmark_name().c_str(), ms,
                            100.0 * ms / kBudgetMs);
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
