// Two runs of the executable with the same seed and the same script end in the same state:
// their reports are identical apart from the measured frame times, and in the city, where the
// run draws, so are their final pictures.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/PngFile.h"
#include "support/ScriptedRun.h"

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

// The second city run lays out its heap differently (no per-thread caches of freed blocks)
// and fills fresh and freed blocks with a byte pattern, so an order taken from addresses or a
// read of memory never written shows as a difference every time rather than once in a while.
constexpr const char* kOtherHeap = "GLIBC_TUNABLES=glibc.malloc.tcache_count=0:glibc.malloc.perturb=165";

// Into the city on a 270 x 585 phone: two rockets into the blocks in the middle, then two
// lightning strikes among them, and the picture a second later while fires burn and the
// rubble still falls.
std::string CityScript(const std::string& picture) {
    return R"([ {"wait": 1.5}, {"click": "bt_city_destroy"}, {"wait": 1.0}, {"click": "bt_play"}, {"wait": 2.0},
        {"click": "containWeapons/0"}, {"wait": 0.3}, {"tap": [135, 322]}, {"wait": 0.5}, {"tap": [120, 310]},
        {"wait": 0.7}, {"click": "containWeapons/10"}, {"wait": 0.3}, {"tap": [150, 330]}, {"wait": 0.4},
        {"tap": [125, 315]}, {"wait": 1.0}, {"screenshot": ")" + picture + R"("} ])";
}

TEST(Determinism, CitySessionGivesTheSameReportAndPictureWhateverTheHeap) {
    ScriptedRun first, second;
    second.environment = kOtherHeap;
    ASSERT_EQ(first.Start("--offscreen --draw-kept-only", "270x585", CityScript(first.Path("end.png"))), 0) << first.log;
    ASSERT_EQ(second.Start("--offscreen --draw-kept-only", "270x585", CityScript(second.Path("end.png"))), 0)
        << second.log;
    nlohmann::json a = first.Read("report.json"), b = second.Read("report.json");
    ASSERT_TRUE(a.is_object() && b.is_object()) << first.log << second.log;
    ASSERT_TRUE(a.contains("city")) << a.dump(2);
    EXPECT_GT(a["city"].value("broken", 0), 0) << "the rockets must have broken buildings to compare";
    EXPECT_GT(a["city"].value("fires", 0), 0) << "the lightning must have set fires to compare";
    a.erase("frameMs"), b.erase("frameMs");
    EXPECT_EQ(a.dump(2), b.dump(2));

    const PngFile p(first.Path("end.png")), q(second.Path("end.png"));
    ASSERT_EQ(p.w, 270);
    ASSERT_EQ(p.h, 585);
    ASSERT_EQ(q.w, p.w);
    ASSERT_EQ(q.h, p.h);
    long differing = 0, firstAt = -1;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        if (std::equal(&p.rgba[i], &p.rgba[i] + 4, &q.rgba[i])) continue;
        if (differing++ == 0) firstAt = static_cast<long>(i / 4);
    }
    EXPECT_EQ(differing, 0) << "the pictures part, first at (" << firstAt % p.w << ", " << firstAt / p.w
                            << ") from the top left";
}

}  // namespace
