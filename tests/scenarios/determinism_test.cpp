// Two headless runs of the executable with the same seed and the same script end in the same
// state: their reports are identical apart from the measured frame times.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

// Into the planet mode, two meteorites and a laser sweep; the report at the end.
nlohmann::json PlayOnce(const fs::path& dir, int seed) {
    fs::create_directories(dir);
    std::ofstream(dir / "script.json") << R"([ {"wait": 1.5}, {"click": "bt_astrivex"}, {"wait": 1.5},
        {"click": "bt_play"}, {"wait": 1.5}, {"click": "containWeapons/3"}, {"wait": 0.3},
        {"tap": [640, 360]}, {"wait": 1.2}, {"tap": [600, 330]}, {"wait": 1.5},
        {"click": "containWeapons/0"}, {"press": [600, 300]}, {"wait": 0.3}, {"drag": [700, 320]},
        {"wait": 0.3}, {"release": [700, 320]}, {"wait": 0.5} ])";
    const std::string cmd = std::string(RUINBOX_EXE) + " --headless --size 1280x720 --seed " + std::to_string(seed) +
                            " --data-dir " + (dir / "data").string() + " --script " + (dir / "script.json").string() +
                            " --report " + (dir / "report.json").string() + " > " + (dir / "log.txt").string() +
                            " 2>&1";
    if (std::system(cmd.c_str()) != 0) return nlohmann::json();
    nlohmann::json report = ReadJson(dir / "report.json");
    if (report.is_object()) report.erase("frameMs");
    return report;
}

TEST(Determinism, SameSeedAndScriptGiveTheSameReport) {
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-determinism-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;

    const nlohmann::json first = PlayOnce(dir / "a", 5);
    const nlohmann::json second = PlayOnce(dir / "b", 5);
    ASSERT_TRUE(first.is_object()) << "the first run failed; see " << (dir / "a" / "log.txt");
    ASSERT_TRUE(second.is_object()) << "the second run failed; see " << (dir / "b" / "log.txt");
    ASSERT_TRUE(first.contains("planet")) << first.dump(2);
    EXPECT_GT(first["planet"].value("paintedTexels", 0), 0) << "the strikes must have left marks to compare";
    EXPECT_EQ(first.dump(2), second.dump(2));
    fs::remove_all(dir);
}

}  // namespace
