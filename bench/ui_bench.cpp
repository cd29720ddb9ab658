// UI cost per frame for 200 widgets: layout, pointer hit-test and quad generation, reported
// against the 1 ms frame budget that 200 widgets share with 2,000 particles, next to the
// same frame laid out twice.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Overlay2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// 50 buttons, each a rounded image with an icon, a cool-down fill and a label: 200 widgets.
void BuildScreen(World& world) {
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* panel = world.CreateGameObject("containWeapons", &canvas->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    rt->Stretch();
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
        fill->fillAmount = 0.3f + 0.01f * i;
        GameObject* label = world.CreateGameObject("txt_name", &b->transform());
        label->AddComponent<RectTransform>()->sizeDelta = {200, 50};
        auto* text = label->AddComponent<Text>();
        text->text = "W" + std::to_string(i);
        text->fontSize = 40;
    }
}

void ReportFrame(benchmark::State& state, const std::vector<OverlayQuad>& quads) {
    state.counters["quads"] = static_cast<double>(quads.size());
    // Seconds per frame divided by the 1 ms budget (printed with an "s" suffix).
    state.counters["frame_budget_fraction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Against the 0.1 ms a play frame's UI may take.
    state.counters["frame_target_fraction"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-4, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The UI's part of a play frame as the world runs it: the Input phase hit-tests (reusing
// the layout drawn last frame when nothing was made, destroyed or switched since), the
// Animation phase lays out and draws. `animated`: the screen moves meanwhile, ten
// cool-downs fill and the panel slides, as a tween and the weapons' reloads do in play, so
// those elements are laid out and drawn anew.
void RunUIFrames(benchmark::State& state, bool animated) {
    Screen::SetSize(1080, 2340);
    World world;
    BuildScreen(world);
    auto& ui = world.Service<UISystem>();
    auto& overlay = world.Service<Overlay2D>();
    GameObject* panel = world.Find("Canvas/containWeapons");
    std::vector<Image*> cooldowns;
    for (Transform* b : panel->transform().children())
        if (animated && cooldowns.size() < 10) cooldowns.push_back(b->Find("img_cooldown")->gameObject()->GetComponent<Image>());
    float x = 0, t = 0;
    for (auto _ : state) {
        ++world.time.frameCount;
        x = x > 1000 ? 0 : x + 7;
        world.input.Move({x, 2000});
        if (animated) {
            t = t > 1 ? 0 : t + 0.01f;
            panel->GetComponent<RectTransform>()->anchoredPosition.y = -40 * t;
            for (Image* c : cooldowns) c->fillAmount = t;
        }
        overlay.mutableQuads().clear();
        ui.OnPhase(Phase::Input);
        ui.OnPhase(Phase::Animation);
        benchmark::DoNotOptimize(overlay.mutableQuads().data());
    }
    ReportFrame(state, overlay.mutableQuads());
}

void BM_UIFrame200Widgets(benchmark::State& state) { RunUIFrames(state, false); }
void BM_UIFrame200Widgets_Animated(benchmark::State& state) { RunUIFrames(state, true); }

// The reference in the same run: the whole tree laid out afresh for the hit-test and again
// before drawing, every frame.
void BM_UIFrame200Widgets_LayoutTwice(benchmark::State& state) {
    Screen::SetSize(1080, 2340);
    World world;
    BuildScreen(world);
    auto& ui = world.Service<UISystem>();
    std::vector<OverlayQuad> quads;
    float x = 0;
    for (auto _ : state) {
        ui.ForgetLayout();
        ui.Layout();
        x = x > 1000 ? 0 : x + 7;
        benchmark::DoNotOptimize(ui.RaycastAt({x, 2000}));
        ui.ForgetLayout();
        ui.Layout();
        quads.clear();
        ui.Draw(quads);
        benchmark::DoNotOptimize(quads.data());
    }
    ReportFrame(state, quads);
}
BENCHMARK(BM_UIFrame200Widgets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIFrame200Widgets_Animated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UIFrame200Widgets_LayoutTwice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
