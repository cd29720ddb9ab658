// The screens driven through the real executable like a player: open the settings from the
// home screen, switch the sound off, close the popup, and read the run report.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

TEST(ScreensScenario, SettingsSwitchSoundOffAndCloseLeaveNoPopupAndAStoredZero) {
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-screens-scn-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const fs::path script = dir / "script.json";
    const fs::path report = dir / "report.json";
    std::ofstream(script) << R"([ {"wait": 1.5}, {"click": "bt_setting"}, {"wait": 0.5}, {"click": "bt_sound"},
                                 {"click": "bt_close"}, {"wait": 0.5} ])";
    const std::string cmd = std::string(RUINBOX_EXE) + " --headless --data-dir " + (dir / "data").string() +
                            " --script " + script.string() + " --report " + report.string() + " > " +
                            (dir / "log.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream logFile(dir / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    ASSERT_EQ(rc, 0) << log;
    std::ifstream in(report);
    ASSERT_TRUE(in) << log;
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_object()) << log;
    ASSERT_TRUE(j.contains("screens")) << j.dump();
    for (const auto& s : j["screens"]) EXPECT_NE(s.get<std::string>(), "PopupSettingHome") << j.dump();
    bool home = false;
    for (const auto& s : j["screens"]) home = home || s == "UIHome";
    EXPECT_TRUE(home) << j.dump();
    ASSERT_TRUE(j.contains("prefs")) << j.dump();
    EXPECT_EQ(j["prefs"].value("SoundOn", -1), 0) << j.dump();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
