// One planet hit (carve + scorch + re-mesh + colliders) on the real "Astrivex" scene,
// against the 11.1 ms frame budget of the planet mode's 90 frames per second; the
// laser burns one such hit every frame it is held.
#include <benchmark/benchmark.h>

#include "engine/core/Layers.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderComponents.h"
#include "engine/voxel/VoxelRegistration.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/shell/ShellComponents.h"

namespace {

struct PlanetWorld {
    engine::World world;
    PlanetMgr* mgr = nullptr;
    PlanetWorld() {
        engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
        engine::Layers::Load();
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        engine::RegisterPaintComponents();
        engine::RegisterVoxelComponents();
        RegisterShellComponents();
        RegisterPlanetComponents();
        world.MakeCurrent();
        world.LoadSceneNow("Astrivex");
        world.Step(1 / 90.0f);
        mgr = PlanetMgr::instance.Get();
        mgr->EnterGameplay();
        for (int i = 0; i < 60; ++i) world.Step(1 / 90.0f);
    }
};

void BM_PlanetHit(benchmark::State& state) {
    PlanetWorld pw;
    const float radius = static_cast<float>(state.range(0)) / 10.0f;
    int i = 0;
    for (auto _ : state) {
        // March round the equator so every hit lands on fresh ground.
        const float a = 0.05f * static_cast<float>(i++);
        const engine::Vector3 p(10.0f * std::sin(a), 0.0f, -10.0f * std::cos(a));
        pw.mgr->ForceDestroyAtPos(p, radius, 1, engine::VoxelEditMode::Set, PaintType::PaintShape, radius + 0.1f, 1);
        if (i % 100 == 0) {
            state.PauseTiming();
            pw.mgr->targetVoxelGenerator->Regenerate();
            state.ResumeTiming();
        }
    }
    state.counters["budget_fraction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0111, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlanetHit)->Arg(11)->Arg(20)->Arg(28)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
