/*
 * Holds the table of weapon moments, plays one whole session per picture size and writes the index
 * page. RunGallery prepares the folder and picks the sizes; DrawGallery calls Run once per size,
 * with a GalleryDriver hooked in before and after each frame. The sessions all add to one
 * GalleryResult, and the page is written after the last of them because it needs the button names
 * and the missing weapons they collected.
 */
#include "app/Gallery.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "app/GalleryDriver.h"
#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace ruinbox {

namespace fs = std::filesystem;

const std::vector<GalleryMoment>& GalleryMoments() {
    // Planet taps are in planet radii from its centre on screen; city taps in fractions of
    // the screen. A sweep moves the held pointer by that much over the moment (the laser).
    static const std::vector<GalleryMoment> moments = {
        {"planet", "laser", 0, 101, -0.45f, 0.15f, 0.9f, -0.3f, 1.6f, "the beam burning a furrow across the crust"},
        {"planet", "big-rocket", 1, 102, 0.1f, 0.2f, 0, 0, 0.9f, "the rocket an instant before it hits"},
        {"planet", "laser-ship", 2, 103, 0.0f, 0.1f, 0, 0, 3.0f, "the ship on its pass, firing"},
        {"planet", "meteorite", 3, 104, 0.2f, 0.1f, 0, 0, 0.8f, "the rock falling in with its trail"},
        {"planet", "rocket-salvo", 4, 105, -0.1f, 0.2f, 0, 0, 0.7f, "the salvo converging on the tap"},
        {"planet", "laser-ship-2", 5, 106, 0.1f, -0.1f, 0, 0, 3.0f, "the twin-beam ship burning the surface"},
        {"planet", "ship-shield", 6, 107, 0.0f, 0.0f, 0, 0, 2.5f, "the shielded ship holding its ground"},
        {"planet", "warship", 7, 108, -0.1f, 0.1f, 0, 0, 3.0f, "the warship's broadside"},
        {"planet", "electric-bomb", 8, 109, 0.15f, 0.15f, 0, 0, 4.2f, "the bomb's detonation, a ball of arcs"},
        {"planet", "twin-dragon", 9, 110, 0.0f, 0.2f, 0, 0, 7.0f, "the twin dragon crawling and burning"},
        {"planet", "black-hole", 10, 111, 0.1f, 0.0f, 0, 0, 2.2f, "the black hole mid-bite"},
        {"planet", "meteorite-shower", 11, 112, 0.0f, 0.15f, 0, 0, 1.4f, "the shower pounding the crust"},
        {"planet", "thunder", 12, 113, 0.05f, 0.1f, 0, 0, 0.12f, "the bolt striking"},
        {"planet", "planet-destroyer", 13, 114, 0.0f, 0.0f, 0, 0, 4.0f, "the destroyer's beam into the core"},
        {"planet", "space-worm", 14, 115, 0.1f, 0.1f, 0, 0, 3.5f, "the worm digging through the crust"},
        {"city", "rocket", 0, 201, 0.5f, 0.55f, 0, 0, 1.2f, "the rocket striking a tower"},
        {"city", "meteoroid", 1, 202, 0.5f, 0.55f, 0, 0, 1.3f, "the rock smashing in"},
        {"city", "bomber", 2, 203, 0.5f, 0.55f, 0, 0, 3.0f, "the bomber's stick falling across the streets"},
        {"city", "helicopter", 3, 204, 0.5f, 0.55f, 0, 0, 3.0f, "the helicopter strafing"},
        {"city", "dragon", 4, 205, 0.5f, 0.55f, 0, 0, 5.5f, "the dragon's flame"},
        {"city", "tornado", 5, 206, 0.5f, 0.55f, 0, 0, 4.0f, "the tornado lifting debris"},
        {"city", "rhino", 6, 207, 0.5f, 0.62f, 0, 0, 3.0f, "the rhino ramming a building"},
        {"city", "nuclear-bomb", 7, 208, 0.5f, 0.55f, 0, 0, 3.8f, "the nuclear mushroom"},
        {"city", "black-hole", 8, 209, 0.5f, 0.55f, 0, 0, 2.0f, "the black hole tearing a block apart"},
        {"city", "earthquake", 9, 210, 0.5f, 0.55f, 0, 0, 3.0f, "the quake shaking the towers down"},
        {"city", "thunder", 10, 211, 0.5f, 0.55f, 0, 0, 0.15f, "the bolt striking"},
    };
    return moments;
}

namespace {

// Works for element text and for attributes in double quotes. Single quotes pass unchanged, so
// attributes on the page must keep double quotes. One pass over the input means that an inserted
// "&amp;" is not escaped a second time.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Image names come from GalleryPictureName, which the driver also saves under, so links and files
// agree. They are relative to the page, so the folder can be moved as a whole.
bool WriteIndex(const fs::path& folder, const std::vector<std::pair<int, int>>& sizes, const GalleryResult& result) {
    std::ofstream out(folder / "index.html");
    out << "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Ruinbox gallery</title>\n"
           "<style>body{background:#15161c;color:#e8e6e0;font-family:sans-serif;margin:24px}"
           "h2{margin-top:40px}figure{display:inline-block;vertical-align:top;margin:0 16px 24px 0}"
           "figure img{height:420px;display:block;border:1px solid #333}"
           "figcaption{margin-top:6px;font-size:14px}.missing{color:#e0a050}</style></head><body>\n"
           "<h1>Ruinbox: every weapon at work</h1>\n";
    auto row = [&](const std::string& title, const std::string& name, const std::string& caption) {
        out << "<h2>" << Escape(title) << "</h2>\n<p>" << Escape(caption) << "</p>\n";
        for (const auto& [w, h] : sizes)
            out << "<figure><img src=\"" << Escape(GalleryPictureName(name, w, h)) << "\" alt=\"" << Escape(title) << " at " << w
                << "x" << h << "\"><figcaption>" << w << " x " << h << "</figcaption></figure>\n";
    };
    row("Home screen", "home", "The first screen.");
    row("Planet select screen", "planet-select", "Choosing the planet.");
    row("Planet gameplay screen", "planet-gameplay", "The planet before any weapon struck.");
    row("City select screen", "city-select", "Choosing the city.");
    row("City gameplay screen", "city-gameplay", "The city before any weapon struck.");
    for (const GalleryMoment& m : GalleryMoments()) {
        const std::string name = std::string(m.mode) + "-" + m.name;
        // No title is found when the session ended before the gameplay screen or the button lies
        // past the weapon list; the table's own name then stands in.
        const auto shown = result.titles.find(name);
        const std::string title = fmt::format("{} ({} weapon)", shown != result.titles.end() ? shown->second : m.name, m.mode);
        // Relies on the "mode name: reason" lines written by GalleryDriver::Weapons. The colon is
        // part of the prefix because "planet laser" would also match "planet laser-ship: ...".
        const auto missing = std::find_if(result.missing.begin(), result.missing.end(), [&](const std::string& s) {
            return s.rfind(fmt::format("{} {}:", m.mode, m.name), 0) == 0;
        });
        if (missing != result.missing.end()) {
            out << "<h2>" << Escape(title) << "</h2>\n<p class=\"missing\">Not drawn: " << Escape(*missing)
                << ". Its moment is " << Escape(m.moment) << ".</p>\n";
            continue;
        }
        row(title, name, fmt::format("{} ({:.2f} s after the tap, seed {})", m.moment, m.seconds, m.seed));
    }
    out << "</body></html>\n";
    return static_cast<bool>(out);
}

}  // namespace

GalleryResult DrawGallery(const AppOptions& options, const std::vector<std::pair<int, int>>& sizes, bool untouched) {
    GalleryResult result;
    const fs::path folder = options.gallery;
    for (const auto& [w, h] : sizes) {
        // A fresh copy for each size, so what is set and cleared here does not carry over to the
        // next one. A --seed from the command line is replaced, which keeps the pictures the same
        // from run to run.
        AppOptions o = options;
        o.offscreen = true;
        o.width = w, o.height = h, o.sizeGiven = true;
        o.seed = kGalleryStartSeed;
        o.gallery.clear();
        o.script.clear();
        o.record.clear();
        // Each size starts from no stored settings, in a folder of its own, so the player's
        // settings neither change the pictures nor are changed by them.
        std::string scratch = (fs::temp_directory_path() / "ruinbox-gallery-XXXXXX").string();
        // mkdtemp fills in the six X's in place, so scratch holds the real path afterwards. A
        // folder named with --data-dir is used as it stands and is not deleted at the end.
        const bool ownData = options.dataDir.empty() && mkdtemp(scratch.data());
        if (ownData) o.dataDir = scratch;
        GalleryDriver driver(folder, w, h, untouched, result);
        RunHooks hooks;
        bool started = false;
        // The world is first reachable from inside Run, so drawing is switched off on the first
        // call. The answer is false once the driver has finished or failed.
        hooks.beforeFrame = [&](engine::World& world) {
            if (!started) {
                // Only the pictures are drawn; the frames between are stepped alone.
                world.Service<engine::Renderer>().drawEachFrame = false;
                started = true;
            }
            return driver.BeforeFrame(world);
        };
        hooks.afterFrame = [&](engine::World& world, engine::Window& window) { driver.AfterFrame(world, window); };
        const int code = Run(o, hooks);
        std::error_code ec;
        // Deleted only after Run has returned. With ec passed in, a folder that cannot be removed
        // neither throws nor counts as a failure.
        if (ownData) fs::remove_all(scratch, ec);
        if (code != 0 || driver.failed())
            result.failed.push_back(fmt::format("{}x{}: {}", w, h, driver.failed() ? driver.error() : "the run failed"));
    }
    WriteIndex(folder, sizes, result);
    return result;
}

int RunGallery(const AppOptions& options) {
    std::error_code ec;
    const fs::path folder = options.gallery;
    // The error code is not looked at: the is_directory test below decides, and it also accepts a
    // folder that was there before.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) {
        engine::Log::Error("--gallery '{}' is not a folder and cannot be made one", folder.string());
        return 2;
    }
    std::vector<std::pair<int, int>> sizes = {{1080, 2340}, {1280, 720}};
    if (options.sizeGiven) sizes = {{options.width, options.height}};
    const GalleryResult result = DrawGallery(options, sizes);
    for (const std::string& m : result.missing) engine::Log::Warn("gallery: no picture of the {}", m);
    for (const std::string& f : result.failed) engine::Log::Error("gallery: {}", f);
    // Pictures count once per size and missing weapons once in all: with the 26 rows of the table
    // and both default sizes, a full gallery reports 52 pictures. Missing weapons do not affect
    // the exit code.
    engine::Log::Info("gallery: {} weapon pictures, {} weapons not in this build, {} failures; index at {}", result.drawn,
                      result.missing.size(), result.failed.size(), (folder / "index.html").string());
    return result.failed.empty() ? 0 : 1;
}

}  // namespace ruinbox
