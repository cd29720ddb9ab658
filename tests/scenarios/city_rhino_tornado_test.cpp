// The rhino and the tornado as a player sends them: into the city from "bt_city_destroy" and
// "bt_play", each chosen on the weapon bar ("containWeapons/6" and "containWeapons/5") and
// tapped onto the middle of the city; the reports show them in their pools, the damage they
// do, and the restart that takes them both back.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/ScriptedRun.h"

namespace {

int Active(const nlohmann::json& report, const std::string& path) {
    return report.value("pools", nlohmann::json::object()).value(path, nlohmann::json::object()).value("active", -1);
}

TEST(CityRhinoTornadoScenario, TheRhinoRamsTheTornadoTearsAndARestartTakesBothBack) {
    ScriptedRun run;
    auto report = [&](const char* name) { return R"({"report": ")" + run.Path(name) + R"("})"; };
    // Screen pixels from the bottom left of a 1080 x 2340 phone; the city fills its middle.
    std::string s = R"([ {"wait": 1.5}, {"click": "bt_city_destroy"}, {"wait": 1.0}, {"click": "bt_play"}, {"wait": 2.0},)";
    s += R"( {"click": "containWeapons/6"}, {"wait": 0.3}, {"tap": [540, 1200]}, {"wait": 8.0}, )" + report("rhino.json") + ",";
    s += R"( {"click": "containWeapons/5"}, {"wait": 0.3}, {"tap": [560, 1150]}, {"wait": 6.0}, )" + report("tornado.json") + ",";
    s += R"( {"click": "bt_reset"}, {"wait": 0.5}, )" + report("restart.json") + " ]";
    ASSERT_EQ(run.Start("--headless", "1080x2340", s), 0) << run.log;

    const nlohmann::json rhino = run.Read("rhino.json");
    const auto& city1 = rhino.value("city", nlohmann::json::object());
    EXPECT_EQ(city1.value("weaponSelected", -1), 7) << city1.dump();
    EXPECT_EQ(Active(rhino, "WeaponsUVX/Rhino"), 1) << rhino["pools"].dump();
    EXPECT_GT(city1.value("broken", 0) + city1.value("carsStopped", 0), 0) << "it rammed or trampled: " << city1.dump();

    const nlohmann::json tornado = run.Read("tornado.json");
    const auto& city2 = tornado.value("city", nlohmann::json::object());
    EXPECT_EQ(city2.value("weaponSelected", -1), 6);
    EXPECT_EQ(Active(tornado, "WeaponsUVX/Tornado"), 1) << tornado["pools"].dump();
    EXPECT_GT(city2.value("broken", 0), city1.value("broken", 0)) << "it tore into more buildings: " << city2.dump();

    const nlohmann::json restart = run.Read("restart.json");
    EXPECT_EQ(Active(restart, "WeaponsUVX/Rhino"), 0) << restart["pools"].dump();
    EXPECT_EQ(Active(restart, "WeaponsUVX/Tornado"), 0);
    EXPECT_EQ(restart["city"].value("broken", -1), 0);
    EXPECT_EQ(restart["city"].value("fires", -1), 0);
}

}  // namespace
