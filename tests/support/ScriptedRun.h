// One run of the real executable in a fresh temporary folder (its own data directory), as a
// player would drive it through a script, with the run's log and the reports it wrote:
//
//   ScriptedRun run;
//   run.Start("--headless", "1280x720", R"([ {"wait": 1.5}, {"click": "bt_astrivex"} ])");
//   ASSERT_EQ(run.rc, 0) << run.log;
//   nlohmann::json r = run.Read("report.json");   // the end-of-run report
//
// A second Start in the same folder is the player's next session: stored settings survive.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ScratchFolder.h"

class ScriptedRun {
public:
    ScriptedRun() = default;
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    // A file in the run's folder, for script steps that write one.
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path DataDir() const { return dir / "data"; }

    // Plays `script` (a JSON list of steps) in `mode` ("--headless" or "--offscreen") at `size`;
    // the end-of-run report goes to "report.json".
    int Start(const std::string& mode, const std::string& size, const std::string& script) {
        std::ofstream(dir / "script.json") << script;
        const std::string cmd = (environment.empty() ? "" : environment + " ") + std::string(RUINBOX_EXE) + " " +
                                mode + " --size " + size + " --seed 7 --data-dir " + DataDir().string() +
                                " --script " + Path("script.json") + " --report " + Path("report.json") + " > " +
                                Path("log.txt") + " 2>&1";
        rc = std::system(cmd.c_str());
        std::ifstream logFile(dir / "log.txt");
        log.assign(std::istreambuf_iterator<char>(logFile), {});
        return rc;
    }
    nlohmann::json Read(const std::string& name) const {
        std::ifstream in(dir / name);
        return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    }

    ScratchFolder scratch{"ruinbox-run"};
    const std::filesystem::path dir = scratch.path();
    std::string environment;  // "NAME=value ..." set for the run's process only
    int rc = -1;
    std::string log;
};
