// The fire dragon through the real executable like a player: "bt_city_destroy", "bt_play",
// the dragon's button (unlocked with a rewarded video), a tap on the city; the run report
// shows the dragon and its flames in the pools and buildings broken or burning, and the
// restart button sends the dragon and every flame back.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/ScriptedRun.h"

namespace {

nlohmann::json Pool(const nlohmann::json& report, const std::string& name) {
    return report.value("pools", nlohmann::json::object()).value(name, nlohmann::json::object());
}

TEST(CityDragonScenario, ATapSendsTheDragonWhoseFireBreaksAndBurnsAndARestartTakesItAllBack) {
    ScriptedRun run;
    auto report = [&](int i) { return R"({"report": ")" + run.Path("r" + std::to_string(i) + ".json") + R"("})"; };
    std::string s = R"([ {"wait": 1.5}, {"click": "bt_city_destroy"}, {"wait": 1.0}, {"click": "bt_play"}, {"wait": 2.0},)";
    s += R"( {"click": "containWeapons/4"}, {"wait": 5.5}, {"click": "bt_close_ad"}, {"wait": 0.5}, )" + report(0) + ",";
    s += R"( {"tap": [450, 1100]}, {"wait": 20.0}, )" + report(1) + ",";
    s += R"( {"click": "bt_reset"}, {"wait": 0.2}, )" + report(2) + " ]";
    ASSERT_EQ(run.Start("--headless", "1080x2340", s), 0) << run.log;

    const nlohmann::json chosen = run.Read("r0.json"), attacked = run.Read("r1.json"), reset = run.Read("r2.json");
    ASSERT_TRUE(chosen.contains("city")) << chosen.dump();
    EXPECT_EQ(chosen["city"].value("weaponSelected", -1), 5) << "the dragon, unlocked by the video";
    EXPECT_EQ(chosen["city"].value("broken", -1), 0);

    const auto dragon = Pool(attacked, "WeaponsUVX/FireDragon"), flames = Pool(attacked, "EffectsUVX/FlameDragonParticle");
    EXPECT_EQ(dragon.value("created", 0), 1) << attacked["pools"].dump();
    EXPECT_EQ(dragon.value("active", 0), 1) << "still on its visit";
    EXPECT_GT(flames.value("created", 0), 20) << "it breathed fire";
    const auto& city = attacked["city"];
    EXPECT_GT(city.value("broken", 0), 0) << city.dump();
    EXPECT_GT(city.value("fires", 0), 0);

    EXPECT_EQ(Pool(reset, "WeaponsUVX/FireDragon").value("active", -1), 0) << reset["pools"].dump();
    EXPECT_EQ(Pool(reset, "EffectsUVX/FlameDragonParticle").value("active", -1), 0);
    EXPECT_EQ(reset["city"].value("broken", -1), 0);
}

}  // namespace
