#include "app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_keycode.h>
#if __has_include(<imgui.h>)
#include <imgui.h>
#define RUINBOX_HAVE_IMGUI 1
#endif

#include <nlohmann/json.hpp>

#include "app/BackKey.h"
#include "app/FrameStats.h"
#include "app/MemoryPolicy.h"
#include "app/Registration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/ContentLocation.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/InputScript.h"
#include "game/city/CityStress.h"
#include "game/planet/PlanetStress.h"
#include "game/shell/GameReport.h"

namespace ruinbox {
namespace {

engine::ContentFound FindGameContent(const AppOptions& o) {
    const char* env = std::getenv("RUINBOX_CONTENT");
    return engine::FindContent({o.contentDir, env ? env : "", RUINBOX_CONTENT_BESIDE_EXE, RUINBOX_CONTENT_DIR, {}});
}

bool WriteReport(const std::string& path, engine::World& world, const FrameStats& stats) {
    nlohmann::json r;
    r["scene"] = world.activeSceneName();
    r["gameTime"] = world.time.time;
    r["frames"] = world.time.frameCount;
    r["frameMs"] = {{"p50", stats.Percentile(50)}, {"p99", stats.Percentile(99)}, {"max", stats.Max()}};
    AddGameReport(world, r);
    std::ofstream out(path);
    out << r.dump(2) << "\n";
    if (!out) {
        engine::Log::Error("cannot write the report to '{}'", path);
        return false;
    }
    return true;
}

// Pool counts for the F3 overlay: active / created per template.
void ShowPoolCounts([[maybe_unused]] engine::World& world) {
#ifdef RUINBOX_HAVE_IMGUI
    const nlohmann::json pools = PoolReport(world);
    ImGui::Separator();
    ImGui::Text("pools (active / created)");
    for (const auto& [path, p] : pools.items())
        ImGui::Text("%s  %d / %d", path.c_str(), p.value("active", 0), p.value("created", 0));
#endif
}

// One name for the desktop: the window class the .desktop file matches and the audio
// client shown in the sound settings. Environment variables of the same names still win.
void NameTheApplication() {
    SDL_SetHint(SDL_HINT_APP_NAME, "Ruinbox");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Ruinbox");
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", "ruinbox");
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", "ruinbox");
}

// Every unattended run ends: --frames when given, else enough frames for a stress run's
// start-up and play, else an hour of frames. A window the player drives has no cap.
long FrameCap(const AppOptions& o, int targetFrameRate) {
    if (o.frames) return *o.frames;
    if (!o.stress.empty()) {
        const double rate = std::max(240, targetFrameRate);
        return static_cast<long>(std::ceil((o.stressSeconds + 600.0) * rate));
    }
    if (o.headless || o.offscreen || !o.script.empty()) return 60L * 60 * 60;
    return -1;
}

}  // namespace

int Run(const AppOptions& o) {
    NameTheApplication();
    const engine::ContentFound content = FindGameContent(o);
    engine::Resources::SetContentRoot(content.folder);
    if (!engine::Layers::Load()) {
        engine::Log::Error("content folder '{}' ({}) has no usable Settings/layers.json", content.folder.string(),
                           content.how);
        return 2;
    }
    engine::Log::Info("content: {} ({})", content.folder.string(), content.how);
    if (!o.stress.empty() && o.stress != "planet" && o.stress != "city") {
        engine::Log::Error("there is no {} stress scenario in this build yet", o.stress);
        return 2;
    }
    if (o.seed) engine::Random::InitState(*o.seed);
    engine::Screen::SetSize(o.width, o.height);
    engine::Screen::SetFullScreen(o.fullscreen);

    // A window plays sound through the device; headless and offscreen runs stay silent.
    engine::AudioSystem::SetUseDevice(!o.headless && !o.offscreen);

    // The window outlives the world: the renderer releases its GL objects in the window's context.
    std::unique_ptr<engine::Window> window;
    engine::World world;
    if (!ConfigureGame(world, o)) return 2;

    if (!o.headless) {
        if (o.offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.offscreen = o.offscreen;
        wo.fullscreen = o.fullscreen;
        wo.vsync = !o.offscreen;
        std::string error;
        window = engine::Window::Open(wo, &error);
        if (!window) {
            engine::Log::Error("cannot open a window: {}; run with --offscreen or --headless to play without one", error);
            return 1;
        }
        window->screenshotFolder = engine::PlayerPrefs::DataDirectory() / "screenshots";
        if (!world.Service<engine::Renderer>().AttachWindow(*window, &error)) {
            engine::Log::Error("cannot start the renderer: {}", error);
            return 1;
        }
        auto& overlay = world.Service<engine::DebugOverlay>();
        window->onKey = [&overlay, &world](int key) {
            if (key == SDLK_F3) overlay.Toggle();
            if (key == SDLK_ESCAPE) BackKey(world);
        };
        overlay.extra = [&world] { ShowPoolCounts(world); };
    }

    FrameStats stats;
    std::unique_ptr<engine::InputScript> script;
    if (!o.script.empty()) {
        std::string error;
        script = engine::InputScript::Load(o.script, error);
        if (!script) {
            engine::Log::Error("{}", error);
            return 2;
        }
        script->host.screenshot = [&window](const std::string& file, std::string& error) {
            if (!window) return error = "a headless run has no picture to save", false;
            if (!window->SaveScreenshot(file)) return error = "cannot write '" + file + "'", false;
            return true;
        };
        script->host.report = [&world, &stats](const std::string& file, std::string& error) {
            if (!WriteReport(file, world, stats)) return error = "cannot write '" + file + "'", false;
            return true;
        };
    }

    if (!world.LoadSceneNow(o.scene)) return 2;

    // Headless and offscreen runs step a fixed dt so they replay exactly; a window follows
    // the wall clock, capped at the target frame rate.
    const bool fixedStep = o.headless || o.offscreen || script;
    std::unique_ptr<StressDriver> stress;
    if (o.stress == "planet") stress = std::make_unique<PlanetStress>(world);
    if (o.stress == "city") stress = std::make_unique<CityStress>(world);
    const long frames = FrameCap(o, world.time.targetFrameRate);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frame = 0;
    for (; frames < 0 || frame < frames; ++frame) {
        if (window && !window->PollEvents(world.input)) break;
        if (script && !script->BeforeFrame(world)) break;
        if (stress) {
            if (stress->Done(o.stressSeconds)) break;
            stress->BeforeFrame();
        }
        const float target = 1.0f / static_cast<float>(std::max(1, world.time.targetFrameRate));
        float dt = target;
        if (!fixedStep) {
            const auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        const auto start = Clock::now();
        world.Step(dt);
        // A stress run measures play, not the start-up and scene loads before it.
        if (!stress || stress->playing()) stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (window) window->Present();
        if (MemoryPolicy::TrimDue(frame + 1)) MemoryPolicy::Trim();
        if (!fixedStep) {
            // vsync usually paces us; this keeps a fast machine at the target rate too.
            const auto due = last + std::chrono::duration<float>(target * 0.98f);
            if (Clock::now() < due) std::this_thread::sleep_until(due);
        }
    }
    int code = 0;
    if (frames >= 0 && frame >= frames) {
        const std::string why = "the run stopped at its cap of " + std::to_string(frames) + " frames";
        if (script) script->CutShort(why);
        if (stress && !stress->failed() && !stress->Done(o.stressSeconds)) {
            engine::Log::Error("stress run: {} before its {} s of play were done", why, o.stressSeconds);
            code = 1;
        }
    }
    if (stress && stress->failed()) {
        engine::Log::Error("stress run: {}", stress->error());
        code = 1;
    }
    if (script && script->failed()) {
        engine::Log::Error("{}", script->error());
        code = 1;
    }
    if (!o.screenshot.empty()) {
        if (!window) {
            engine::Log::Error("--screenshot needs a picture: run with --offscreen or in a window");
            code = 2;
        } else if (!window->SaveScreenshot(o.screenshot)) {
            code = 1;
        }
    }
    if (!o.report.empty() && !WriteReport(o.report, world, stats)) code = 1;
    engine::Log::Info("{} frames, {:.1f} s of game time, frame p50 {:.3f} ms, p99 {:.3f} ms", world.time.frameCount,
                      world.time.time, stats.Percentile(50), stats.Percentile(99));
    return code;
}

}  // namespace ruinbox
