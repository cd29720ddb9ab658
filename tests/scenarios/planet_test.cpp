// The planet mode driven through the real executable like a player: from the home screen
// into the planet mode, a swipe on the select screen, play, pick the meteorite from the
// weapon bar, tap the planet twice, and read what the player would see in the run report;
// then the same offscreen, with a screenshot of the damaged planet. A weapon that cannot
// launch leaves no cool-down behind; a still laser shines for two seconds without piercing;
// the rockets, the bomb and the black hole each tapped once from the weapon bar.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <stb/stb_image.h>

#include "support/ScriptedRun.h"

namespace fs = std::filesystem;

namespace {

struct PlanetRun {
    fs::path dir;
    int rc = -1;
    std::string log;
    nlohmann::json before, meteors, after;
};

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

// Home -> "bt_astrivex" -> swipe right (the lower index wraps round to the last planet) ->
// "bt_play" -> meteorite -> two taps on the planet's middle, 1.5 s apart.
PlanetRun Play(const char* mode, const std::string& size, int cx, int cy) {
    const bool picture = std::string(mode) == "--offscreen";
    PlanetRun r;
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-planet-scn-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return r;
    r.dir = tmpl;
    const std::string x0 = std::to_string(cx - 300), x1 = std::to_string(cx + 400), y = std::to_string(cy);
    const std::string tap = "[" + std::to_string(cx) + ", " + std::to_string(cy) + "]";
    // The held laser is dragged across the planet's lower half (its beam burns above the finger).
    const std::string lx0 = std::to_string(cx - 120), lx1 = std::to_string(cx + 120), ly = std::to_string(cy - 60);
    std::ofstream(r.dir / "script.json") << R"([ {"wait": 1.5}, {"click": "bt_astrivex"}, {"wait": 1.5},
        {"press": [)" << x0 << ", " << y << R"(]}, {"drag": [)" << x1 << ", " << y << R"(]},
        {"release": [)" << x1 << ", " << y << R"(]}, {"wait": 0.6}, {"click": "bt_play"}, {"wait": 1.5},
        {"click": "containWeapons/3"}, {"wait": 0.3}, {"report": ")" << (r.dir / "before.json").string() << R"("},
        {"tap": )" << tap << R"(}, {"wait": 1.5}, {"tap": )" << tap << R"(}, {"wait": 1.5},
        {"report": ")" << (r.dir / "meteors.json").string() << R"("},
        {"click": "containWeapons/0"}, {"wait": 0.3},
        {"press": [)" << lx0 << ", " << ly << R"(]}, {"wait": 0.2}, {"drag": [)" << cx << ", " << ly << R"(]}, {"wait": 0.2},
        {"drag": [)" << lx1 << ", " << ly << R"(]}, {"wait": 0.2}, {"release": [)" << lx1 << ", " << ly << R"(]}, {"wait": 0.5})"
        << (picture ? R"(, {"screenshot": ")" + (r.dir / "planet.png").string() + R"("})" : std::string()) << " ]";
    const std::string cmd = std::string(RUINBOX_EXE) + " " + mode + " --size " + size + " --seed 7 --data-dir " +
                            (r.dir / "data").string() + " --script " + (r.dir / "script.json").string() +
                            " --report " + (r.dir / "after.json").string() + " > " + (r.dir / "log.txt").string() +
                            " 2>&1";
    r.rc = std::system(cmd.c_str());
    std::ifstream logFile(r.dir / "log.txt");
    r.log.assign(std::istreambuf_iterator<char>(logFile), {});
    r.before = ReadJson(r.dir / "before.json");
    r.after = ReadJson(r.dir / "after.json");
    r.meteors = ReadJson(r.dir / "meteors.json");
    return r;
}

void ExpectDamagedWithReuse(const PlanetRun& r) {
    ASSERT_EQ(r.rc, 0) << r.log;
    ASSERT_TRUE(r.after.is_object()) << r.log;
    bool gameplay = false;
    const nlohmann::json screens = r.after.value("screens", nlohmann::json::array());
    for (const auto& s : screens) gameplay = gameplay || s == "UIGameplayAstrivex";
    EXPECT_TRUE(gameplay) << r.after.dump();
    ASSERT_TRUE(r.before.contains("planet") && r.after.contains("planet"))
        << "the run report has no planet block: " << r.after.dump();
    const auto& b = r.before["planet"];
    const auto& a = r.after["planet"];
    EXPECT_EQ(a.value("current", -1), 8) << "a swipe to the right from Earth brings in Venus: " << a.dump();
    EXPECT_LT(a.value("solidVoxels", 0.0), b.value("solidVoxels", 0.0)) << a.dump();
    EXPECT_GT(a.value("paintedTexels", 0.0), b.value("paintedTexels", 0.0)) << a.dump();
    // The laser's furrow came on top of the meteorites' craters.
    ASSERT_TRUE(r.meteors.contains("planet")) << r.log;
    const auto& m = r.meteors["planet"];
    EXPECT_LT(a.value("solidVoxels", 0.0), m.value("solidVoxels", 0.0)) << "the laser carved: " << a.dump();
    EXPECT_GT(a.value("paintedTexels", 0.0), m.value("paintedTexels", 0.0)) << "the laser scorched: " << a.dump();
    // Two meteorites, one pooled asteroid object made: the second tap reused the first.
    const nlohmann::json pools = r.after.value("pools", nlohmann::json::object());
    int created = 0, asteroids = 0;
    for (const auto& [path, pool] : pools.items())
        if (path.find("Weapons/Asteroid") != std::string::npos) created += pool.value("created", 0), ++asteroids;
    EXPECT_GE(asteroids, 1) << r.after["pools"].dump();
    EXPECT_LE(created, 2) << r.after["pools"].dump();
    int returned = 0;
    for (const auto& [path, pool] : pools.items())
        if (path.find("Weapons/Asteroid") != std::string::npos) returned += pool.value("inactive", 0);
    EXPECT_GE(returned, 1) << "the first meteorite went back to its pool: " << r.after["pools"].dump();
    EXPECT_GE(created, 1) << r.after["pools"].dump();
}

TEST(PlanetScenario, SwipePlayPickTheMeteoriteAndTapTwiceDamagesThePlanetAndReusesThePool) {
    const PlanetRun r = Play("--headless", "1280x720", 640, 360);
    ExpectDamagedWithReuse(r);
    std::error_code ec;
    fs::remove_all(r.dir, ec);
}

TEST(PlanetScenario, OffscreenPictureShowsTheCraters) {
    const PlanetRun r = Play("--offscreen", "1080x2340", 540, 1200);
    ExpectDamagedWithReuse(r);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((r.dir / "planet.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << r.log;
    ASSERT_EQ(w, 1080);
    // Around the tapped point (pixels from the bottom) the craters' scorched rims show dark
    // among the planet's bright colours (their floors glow).
    int dark = 0, bright = 0;
    for (int y = 1200 - 250; y < 1200 + 250; y += 3)
        for (int x = 540 - 250; x < 540 + 250; x += 3) {
            const unsigned char* c = px + (static_cast<size_t>(h - 1 - y) * w + x) * 3;
            const int luma = (c[0] * 3 + c[1] * 6 + c[2]) / 10;
            dark += luma < 60;
            bright += luma > 110;
        }
    stbi_image_free(px);
    EXPECT_GT(dark, 40) << "a crater at the tap";
    EXPECT_GT(bright, 40) << "the planet's own surface around it";
    const fs::path keep = fs::path(RUINBOX_TEST_OUT) / "planet_scenario_phone.png";
    fs::create_directories(keep.parent_path());
    fs::copy_file(r.dir / "planet.png", keep, fs::copy_options::overwrite_existing);
    std::error_code ec;
    fs::remove_all(r.dir, ec);
}

// Into play, then the heavy missile (button 1) tapped onto the planet, then the laser
// (button 0) held still on the planet's middle for two seconds with a report every half second.
void PlayHeavyMissileThenHoldTheLaser(ScriptedRun& run, const std::string& size, int cx, int cy) {
    const std::string at = "[" + std::to_string(cx) + ", " + std::to_string(cy) + "]";
    std::string script = R"([ {"wait": 1.5}, {"click": "bt_astrivex"}, {"wait": 1.5}, {"click": "bt_play"}, {"wait": 1.5},
        {"report": ")" + run.Path("start.json") + R"("}, {"click": "containWeapons/1"}, {"wait": 0.3},
        {"tap": )" + at + R"(}, {"wait": 0.3}, {"report": ")" + run.Path("missile.json") + R"("},
        {"click": "containWeapons/0"}, {"wait": 0.3}, {"press": )" + at + "}";
    for (int i = 1; i <= 4; ++i) script += R"(, {"wait": 0.5}, {"report": ")" + run.Path("hold" + std::to_string(i) + ".json") + R"("})";
    script += R"(, {"release": )" + at + "} ]";
    run.Start("--headless", size, script);
}

class PlanetPlayScenario : public testing::TestWithParam<const char*> {};

TEST_P(PlanetPlayScenario, AWeaponThatCannotLaunchLeavesNoCooldownAndAStillLaserShinesWithoutPiercing) {
    const std::string size = GetParam();
    const int w = std::stoi(size.substr(0, size.find('x'))), h = std::stoi(size.substr(size.find('x') + 1));
    ScriptedRun run;
    ASSERT_FALSE(run.dir.empty());
    PlayHeavyMissileThenHoldTheLaser(run, size, w / 2, size == "1080x2340" ? 1200 : h / 2);
    ASSERT_EQ(run.rc, 0) << run.log;

    const nlohmann::json start = run.Read("start.json")["planet"], missile = run.Read("missile.json")["planet"];
    ASSERT_TRUE(start.is_object() && missile.is_object()) << run.log;
    EXPECT_EQ(start.value("state", ""), "gameplay");
    EXPECT_EQ(start.value("weaponSelected", -1), 0) << "play starts with no weapon";
    const auto& unavailable = start["unavailable"];
    const bool cannot = std::find(unavailable.begin(), unavailable.end(), 2) != unavailable.end();
    // Greyed: the tap chose nothing and the tap on the planet launched nothing. Otherwise
    // the missile flew and its cool-down runs.
    EXPECT_EQ(missile.value("weaponSelected", -1), cannot ? 0 : 2) << missile.dump();
    EXPECT_EQ(missile["launchMarks"][2].get<float>() > 0, !cannot) << missile.dump();
    EXPECT_EQ(missile["cooldowns"][1].get<float>() > 0, !cannot) << missile.dump();
    if (cannot) {
        for (const auto& fill : missile["cooldowns"])
            EXPECT_EQ(fill.get<float>(), 0.0f) << "no cool-down anywhere: " << missile.dump();
    }

    double solid = missile.value("solidVoxels", 0.0);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("after " + std::to_string(i * 0.5) + " s of holding");
        const nlohmann::json held = run.Read("hold" + std::to_string(i) + ".json")["planet"];
        ASSERT_TRUE(held.is_object()) << run.log;
        EXPECT_EQ(held.value("weaponSelected", -1), 1);
        EXPECT_TRUE(held["laser"].value("on", false)) << held["laser"].dump();
        EXPECT_LT(held.value("solidVoxels", 0.0), solid) << "the burn goes on";
        solid = held.value("solidVoxels", 0.0);
        EXPECT_GE(held["laser"].value("endRadius", 0.0f), 5.0f) << "no deeper than half way to the core";
        EXPECT_LT(held["laser"].value("endRadius", 99.0f), 10.0f) << "but into the planet";
    }
    const nlohmann::json end = run.Read("report.json")["planet"];
    EXPECT_FALSE(end["laser"].value("on", true)) << "release puts it out";
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlanetPlayScenario, testing::Values("1080x2340", "1280x720"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param) == "1080x2340" ? std::string("phone") : std::string("window");
                         });

}  // namespace

namespace {

// Home -> "bt_astrivex" -> "bt_play" -> each of the heavy missile, the rocket salvo, the
// shock bomb and the black hole (locked: its rewarded video watched to the end and closed)
// from the weapon bar, one tap on the planet each, with a report before and after.
TEST(PlanetScenario, RocketsBombAndBlackHoleEachCarveAndScorchThroughTheirPools) {
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-strikes-scn-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    struct Weapon {
        int button;
        const char* name;
        float wait;  // seconds from the tap until its damage is done
        int dx, dy;  // where on the planet, pixels from its middle
        std::vector<const char*> templates;
    };
    const Weapon weapons[] = {
        {1, "bigrocket", 6.5f, -90, 60, {"Weapons/Bigrocket", "Effects/BigRocketExplosion"}},
        {4, "salvo", 4.0f, 90, 50, {"Weapons/Smallrocket", "Effects/RocketExplosion"}},
        {8, "bomb", 7.0f, -70, -60, {"Weapons/ElectricBomb", "Effects/ElectricExplosion"}},
        {10, "blackhole", 3.0f, 80, -50, {"Weapons/BlackholePrefab"}},
    };
    std::ostringstream script;
    script << R"([ {"wait": 1.5}, {"click": "bt_astrivex"}, {"wait": 1.5}, {"click": "bt_play"}, {"wait": 1.5})";
    for (const Weapon& w : weapons) {
        script << R"(, {"click": "containWeapons/)" << w.button << R"("}, {"wait": 0.4})";
        if (std::string(w.name) == "blackhole") script << R"(, {"wait": 6}, {"click": "bt_close_ad"}, {"wait": 0.5})";
        // The planet's middle is at (640, 450): framed in the space above the weapon bar.
        script << R"(, {"report": ")" << (dir / (std::string(w.name) + "_before.json")).string() << R"("})"
               << R"(, {"tap": [)" << 640 + w.dx << ", " << 450 + w.dy << R"(]}, {"wait": )" << w.wait << "}"
               << R"(, {"report": ")" << (dir / (std::string(w.name) + "_after.json")).string() << R"("})";
    }
    script << " ]";
    std::ofstream(dir / "script.json") << script.str();
    const std::string cmd = std::string(RUINBOX_EXE) + " --headless --size 1280x720 --seed 7 --data-dir " +
                            (dir / "data").string() + " --script " + (dir / "script.json").string() + " > " +
                            (dir / "log.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream logFile(dir / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    ASSERT_EQ(rc, 0) << log;
    for (const Weapon& w : weapons) {
        SCOPED_TRACE(w.name);
        const nlohmann::json before = ReadJson(dir / (std::string(w.name) + "_before.json"));
        const nlohmann::json after = ReadJson(dir / (std::string(w.name) + "_after.json"));
        ASSERT_TRUE(before.contains("planet") && after.contains("planet")) << log;
        EXPECT_EQ(before["planet"].value("weaponSelected", -1), w.button + 1) << "the button's weapon";
        EXPECT_LT(after["planet"].value("solidVoxels", 0.0), before["planet"].value("solidVoxels", 0.0));
        EXPECT_GT(after["planet"].value("paintedTexels", 0.0), before["planet"].value("paintedTexels", 0.0));
        for (const char* t : w.templates) {
            ASSERT_TRUE(after["pools"].contains(t)) << t << ": " << after["pools"].dump();
            EXPECT_GE(after["pools"][t].value("created", 0), 1) << t;
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The five attack ships from the weapon bar as a new player would use them: the shield ship
// over the middle, the gunship at the same spot (its bullets hit the shield, not the planet),
// the orbit cutter, the lance ship, and the world breaker (locked: its video watched first),
// whose beam heats the planet until it blows up. The planet's middle is at (640, 450), framed
// above the weapon bar.
TEST(PlanetScenario, AttackShipsFlyFromTheWeaponBar) {
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-craft-scn-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    auto report = [&](const char* name) { return R"({"report": ")" + (dir / (std::string(name) + ".json")).string() + R"("})"; };
    std::ostringstream script;
    script << R"([ {"wait": 1.5}, {"click": "bt_astrivex"}, {"wait": 1.5}, {"click": "bt_play"}, {"wait": 1.5},)"
           << R"( {"click": "containWeapons/6"}, {"wait": 0.4}, {"tap": [640, 450]}, {"wait": 4}, )" << report("shield")
           << R"(, {"click": "containWeapons/7"}, {"wait": 0.4}, {"tap": [640, 450]}, {"wait": 6}, )" << report("gunship")
           << R"(, {"click": "containWeapons/2"}, {"wait": 0.4}, {"tap": [560, 406]}, {"wait": 12}, )" << report("cutter")
           << R"(, {"click": "containWeapons/5"}, {"wait": 0.4}, {"tap": [720, 496]}, {"wait": 8}, )" << report("lance")
           << R"(, {"click": "containWeapons/13"}, {"wait": 6}, {"click": "bt_close_ad"}, {"wait": 0.5},)"
           << R"( {"tap": [600, 376]}, {"wait": 11}, )" << report("breaker") << R"(, {"wait": 17}, )" << report("blown")
           << " ]";
    std::ofstream(dir / "script.json") << script.str();
    const std::string cmd = std::string(RUINBOX_EXE) + " --headless --size 1280x720 --seed 7 --data-dir " +
                            (dir / "data").string() + " --script " + (dir / "script.json").string() + " > " +
                            (dir / "log.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream logFile(dir / "log.txt");
    const std::string log((std::istreambuf_iterator<char>(logFile)), {});
    ASSERT_EQ(rc, 0) << log;
    const nlohmann::json shield = ReadJson(dir / "shield.json"), gunship = ReadJson(dir / "gunship.json"),
                         cutter = ReadJson(dir / "cutter.json"), lance = ReadJson(dir / "lance.json"),
                         breaker = ReadJson(dir / "breaker.json"), blown = ReadJson(dir / "blown.json");
    for (const nlohmann::json* r : {&shield, &gunship, &cutter, &lance, &breaker, &blown})
        ASSERT_TRUE(r->contains("planet") && r->contains("pools")) << log;
    auto created = [](const nlohmann::json& r, const char* t) {
        return r["pools"].contains(t) ? r["pools"][t].value("created", 0) : 0;
    };
    auto voxels = [](const nlohmann::json& r) { return r["planet"].value("solidVoxels", 0.0); };
    auto texels = [](const nlohmann::json& r) { return r["planet"].value("paintedTexels", 0.0); };

    // The shield is up at full health; the gunship's bullets wear it down and leave the body whole.
    EXPECT_EQ(created(shield, "Weapons/ShipShield2"), 1);
    ASSERT_EQ(shield["planet"]["shieldHealth"].size(), 1u);
    EXPECT_FLOAT_EQ(shield["planet"]["shieldHealth"][0].get<float>(), 1000);
    EXPECT_EQ(created(gunship, "Weapons/Warship1"), 1);
    EXPECT_GE(created(gunship, "Weapons/BulletWarship"), 1);
    const nlohmann::json& worn = gunship["planet"]["shieldHealth"];
    EXPECT_TRUE(worn.empty() || worn[0].get<float>() < 1000) << worn.dump();
    // The strafing runs reach past the shield's field, so a few strays may still carve (a
    // bullet's crater is about 50 samples), but the volleys aimed at the tap end on the shield.
    EXPECT_LT(voxels(shield) - voxels(gunship), 1500) << "the shield takes the volleys";
    // The beam ships carve and scorch.
    EXPECT_EQ(created(cutter, "Weapons/Lasership1"), 1);
    EXPECT_LT(voxels(cutter), voxels(gunship));
    EXPECT_GT(texels(cutter), texels(gunship));
    EXPECT_EQ(created(lance, "Weapons/Lasership2"), 1);
    EXPECT_GE(created(lance, "Effects/EffectLaserDestroyShockWave"), 1);
    EXPECT_LT(voxels(lance), voxels(cutter));
    EXPECT_EQ(breaker["planet"].value("weaponSelected", -1), 14) << "the world breaker, unlocked";
    EXPECT_EQ(created(breaker, "Weapons/LasershipDestroy"), 1);
    EXPECT_TRUE(breaker["planet"].value("isHeating", false)) << "its beam heats the planet";
    EXPECT_LT(voxels(breaker), voxels(lance));
    EXPECT_GE(created(blown, "Effects/EffectExplosionPlanet"), 1) << "and the planet blew up at the heating's end";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// Both serpents as a new player gets them: each is locked behind a video, so its button
// plays the ad first; closed after its countdown, the button picks the weapon, and a tap on
// the planet launches it. Reports before and after their flights.
TEST(PlanetScenario, TwinDragonAndVoidWormUnlockedByAVideoFlyAndEatIntoThePlanet) {
    std::string tmpl = (fs::temp_directory_path() / "ruinbox-serpents-scn-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    const fs::path dir = tmpl;
    auto pick = [](int button) {
        const std::string b = "\"containWeapons/" + std::to_string(button) + "\"";
        return R"({"click": )" + b + R"(}, {"wait": 6}, {"click": "bt_close_ad"}, {"wait": 0.5}, {"click": )" + b +
               R"(}, {"wait": 0.3}, )";
    };
    std::ofstream(dir / "script.json") << R"([ {"wait": 1.5}, {"click": "bt_astrivex"}, {"wait": 1.5}, {"click": "bt_play"},
        {"wait": 1.5}, )" << pick(9) << R"({"report": ")" << (dir / "before.json").string() << R"("}, {"tap": [640, 400]},
        {"wait": 1}, )" << pick(14) << R"({"tap": [640, 360]}, {"wait": 14} ])";
    const std::string cmd = std::string(RUINBOX_EXE) + " --headless --size 1280x720 --seed 5 --data-dir " +
                            (dir / "data").string() + " --script " + (dir / "script.json").string() + " --report " +
                            (dir / "after.json").string() + " > " + (dir / "log.txt").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream logFile(dir / "log.txt");
    const std::string log(std::istreambuf_iterator<char>(logFile), {});
    ASSERT_EQ(rc, 0) << log;
    const nlohmann::json before = ReadJson(dir / "before.json"), after = ReadJson(dir / "after.json");
    ASSERT_TRUE(before.contains("planet") && after.contains("planet")) << log;
    EXPECT_EQ(before["planet"].value("weaponSelected", -1), 10) << "the twin dragon, picked after its video";
    EXPECT_EQ(after["planet"].value("weaponSelected", -1), 15) << "then the void worm";
    EXPECT_LT(after["planet"].value("solidVoxels", 0.0), before["planet"].value("solidVoxels", 0.0))
        << "their flights ate into the body: " << after["planet"].dump();
    const nlohmann::json pools = after.value("pools", nlohmann::json::object());
    for (const char* path : {"Weapons/Cyber Twin Dragon", "Weapons/SpaceWorm"}) {
        ASSERT_TRUE(pools.contains(path)) << path << ": " << pools.dump();
        EXPECT_EQ(pools[path].value("created", 0), 1) << path;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
