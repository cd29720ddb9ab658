// The city's helicopter and bomber played through the real executable like a player: each
// picked from the weapon bar ("containWeapons/3" and "containWeapons/2"), a tap on the city,
// the aircraft in the pools while it crosses, what its bullets or bombs leave behind, the
// launch interval, and a restart in the middle of a bombing run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ScriptedRun.h"

namespace {

// Active, created and inactive counts of one template's pool in a report (zeros when absent).
struct PoolCount {
    int active = 0, created = 0, inactive = 0;
};
PoolCount Pool(const nlohmann::json& report, const std::string& path) {
    const auto pools = report.value("pools", nlohmann::json::object());
    if (!pools.contains(path)) return {};
    const auto& p = pools[path];
    return {p.value("active", 0), p.value("created", 0), p.value("inactive", 0)};
}
int City(const nlohmann::json& report, const std::string& key) {
    return report.value("city", nlohmann::json::object()).value(key, -1);
}

TEST(CityGunshipScenario, TheHelicopterStrafesAndTheBomberBombsAndARestartTakesThemAway) {
    ScriptedRun run;
    int reports = 0;
    auto report = [&] { return R"({"report": ")" + run.Path("r" + std::to_string(reports++) + ".json") + R"("})"; };
    // Screen pixels from the bottom left of a 1080 x 2340 phone; the city fills its middle.
    const std::string tap = R"({"tap": [540, 1200]})";
    std::string s = R"([ {"wait": 1.5}, {"click": "bt_city_destroy"}, {"wait": 1.0}, {"click": "bt_play"}, {"wait": 2.0},)";
    s += R"( {"click": "containWeapons/3"}, {"wait": 0.3}, )" + tap + R"(, {"wait": 1.0}, )" + report() + ",";
    s += R"( {"wait": 7.0}, )" + report() + ",";
    s += R"( {"click": "bt_reset"}, {"wait": 1.0}, )" + report() + ",";
    s += R"( {"click": "containWeapons/2"}, {"wait": 0.3}, )" + tap + R"(, {"wait": 1.0}, )" + tap + R"(, {"wait": 0.2}, )" +
         report() + ",";
    s += R"( {"wait": 6.0}, )" + report() + ",";
    s += R"( {"click": "bt_reset"}, {"wait": 1.0}, {"click": "containWeapons/2"}, {"wait": 0.3}, )" + tap +
         R"(, {"wait": 3.2}, )" + report() + ",";
    s += R"( {"click": "bt_reset"}, {"wait": 0.2}, )" + report() + " ]";
    ASSERT_EQ(run.Start("--headless", "1080x2340", s), 0) << run.log;
    std::vector<nlohmann::json> r;
    for (int i = 0; i < reports; ++i) r.push_back(run.Read("r" + std::to_string(i) + ".json"));
    ASSERT_EQ(r.size(), 7u);

    const PoolCount heli = Pool(r[0], "WeaponsUVX/Helicopter");
    EXPECT_EQ(City(r[0], "weaponSelected"), 4) << "the helicopter";
    EXPECT_EQ(heli.active, 1) << "crossing the city: " << r[0].dump();
    const PoolCount heliBack = Pool(r[1], "WeaponsUVX/Helicopter");
    EXPECT_EQ(heliBack.active, 0) << "back in its pool at the far side";
    EXPECT_EQ(heliBack.created, 1);
    EXPECT_GT(Pool(r[1], "WeaponsUVX/HelicopterBullet").created, 0);
    EXPECT_GT(Pool(r[1], "EffectsUVX/BulletImpact").created, 0);
    EXPECT_GT(City(r[1], "broken") + City(r[1], "carsStopped"), 0) << "the strafed street shows it: " << r[1]["city"].dump();
    EXPECT_EQ(City(r[2], "broken"), 0) << "the restart mends it";
    EXPECT_EQ(City(r[2], "carsStopped"), 0);

    EXPECT_EQ(City(r[3], "weaponSelected"), 3) << "the bomber";
    const PoolCount bomber = Pool(r[3], "WeaponsUVX/Bomber");
    EXPECT_EQ(bomber.active, 1);
    EXPECT_EQ(bomber.created, 1) << "the second tap a second later launched nothing: 5 s between bombers";
    EXPECT_EQ(Pool(r[4], "WeaponsUVX/Bomber").active, 0);
    EXPECT_EQ(Pool(r[4], "WeaponsUVX/BomberBomb").created, 5) << "one stick of five";
    EXPECT_GT(Pool(r[4], "EffectsUVX/BombExplosion").created, 0);
    EXPECT_GT(City(r[4], "broken"), 0) << r[4]["city"].dump();
    EXPECT_GT(City(r[4], "fires"), 0);

    // A restart while the bombs fall: the bomber and every bomb go back at once.
    EXPECT_EQ(Pool(r[5], "WeaponsUVX/Bomber").active, 1);
    EXPECT_GT(Pool(r[5], "WeaponsUVX/BomberBomb").active, 0) << "bombs in the air: " << r[5]["pools"].dump();
    EXPECT_EQ(Pool(r[6], "WeaponsUVX/Bomber").active, 0);
    EXPECT_EQ(Pool(r[6], "WeaponsUVX/BomberBomb").active, 0);
    EXPECT_EQ(Pool(r[6], "EffectsUVX/BombExplosion").active, 0);
    EXPECT_EQ(City(r[6], "broken"), 0) << "no bomb went off after the restart";
}

}  // namespace
