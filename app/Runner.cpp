#include "app/Runner.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/FrameStats.h"
#include "app/Registration.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"

namespace ruinbox {
namespace {

std::string ContentDir(const AppOptions& o) {
    if (!o.contentDir.empty()) return o.contentDir;
    if (const char* env = std::getenv("RUINBOX_CONTENT"); env && *env) return env;
    return RUINBOX_CONTENT_DIR;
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

}  // namespace

int Run(const AppOptions& o) {
    engine::Resources::SetContentRoot(ContentDir(o));
    if (!engine::Layers::Load()) {
        engine::Log::Error("content folder '{}' has no usable Settings/layers.json", ContentDir(o));
        return 2;
    }
    if (o.seed) engine::Random::InitState(*o.seed);
    engine::Screen::SetSize(o.width, o.height);
    if (!o.headless) {
        engine::Log::Error("this build runs headless only so far: pass --headless");
        return 2;
    }

    engine::World world;
    if (!ConfigureGame(world, o)) return 2;
    std::string error;
    if (!world.LoadSceneNow(o.scene, &error)) return 2;

    FrameStats stats;
    const long frames = o.frames.value_or(-1);
    using Clock = std::chrono::steady_clock;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        const float dt = 1.0f / static_cast<float>(std::max(1, world.time.targetFrameRate));
        const auto start = Clock::now();
        world.Step(dt);
        stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (frames < 0 && frame >= 60 * 60 * 60) break;  // an unattended headless run stops after an hour
    }
    if (!o.report.empty() && !WriteReport(o.report, world, stats)) return 1;
    engine::Log::Info("{} frames, {:.1f} s of game time, frame p50 {:.3f} ms, p99 {:.3f} ms", world.time.frameCount,
                      world.time.time, stats.Percentile(50), stats.Percentile(99));
    return 0;
}

}  // namespace ruinbox
