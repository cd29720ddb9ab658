/*
 * Turns argv into an AppOptions, or into an exit code when the program should stop at once. CLI11
 * handles the flags, their conflicts and the simple checks; size, frames, seed and seconds arrive
 * as text and are converted by hand after the parse. Those conversions throw CLI::ValidationError,
 * a kind of CLI::ParseError, so library errors, help requests and range errors leave through one
 * catch block. Modes implied by other options are switched on after that block, once the checks
 * have passed.
 */
#include "app/AppOptions.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>

namespace ruinbox {
namespace {

// Longest runs the command line accepts: about twelve days of frames at 90 per second, and
// a week of stress play. Anything above is a typo, not a plan.
constexpr unsigned long long kMaxFrames = 100'000'000;
constexpr double kMaxStressSeconds = 7 * 24 * 3600.0;

// A whole number written in plain decimal digits, within [0, max].
unsigned long long WholeNumber(const std::string& text, const char* flag, unsigned long long max) {
    unsigned long long v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character it cannot use, so "12x" leaves ptr short of end, and
    // "-5" or " 5" gives an error. The largest 64-bit value, 18446744073709551615, has 20 digits;
    // longer text, such as a long run of leading zeros, is refused even if its value would fit.
    if (text.empty() || text.size() > 20 || ptr != end || ec != std::errc() || v > max)
        throw CLI::ValidationError(flag, "expected a whole number from 0 to " + std::to_string(max));
    return v;
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    ParseResult result;
    AppOptions& o = result.options;
    CLI::App app{"Ruinbox: pick a planet or a city and a weapon, tap, and watch it fall apart."};
    app.set_version_flag("--version", "Ruinbox " RUINBOX_VERSION);

    // Bound as plain strings, so CLI11 converts none of them; they reach the options only through
    // the code after app.parse.
    std::string size;
    std::string stress;
    std::string frames;
    std::string seed;
    std::string seconds;

    auto* headless = app.add_flag("--headless", o.headless, "Run without a window, GPU or audio device, at a fixed time step");
    auto* offscreen = app.add_flag("--offscreen", o.offscreen, "Render without a display (SDL offscreen driver)");
    headless->excludes(offscreen);
    app.add_option("--size", size, "Window or screen size in pixels, WxH (default 1280x720)");
    app.add_option("--scene", o.scene, "Scene to start in (default OpenGame)");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random source, for reproducible runs");
    auto* dataDirOpt = app.add_option("--data-dir", o.dataDir, "Folder for stored settings (default $XDG_DATA_HOME/ruinbox)");
    auto* framesOpt = app.add_option("--frames", frames, "Stop after N frames");
    app.add_option("--script", o.script, "Play a JSON list of input steps, then exit")->check(CLI::ExistingFile);
    auto* screenshotOpt = app.add_option("--screenshot", o.screenshot, "Write a PNG after the last frame");
    auto* reportOpt = app.add_option("--report", o.report, "Write a JSON summary at the end");
    auto* stressOpt = app.add_option("--stress", stress, "Run a built-in heavy scenario headless: planet or city")
                          ->check(CLI::IsMember({"planet", "city"}));
    auto* secondsOpt = app.add_option("--seconds", seconds, "Length of a --stress run in game seconds");
    // needs() binds one way, so both calls are required: --stress without a length is refused, and
    // so is --seconds without a scenario.
    stressOpt->needs(secondsOpt);
    secondsOpt->needs(stressOpt);
    app.add_option("--city", o.city, "City map a run started in the CityDestroy scene shows (catalogue index, default 0)")
        ->check(CLI::Range(0, 63));
    auto* recordOpt = app.add_option("--record", o.record,
                                     "Write the session's inputs as a --script file that replays it (a new file; F9 in "
                                     "a window records into the data folder's recordings/)");
    auto* galleryOpt = app.add_option("--gallery", o.gallery,
                                      "Draw each weapon at work, the screens and an index.html into this folder, offscreen");
    // --stress has to be named beside --headless: it sets o.headless only after the parse, so
    // excluding the --headless flag alone would let a stress run through.
    recordOpt->excludes(headless)->excludes(stressOpt);
    app.add_flag("--draw-kept-only", o.drawKeptOnly,
                 "Offscreen: draw only the frames that are saved (screenshot steps, --screenshot); the others are "
                 "stepped without drawing, which is quicker and ends in the same state")
        ->needs(offscreen);
    galleryOpt->excludes(headless)->excludes(recordOpt)->excludes(stressOpt);
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen");
    app.add_option("--content", o.contentDir,
                   "Content folder (default: RUINBOX_CONTENT, else the installed one beside the executable, "
                   "else the source tree's)")
        ->check(CLI::ExistingDirectory);

    try {
        app.parse(argc, argv);
        if (!size.empty()) {
            // At most five digits a side keeps std::stoi inside int (99999 at the most), so it
            // cannot throw; the narrower range is checked below.
            static const std::regex re(R"(^([0-9]{1,5})x([0-9]{1,5})$)");
            std::smatch m;
            if (!std::regex_match(size, m, re)) throw CLI::ValidationError("--size", "expected WxH, e.g. 1280x720");
            o.width = std::stoi(m[1]);
            o.height = std::stoi(m[2]);
            o.sizeGiven = true;
            if (o.width < 64 || o.height < 64 || o.width > 16384 || o.height > 16384)
                throw CLI::ValidationError("--size", "each side must be between 64 and 16384 pixels");
        }
        // An empty name would silently fall back to the player's real folder or write nothing.
        for (auto [opt, value] : {std::pair{dataDirOpt, &o.dataDir}, {reportOpt, &o.report}, {screenshotOpt, &o.screenshot},
                                  {recordOpt, &o.record}, {galleryOpt, &o.gallery}})
            if (*opt && value->empty()) throw CLI::ValidationError(opt->get_name(), "needs a non-empty path");
        // Asks whether the flag was given, not whether its text is filled, so an empty value
        // reaches WholeNumber and is refused, and "--frames 0" is stored as 0 rather than as no
        // limit.
        if (*framesOpt) o.frames = static_cast<long>(WholeNumber(frames, "--frames", kMaxFrames));
        if (*seedOpt) o.seed = WholeNumber(seed, "--seed", std::numeric_limits<unsigned long long>::max());
        if (*secondsOpt) {
            double v = 0;
            const auto [ptr, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), v);
            // For a double, from_chars also accepts "inf" and "nan", hence the isfinite test.
            // "2.5s" fails because ptr stops at the s.
            if (seconds.empty() || ptr != seconds.data() + seconds.size() || ec != std::errc() || !std::isfinite(v) ||
                v <= 0 || v > kMaxStressSeconds)
                throw CLI::ValidationError("--seconds", "expected game seconds above 0 and at most " +
                                                            std::to_string(static_cast<long>(kMaxStressSeconds)));
            o.stressSeconds = v;
        }
        if (o.headless && !o.screenshot.empty())
            throw CLI::ValidationError("--screenshot", "needs a picture: use --offscreen or a window, not --headless");
        if (o.scene.empty() || o.scene.find_first_of("/\\.") != std::string::npos)
            throw CLI::ValidationError("--scene", "expected a scene name such as OpenGame");
    } catch (const CLI::ParseError& e) {
        // exit() prints the help, version or error text. It returns 0 for help and version and the
        // library's own code for an error, which becomes 2 here.
        const int code = app.exit(e);
        result.outcome = ParseResult::Outcome::Exit;
        result.exitCode = code == 0 ? 0 : 2;
        return result;
    }
    o.stress = stress;
    if (!o.stress.empty()) o.headless = true;
    if (!o.gallery.empty()) o.offscreen = true;
    return result;
}

}  // namespace ruinbox
