// The screens driven through the real executable like a player: open the settings from the
// home screen, switch the sound off, close the popup, and read the run report; the stored
// switches heard at the next start; many trips home; the city button.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ScriptedRun.h"

namespace fs = std::filesystem;

namespace {

// Writes a script, runs the executable on it through the shell and judges the session only by the
// exit code and the JSON report. Each check prints the log or the report, since nothing else tells
// what happened in the other process.
TEST(ScreensScenario, SettingsSwitchSoundOffAndCloseLeaveNoPopupAndAStoredZero) {
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-screens-scn-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `tmpl` has to be a mutable string
    // and `dir` can only be taken from it afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const fs::path script = dir / "script.json";
    const fs::path report = dir / "report.json";
    // The unnamed stream closes at the end of this statement, so the whole script is on disk
    // before the executable is started.
    std::ofstream(script) << R"([ {"wait": 1.5}, {"click": "bt_setting"}, {"wait": 0.5}, {"click": "bt_sound"},
                                 {"click": "bt_close"}, {"wait": 0.5} ])";
    const std::string cmd = std::string(RUINBOX_EXE) + " --headless --data-dir " + (dir / "data").string() +
                            " --script " + script.string() + " --report " + report.string() + " > " +
                            (dir / "log.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream logFile(dir / "log.txt");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    ASSERT_EQ(rc, 0) << log;
    std::ifstream in(report);
    ASSERT_TRUE(in) << log;
    // With exceptions turned off, a broken report gives a discarded value, which the is_object
    // check turns into a failure that shows the log.
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_object()) << log;
    ASSERT_TRUE(j.contains("screens")) << j.dump();
    // An empty list would pass this loop; the search for UIHome below is what rules that out.
    for (const auto& s : j["screens"]) EXPECT_NE(s.get<std::string>(), "PopupSettingHome") << j.dump();
    bool home = false;
    for (const auto& s : j["screens"]) home = home || s == "UIHome";
    EXPECT_TRUE(home) << j.dump();
    ASSERT_TRUE(j.contains("prefs")) << j.dump();
    // The fallback -1 is neither on nor off, so a missing key fails instead of passing for a
    // stored 0.
    EXPECT_EQ(j["prefs"].value("SoundOn", -1), 0) << j.dump();
    std::error_code ec;
    // Reached only when no ASSERT has failed, so a run stopped by one leaves its folder and log
    // behind. The error code keeps a failed removal from throwing.
    fs::remove_all(dir, ec);
}

// A report without "screens" counts as an empty list and answers false, so an expected false
// proves little unless another check shows the list is there.
bool Lists(const nlohmann::json& report, const char* screen) {
    for (const auto& s : report.value("screens", nlohmann::json::array()))
        if (s == screen) return true;
    return false;
}

// Home screens handed out and not given back, from the report's pools.
int LiveHomeScreens(const nlohmann::json& report) {
    // A missing level falls through to an empty object and ends as -1, which matches neither of
    // the counts expected below, 0 and 1.
    return report.value("pools", nlohmann::json::object()).value("UI/UIHome", nlohmann::json::object()).value("active", -1);
}

TEST(ScreensScenario, SwitchesStoredInOneSessionAreHeardSoInTheNext) {
    ScriptedRun run;
    ASSERT_FALSE(run.dir.empty());
    ASSERT_EQ(run.Start("--headless", "1280x720",
                        R"([ {"wait": 1.5}, {"click": "bt_setting"}, {"wait": 0.5}, {"click": "bt_sound"},
                             {"click": "bt_close"}, {"wait": 0.5} ])"),
              0)
        << run.log;
    EXPECT_EQ(run.Read("report.json")["audio"].value("SoundVolume", 1.0f), -90.0f) << run.log;
    // The next session, played by the same player: nothing touched, sound stays off.
    ASSERT_EQ(run.Start("--headless", "1080x2340", R"([ {"wait": 1.5} ])"), 0) << run.log;
    const nlohmann::json r = run.Read("report.json");
    ASSERT_TRUE(r.contains("audio")) << r.dump();
    EXPECT_EQ(r["prefs"].value("SoundOn", -1), 0) << r.dump();
    EXPECT_EQ(r["audio"].value("SoundVolume", 1.0f), -90.0f) << r["audio"].dump();
    // Music was never touched and must stay at 0 dB: the stored sound switch may not mute both.
    EXPECT_EQ(r["audio"].value("MusicVolume", 1.0f), 0.0f) << r["audio"].dump();
}

TEST(ScreensScenario, StoredSwitchesAreHonouredAtStart) {
    struct Case {
        const char* stored;  // prefs.json as an earlier session left it
        float sound, music;  // dB
    };
    // The first two cases store one key only, and the absent one is expected at 0 dB, so a switch
    // that was never stored counts as on.
    const Case cases[] = {{R"({"SoundOn": 0})", -90, 0}, {R"({"MusicOn": 0})", 0, -90},
                          {R"({"SoundOn": 0, "MusicOn": 0})", -90, -90}, {R"({"SoundOn": 1, "MusicOn": 1})", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ScriptedRun run;
        ASSERT_FALSE(run.dir.empty());
        std::filesystem::create_directories(run.DataDir());
        // The preferences must be in place before Start, as the script only waits and never
        // touches a switch.
        std::ofstream(run.DataDir() / "prefs.json") << c.stored;
        ASSERT_EQ(run.Start("--headless", "1280x720", R"([ {"wait": 1.2} ])"), 0) << run.log;
        const nlohmann::json audio = run.Read("report.json").value("audio", nlohmann::json::object());
        EXPECT_EQ(audio.value("SoundVolume", 1.0f), c.sound) << audio.dump();
        EXPECT_EQ(audio.value("MusicVolume", 1.0f), c.music) << audio.dump();
    }
}

TEST(ScreensScenario, ManyTripsIntoThePlanetModeLeaveOneHomeScreen) {
    std::string script = R"([ {"wait": 1.5})";
    // Every piece begins with a comma, so the opening wait must stay in front for valid JSON. Five
    // trips add 20 steps and 5 x (1.2 + 0.8) = 10 seconds of waiting.
    for (int trip = 0; trip < 5; ++trip)
        script += R"(, {"click": "bt_astrivex"}, {"wait": 1.2}, {"click": "bt_home"}, {"wait": 0.8})";
    script += " ]";
    ScriptedRun run;
    ASSERT_FALSE(run.dir.empty());
    ASSERT_EQ(run.Start("--headless", "1080x2340", script), 0) << run.log;
    const nlohmann::json r = run.Read("report.json");
    EXPECT_TRUE(Lists(r, "UIHome")) << r.dump();
    EXPECT_FALSE(Lists(r, "UIChoosePlanet")) << "back home: " << r.dump();
    // Lists is content with one UIHome or several; this count catches home screens piling up, say
    // 6 after five trips that each left one behind.
    EXPECT_EQ(LiveHomeScreens(r), 1) << r["pools"].dump();
    EXPECT_EQ(r.value("scene", ""), "Home") << r.dump();
}

TEST(ScreensScenario, TheCityButtonNeverLeavesAnEmptyScreen) {
    ScriptedRun run;
    ASSERT_FALSE(run.dir.empty());
    ASSERT_EQ(run.Start("--headless", "1280x720",
                        R"([ {"wait": 1.5}, {"click": "bt_city_destroy"}, {"wait": 1.0} ])"),
              0)
        << run.log;
    const nlohmann::json r = run.Read("report.json");
    const bool city = Lists(r, "PopupChooseCity");
    // Either the city select screen took the home screen's place, or the home screen is
    // still there.
    EXPECT_TRUE(city || Lists(r, "UIHome")) << r.dump();
    // Stricter than the check above: with the city popup listed, no home screen may still be
    // handed out, and without it there must be exactly one.
    EXPECT_EQ(LiveHomeScreens(r), city ? 0 : 1) << r["pools"].dump();
}

}  // namespace
