// The executable's command line: what to run and how. Parse() validates everything so the
// rest of the program never sees a bad value; a bad flag exits with code 2.
#pragma once

#include <optional>
#include <string>

namespace ruinbox {

struct AppOptions {
    bool headless = false;
    bool offscreen = false;
    bool fullscreen = false;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;   // --size was on the command line (else a recording's size holds)
    std::string scene = "OpenGame";
    std::optional<unsigned long long> seed;
    std::string dataDir;      // empty: the platform default
    std::optional<long> frames;
    std::string script;
    std::string screenshot;
    std::string report;
    std::string stress;       // "planet" or "city"
    double stressSeconds = 0;
    std::string contentDir;   // empty: the built-in default
    int city = 0;             // the map of a run started straight in "CityDestroy"
    std::string record;       // write the session's inputs into this new file as a script
    std::string gallery;      // draw every weapon's picture and the screens into this folder
    bool drawKeptOnly = false;  // offscreen: draw only the frames that are saved
};

struct ParseResult {
    enum class Outcome { Run, Exit } outcome = Outcome::Run;
    int exitCode = 0;
    AppOptions options;
};

// Parses argv. Help and errors are printed here; `Exit` carries the exit code
// (0 after --help, 2 for bad arguments).
ParseResult ParseCommandLine(int argc, const char* const* argv);

}  // namespace ruinbox
