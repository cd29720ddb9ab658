// Engine core hot paths: routine resumes and template instantiation.
#include <benchmark/benchmark.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

class Spinner : public Component {
public:
    float speed = 1;
    // The loop has no exit, so a started routine always has a next resume, and its body adds
    // almost no work to the cost of resuming it.
    Routine Spin() {
        for (;;) co_await NextFrame{};
    }
};

// Routine resumes per second: 10,000 routines that wait one frame each, stepped many times.
void BM_RoutineResumes(benchmark::State& state) {
    World world;
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        auto* s = world.CreateGameObject("s")->AddComponent<Spinner>();
        s->StartRoutine(s->Spin());
    }
    world.Step(0.016f);
    // Calls ResumeDue directly to keep the rest of World::Step out of the timing, and so advances
    // the frame count by hand to give the waiting routines a new frame on each pass.
    for (auto _ : state) world.routines().ResumeDue(), ++world.time.frameCount;
    state.SetItemsProcessed(state.iterations() * count);
    // 1 means ten million resumes a second: 1,000 passes of 10,000 routines in one second.
    state.counters["times_10M_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count / 10e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoutineResumes);

// A 50-object template: a root with 7 branches of 7 leaves, two components each.
void BM_Instantiate50(benchmark::State& state) {
    ComponentRegistry::Get().Register<Spinner>("Spinner").Field("speed", &Spinner::speed);
    auto t = Template::Create("Building");
    t->root().AddComponent<Spinner>();
    // Six leaves on each of seven branches: 1 + 7 + 42 = 50 objects.
    for (int b = 0; b < 7; ++b) {
        GameObject* branch = t->AddObject("branch" + std::to_string(b), &t->root());
        branch->AddComponent<Spinner>();
        branch->AddComponent<Spinner>();
        for (int l = 0; l < 6; ++l) {
            GameObject* leaf = t->AddObject("leaf" + std::to_string(l), branch);
            leaf->AddComponent<Spinner>();
            leaf->AddComponent<Spinner>();
        }
    }
    World world;
    std::vector<GameObject*> made;
    for (auto _ : state) {
        made.push_back(world.Instantiate(*t, Vector3(1, 2, 3), math::identity));
        // Clearing out every 200 copies bounds the world at 10,000 template objects; the
        // destruction and the step after it run with the timer paused.
        if (made.size() == 200) {
            state.PauseTiming();
            for (GameObject* g : made) world.Destroy(g);
            made.clear();
            world.Step(0.016f);
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = static_cast<double>(1 + 7 + 42);
    // The inverted rate is mean time over 50 us: 1,000 copies in 0.025 s give 0.05 / 0.025 = 2,
    // shown as 0.5.
    state.counters["fraction_of_50us"] = benchmark::Counter(50e-6 * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Instantiate50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
