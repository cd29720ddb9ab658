// What multisampling the 3D pass costs: one frame of a lit, textured planet on the starry
// sky at phone size, drawn offscreen with 1 and with 4 samples per pixel in the same run.
// Read the 4-sample time against the 1-sample one; on llvmpipe the whole frame is CPU work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "support/LitPlanet.h"

using namespace engine;

namespace {

void BM_PlanetFrame(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    constexpr int kW = 1080, kH = 2340;
    WindowOptions o;
    o.width = kW, o.height = kH, o.offscreen = true, o.vsync = false;
    std::string error;
    // The window outlives the world: the renderer frees its GL objects in its context.
    std::unique_ptr<Window> window = Window::Open(o, &error);
    World world;
    if (!window || !world.Service<Renderer>().AttachWindow(*window, &error)) {
        state.SkipWithError(("no offscreen window: " + error).c_str());
        return;
    }
    Screen::SetSize(kW, kH);
    BuildLitPlanet(world);
    world.Service<Renderer>().post.msaaSamples = samples;
    for (int i = 0; i < 3; ++i) world.Step(1 / 60.0f), glFinish();  // targets and textures made
    for (auto _ : state) {
        world.Step(1 / 60.0f);
        glFinish();
    }
    state.counters["samples"] = samples;
}
BENCHMARK(BM_PlanetFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
