// What the stress benchmarks share: the headless game set up as the executable sets it up for
// `--stress`, one stress run played from the game's first scene, and the percentile the
// figures use (nearest rank, as the run report's frameMs).
//
//   StressBench::SetUpHeadlessGame("ruinbox-city-stress-bench");
//   engine::World world;
//   CityStress stress(world);
//   std::vector<double> ms;
//   if (auto error = StressBench::Play(world, stress, 60, ms)) state.SkipWithError(error->c_str());
//   double p99 = StressBench::Percentile(ms, 99);
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "game/shell/GameComponents.h"
#include "game/shell/StressDriver.h"

namespace StressBench {

// The 8.3 ms of one simulation frame at 120 fps that the game sets itself.
inline constexpr double kBudgetMs = 8.3;

// Content, layers, a quiet log, settings in a scratch folder named `dataFolder` under the
// temporary directory, no audio device, a 1280 x 720 screen and the game's components.
inline void SetUpHeadlessGame(const char* dataFolder) {
    engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
    engine::Layers::Load();
    engine::Log::SetConsoleLevel(engine::LogLevel::Error);
    const auto data = std::filesystem::temp_directory_path() / dataFolder;
    std::filesystem::create_directories(data);
    engine::PlayerPrefs::SetDataDirectory(data);
    engine::AudioSystem::SetUseDevice(false);
    engine::Screen::SetSize(1280, 720);
    RegisterGameComponents();
}

// Loads the first scene into `world` (made current, random state 1) and plays `stress` until
// its seconds are done, adding the time of every frame of play (the driver's input and the
// simulation step) to `playMs`.
// The failure, if the run did not get through.
inline std::optional<std::string> Play(engine::World& world, StressDriver& stress, double seconds,
                                       std::vector<double>& playMs) {
    engine::Random::InitState(1);
    world.MakeCurrent();
    if (!world.LoadSceneNow("OpenGame")) return std::string("the first scene does not load");
    using Clock = std::chrono::steady_clock;
    while (!stress.Done(seconds)) {
        // The driver's presses, resets and switches belong to the frame they start, as in the run.
        const auto start = Clock::now();
        stress.BeforeFrame();
        const float dt = 1.0f / static_cast<float>(std::max(1, world.time.targetFrameRate));
        world.Step(dt);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (stress.playing()) playMs.push_back(ms);
    }
    if (stress.failed()) return stress.error();
    return std::nullopt;
}

inline double Percentile(std::vector<double> s, double p) {
    if (s.empty()) return 0;
    std::sort(s.begin(), s.end());
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(s.size())));
    return s[std::clamp<size_t>(rank, 1, s.size()) - 1];
}

}  // namespace StressBench
