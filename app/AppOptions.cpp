#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <regex>

namespace ruinbox {

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    ParseResult result;
    AppOptions& o = result.options;
    CLI::App app{"Ruinbox: pick a planet or a city and a weapon, tap, and watch it fall apart."};
    app.set_version_flag("--version", "Ruinbox " RUINBOX_VERSION);

    std::string size;
    std::string stress;
    long frames = -1;
    unsigned long long seed = 0;

    auto* headless = app.add_flag("--headless", o.headless, "Run without a window, GPU or audio device, at a fixed time step");
    auto* offscreen = app.add_flag("--offscreen", o.offscreen, "Render without a display (SDL offscreen driver)");
    headless->excludes(offscreen);
    app.add_option("--size", size, "Window or screen size in pixels, WxH (default 1280x720)");
    app.add_option("--scene", o.scene, "Scene to start in (default OpenGame)");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source, for reproducible runs");
    app.add_option("--data-dir", o.dataDir, "Folder for stored settings (default $XDG_DATA_HOME/ruinbox)");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--script", o.script, "Play a JSON list of input steps, then exit")->check(CLI::ExistingFile);
    app.add_option("--screenshot", o.screenshot, "Write a PNG after the last frame");
    app.add_option("--report", o.report, "Write a JSON summary at the end");
    auto* stressOpt = app.add_option("--stress", stress, "Run a built-in heavy scenario headless: planet or city")
                          ->check(CLI::IsMember({"planet", "city"}));
    auto* secondsOpt = app.add_option("--seconds", o.stressSeconds, "Length of a --stress run in game seconds")
                           ->check(CLI::PositiveNumber);
    stressOpt->needs(secondsOpt);
    secondsOpt->needs(stressOpt);
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    app.add_option("--content", o.contentDir,
                   "Content folder (default: RUINBOX_CONTENT, else the installed one beside the executable, "
                   "else the source tree's)")
        ->check(CLI::ExistingDirectory);

    try {
        app.parse(argc, argv);
        if (!size.empty()) {
            static const std::regex re(R"(^([0-9]{1,5})x([0-9]{1,5})$)");
            std::smatch m;
            if (!std::regex_match(size, m, re)) throw CLI::ValidationError("--size", "expected WxH, e.g. 1280x720");
            o.width = std::stoi(m[1]);
            o.height = std::stoi(m[2]);
            if (o.width < 64 || o.height < 64 || o.width > 16384 || o.height > 16384)
                throw CLI::ValidationError("--size", "each side must be between 64 and 16384 pixels");
        }
        if (o.headless && !o.screenshot.empty())
            throw CLI::ValidationError("--screenshot", "needs a picture: use --offscreen or a window, not --headless");
        if (o.scene.empty() || o.scene.find_first_of("/\\.") != std::string::npos)
            throw CLI::ValidationError("--scene", "expected a scene name such as OpenGame");
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        result.outcome = ParseResult::Outcome::Exit;
        result.exitCode = code == 0 ? 0 : 2;
        return result;
    }
    if (*seedOpt) o.seed = seed;
    if (*framesOpt) o.frames = frames;
    o.stress = stress;
    if (!o.stress.empty()) o.headless = true;
    return result;
}

}  // namespace ruinbox
