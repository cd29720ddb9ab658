#include "app/Runner.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <tuple>
#include <utility>

#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_keycode.h>
#if __has_include(<imgui.h>)
#include <imgui.h>
#define RUINBOX_HAVE_IMGUI 1
#endif

#include <nlohmann/json.hpp>

#include "app/BackKey.h"
#include "app/FrameStats.h"
#include "app/FramePacer.h"
#include "app/Gallery.h"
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
#include "engine/ui/SessionRecorder.h"
#include "game/city/CityStress.h"
#include "game/planet/PlanetStress.h"
#include "game/shell/GameReport.h"

namespace ruinbox {
namespace {

engine::ContentFound FindGameContent(const AppOptions& o) {
    const char* env = std::getenv("RUINBOX_CONTENT");
    return engine::FindContent({o.contentDir, env ? env : "", RUINBOX_CONTENT_BESIDE_EXE, RUINBOX_CONTENT_DIR, {}});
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

// Where a run's inputs go: into the recorder of a window run (F9, --record), which keeps the
// session from its start. Null for headless runs.
std::unique_ptr<engine::SessionRecorder> StartRecorder(const AppOptions& o, uint64_t seed, bool& refused) {
    refused = false;
    if (o.headless) return nullptr;
    auto recorder = std::make_unique<engine::SessionRecorder>(seed, engine::Screen::width(), engine::Screen::height());
    if (!o.record.empty()) {
        std::string error;
        if (!recorder->Record(o.record, error)) {
            engine::Log::Error("--record {}", error);
            refused = true;
            return nullptr;
        }
        engine::Log::Info("recording the session into {}", o.record);
    }
    return recorder;
}

// The frame just stepped as a PNG; a run that draws only the frames it keeps draws it now.
bool SaveFrame(engine::World& world, engine::Window& window, const std::string& file) {
    auto& renderer = world.Service<engine::Renderer>();
    if (!renderer.drawEachFrame) renderer.RenderFrame();
    return window.SaveScreenshot(file);
}

void ToggleRecording(engine::SessionRecorder& recorder, const engine::World& world) {
    if (recorder.recording()) return recorder.Stop(world);
    std::string error;
    const auto path = recorder.RecordFresh(engine::PlayerPrefs::DataDirectory() / "recordings", error);
    if (path.empty())
        engine::Log::Error("recording not started: {}", error);
    else
        engine::Log::Info("recording the session into {} (F9 stops)", path.string());
}

}  // namespace

bool WriteReport(const std::string& path, engine::World& world, const FrameStats* stats) {
    nlohmann::json r;
    r["scene"] = world.activeSceneName();
    r["gameTime"] = world.time.time;
    r["frames"] = world.time.frameCount;
    const FrameStats none;
    const FrameStats& s = stats ? *stats : none;
    r["frameMs"] = {{"p50", s.Percentile(50)}, {"p99", s.Percentile(99)}, {"max", s.Max()}};
    AddGameReport(world, r);
    std::ofstream out(path);
    out << r.dump(2) << "\n";
    if (!out) {
        engine::Log::Error("cannot write the report to '{}'", path);
        return false;
    }
    return true;
}

int Run(const AppOptions& options, const RunHooks& hooks) {
    if (!options.gallery.empty()) return RunGallery(options);
    AppOptions o = options;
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
    // A recording says which seed and screen size its session started with.
    std::unique_ptr<engine::InputScript> script;
    if (!o.script.empty()) {
        std::string error;
        script = engine::InputScript::Load(o.script, error);
        if (!script) {
            engine::Log::Error("{}", error);
            return 2;
        }
        if (script->seed() && !o.seed) o.seed = *script->seed();
        if (script->size() && !o.sizeGiven) std::tie(o.width, o.height) = *script->size();
        if (script->size() && o.sizeGiven && *script->size() != std::pair{o.width, o.height})
            engine::Log::Warn("script {} was recorded at {}x{}; played at {}x{} its points land elsewhere", o.script,
                              script->size()->first, script->size()->second, o.width, o.height);
    }
    const uint64_t seed = o.seed.value_or(engine::Random::kDefaultSeed);
    engine::Random::InitState(seed);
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
    }
    bool refused = false;
    std::unique_ptr<engine::SessionRecorder> recorder = StartRecorder(o, seed, refused);
    if (refused) return 2;
    if (window) {
        auto& overlay = world.Service<engine::DebugOverlay>();
        window->onKey = [&overlay, &world, rec = recorder.get()](int key) {
            if (key == SDLK_F3) overlay.Toggle();
            if (key == SDLK_F9) ToggleRecording(*rec, world);
            if (key == SDLK_ESCAPE) {
                rec->Key("Escape");
                BackKey(world);
            }
        };
        overlay.extra = [&world] { ShowPoolCounts(world); };
    }

    FrameStats stats;
    if (script) {
        script->host.screenshot = [&window, &world](const std::string& file, std::string& error) {
            if (!window) return error = "a headless run has no picture to save", false;
            if (!SaveFrame(world, *window, file)) return error = "cannot write '" + file + "'", false;
            return true;
        };
        script->host.report = [&world, &stats](const std::string& file, std::string& error) {
            if (!WriteReport(file, world, &stats)) return error = "cannot write '" + file + "'", false;
            return true;
        };
        script->host.resize = [&window](int w, int h, std::string&) {
            if (window)
                window->Resize(w, h);
            else
                engine::Screen::SetSize(w, h);
            return true;
        };
        script->host.key = [&world, rec = recorder.get()](const std::string& key, std::string&) {
            if (rec) rec->Key(key);
            BackKey(world);
            return true;
        };
    }

    if (o.drawKeptOnly) world.Service<engine::Renderer>().drawEachFrame = false;
    if (!world.LoadSceneNow(o.scene)) return 2;

    // Every run steps a fixed dt, so any session replays exactly. A window the player drives
    // is paced by the wall clock to the target frame rate (FramePacer); a machine that cannot
    // step that fast plays slower rather than in bigger steps.
    const bool paced = window && !o.offscreen && !script;
    std::unique_ptr<StressDriver> stress;
    if (o.stress == "planet") stress = std::make_unique<PlanetStress>(world);
    if (o.stress == "city") stress = std::make_unique<CityStress>(world);
    const long frames = FrameCap(o, world.time.targetFrameRate);
    using Clock = std::chrono::steady_clock;
    FramePacer pacer(Clock::now());
    long frame = 0;
    for (; frames < 0 || frame < frames; ++frame) {
        if (hooks.beforeFrame && !hooks.beforeFrame(world)) break;
        if (window && !window->PollEvents(world.input)) break;
        if (script && !script->BeforeFrame(world)) break;
        if (recorder) recorder->Observe(world);
        // A stress driver's presses, resets and planet switches are what a player's input
        // does inside a frame, so its work is timed with the frame it starts.
        auto start = Clock::now();
        if (stress) {
            if (stress->Done(o.stressSeconds)) break;
            stress->BeforeFrame();
        }
        const float dt = 1.0f / static_cast<float>(std::max(1, world.time.targetFrameRate));
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
        bool shown = true;
        if (paced) {
            shown = pacer.ShowFrame(Clock::now(), step);
            world.Service<engine::Renderer>().drawEachFrame = shown;
        }
        if (!stress) start = Clock::now();
        world.Step(dt);
        // A stress run measures play, not the start-up and scene loads before it.
        if (!stress || stress->playing()) stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (hooks.afterFrame && window) hooks.afterFrame(world, *window);
        if (window && shown) {
            window->recordingMark = recorder && recorder->recording();
            window->Present();
        }
        if (MemoryPolicy::TrimDue(frame + 1)) MemoryPolicy::Trim();
        if (paced) {
            const auto next = pacer.FrameDone(Clock::now(), step);
            if (Clock::now() < next) std::this_thread::sleep_until(next);
        }
    }
    if (recorder) recorder->Stop(world);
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
        } else if (!SaveFrame(world, *window, o.screenshot)) {
            code = 1;
        }
    }
    if (!o.report.empty() && !WriteReport(o.report, world, &stats)) code = 1;
    engine::Log::Info("{} frames, {:.1f} s of game time, frame p50 {:.3f} ms, p99 {:.3f} ms", world.time.frameCount,
                      world.time.time, stats.Percentile(50), stats.Percentile(99));
    return code;
}

}  // namespace ruinbox
