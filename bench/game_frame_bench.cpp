// One headless frame of a gameplay screen: 200 widgets laid out, hit-tested and turned
// into quads while 2,000 particles live (emitted and dying at a steady rate), against the
// 1 ms the two share in the frame budget. The screen alone and the particles alone are
// measured in the same run, so the combined frame can be read against its parts; a variant
// also builds the particles' billboards as a drawn frame would.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

constexpr double kBudgetMs = 1.0;
constexpr float kDt = 1 / 60.0f;
constexpr int kSystems = 10;
constexpr int kLivePerSystem = 200;

// 50 weapon buttons, each a rounded image with an icon, a cool-down fill and a label.
void BuildScreen(World& world) {
    GameObject* canvas = world.CreateGameObject("CanvasGameplay");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* panel = world.CreateGameObject("containWeapons", &canvas->transform());
    panel->AddComponent<RectTransform>()->Stretch();
    auto* grid = panel->AddComponent<GridLayoutGroup>();
    grid->cellSize = {200, 200};
    grid->spacing = {20, 20};
    for (int i = 0; i < 50; ++i) {
        GameObject* b = world.CreateGameObject("bt_" + std::to_string(i), &panel->transform());
        b->AddComponent<RectTransform>();
        b->AddComponent<Image>()->cornerRadius = 30;
        b->AddComponent<Button>();
        GameObject* icon = world.CreateGameObject("img_icon", &b->transform());
        icon->AddComponent<RectTransform>()->sizeDelta = {120, 120};
        icon->AddComponent<Image>();
        GameObject* cool = world.CreateGameObject("img_cooldown", &b->transform());
        cool->AddComponent<RectTransform>()->Stretch();
        auto* fill = cool->AddComponent<Image>();
        fill->fillMethod = FillMethod::Radial360;
        fill->fillAmount = 0.3f + 0.01f * static_cast<float>(i);
        GameObject* label = world.CreateGameObject("txt_name", &b->transform());
        label->AddComponent<RectTransform>()->sizeDelta = {200, 50};
        auto* text = label->AddComponent<Text>();
        text->text = "W" + std::to_string(i);
        text->fontSize = 40;
    }
}

// Fires and sparks that keep about 200 particles each alive: a second's lifetime at 200
// a second, so every frame births and retires a few per system.
std::vector<ParticleSystem*> BuildEffects(World& world) {
    std::vector<ParticleSystem*> systems;
    for (int s = 0; s < kSystems; ++s) {
        GameObject* g = world.CreateGameObject("fx_" + std::to_string(s));
        g->transform().SetPosition({static_cast<float>(s) - 5.0f, 0, 0});
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->duration = 5;
        ps->loop = true;
        ps->shape = ParticleShape::Sphere;
        ps->radius = 0.5f;
        ps->startLifetime = MinMaxFloat(1);
        ps->rateOverTime = kLivePerSystem;
        ps->startSpeed = MinMaxFloat(0.5f, 2.5f);
        ps->startSize = MinMaxFloat(0.1f, 0.3f);
        ps->startColor = MinMaxColor(Color(1, 0.4f, 0.1f), Color(1, 0.9f, 0.3f));
        ps->gravityModifier = 0.2f;
        ps->maxParticles = 2 * kLivePerSystem;
        systems.push_back(ps);
    }
    return systems;
}

int LiveParticles(const std::vector<ParticleSystem*>& systems) {
    int live = 0;
    for (auto* ps : systems) live += ps->particleCount();
    return live;
}

void BudgetCounters(benchmark::State& state, int live) {
    state.counters["live_particles"] = live;
    // Seconds per frame divided by the 1 ms budget (printed with an "s" suffix).
    state.counters["frame_budget_fraction"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Frames(benchmark::State& state, World& world, const std::vector<ParticleSystem*>& systems) {
    for (int i = 0; i < 120; ++i) world.Step(kDt);  // into the steady state
    float x = 0;
    for (auto _ : state) {
        x = x > 1000 ? 0 : x + 7;  // the finger moves over the buttons
        world.input.pointerPosition = {x, 2000};
        world.Step(kDt);
    }
    BudgetCounters(state, LiveParticles(systems));
}

void BM_Frame200Widgets(benchmark::State& state) {
    Screen::SetSize(1080, 2340);
    World world;
    BuildScreen(world);
    Frames(state, world, {});
}

void BM_Frame2000Particles(benchmark::State& state) {
    World world;
    Frames(state, world, BuildEffects(world));
}

void BM_Frame200WidgetsAnd2000Particles(benchmark::State& state) {
    Screen::SetSize(1080, 2340);
    World world;
    BuildScreen(world);
    const auto systems = BuildEffects(world);
    Frames(state, world, systems);
}

void BM_Frame200WidgetsAnd2000ParticlesWithBillboards(benchmark::State& state) {
    Screen::SetSize(1080, 2340);
    World world;
    BuildScreen(world);
    const auto systems = BuildEffects(world);
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->transform().SetPosition({0, 0, -12});
    auto* camera = cam->AddComponent<Camera>();
    for (int i = 0; i < 120; ++i) world.Step(kDt);
    std::vector<DrawItem> items;
    for (auto _ : state) {
        world.Step(kDt);
        items.clear();
        for (auto* ps : systems) ps->Collect(camera->view(), items);
        benchmark::DoNotOptimize(items.data());
    }
    BudgetCounters(state, LiveParticles(systems));
}

}  // namespace

BENCHMARK(BM_Frame200Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame2000Particles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame200WidgetsAnd2000Particles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame200WidgetsAnd2000ParticlesWithBillboards)->Unit(benchmark::kMicrosecond);

// Prints each frame's CPU time as a share of the 1 ms budget, and the combined frames
// against the sum of their parts.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Reporter : benchmark::ConsoleReporter {
        double partsMs = 0;
        int parts = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& r : runs) {
                if (r.run_type != Run::RT_Iteration) continue;
                const std::string name = r.benchmark_name();
                const double ms = r.GetAdjustedCPUTime() / 1000.0;  // microseconds -> ms
                const bool part = name == "BM_Frame200Widgets" || name == "BM_Frame2000Particles";
                if (part) partsMs += ms, ++parts;
                std::printf("%s: %.3f ms CPU = %.1f%% of the %.0f ms budget", name.c_str(), ms, 100.0 * ms / kBudgetMs,
                            kBudgetMs);
                if (!part && parts == 2) std::printf(", %.2fx the widgets and the particles measured apart", ms / partsMs);
                std::printf("\n");
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
