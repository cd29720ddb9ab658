// Fixed tables and registries: launch intervals, scene names, layer masks, tags, the
// shared run-time state.
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/platform/Screen.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/Tags.h"

namespace {

// The expected values are a second copy of the game's table, so a deliberate change of an interval
// has to be made here as well.
TEST(GameConfigTables, PlanetLaunchIntervals) {
    const std::pair<WeaponType, float> expected[] = {
        {WeaponType::BigRocket, 1.2f},      {WeaponType::LaserShip1, 1.5f},     {WeaponType::Meteorite, 0.9f},
        {WeaponType::SmallRocket, 1.3f},    {WeaponType::LaserShip2, 1.5f},     {WeaponType::ShipShield, 1.6f},
        {WeaponType::WarShip1, 1.0f},       {WeaponType::Bomb, 0.9f},           {WeaponType::MachineDragon, 2.3f},
        {WeaponType::Blackhole, 5.5f},      {WeaponType::MeteoriteShower, 1.5f}, {WeaponType::Thunder, 0.7f},
        {WeaponType::SuperLaserShip, 1.5f}, {WeaponType::SpaceWorm, 6.5f},
    };
    // The loop below only proves that the expected entries exist. Together with equal sizes it
    // also proves that the table has no further ones.
    EXPECT_EQ(GameConfig::IntervalSpawnWeaponOrbivex.size(), std::size(expected));
    for (const auto& [weapon, seconds] : expected) {
        SCOPED_TRACE(static_cast<int>(weapon));
        // Asserted so that at() is not asked for a missing key, which would end the test with an
        // exception instead of a message naming the weapon.
        ASSERT_TRUE(GameConfig::IntervalSpawnWeaponOrbivex.contains(weapon));
        EXPECT_FLOAT_EQ(GameConfig::IntervalSpawnWeaponOrbivex.at(weapon), seconds);
    }
    // Laser is a real weapon without a launch interval. Code that looks up an interval must allow
    // for a missing entry and not only for None.
    EXPECT_FALSE(GameConfig::IntervalSpawnWeaponOrbivex.contains(WeaponType::None));
    EXPECT_FALSE(GameConfig::IntervalSpawnWeaponOrbivex.contains(WeaponType::Laser));
    // Checked at compile time because the catalogue is indexed by value minus 1: Meteorite (4) is
    // entry 3 and SpaceWorm (15) is entry 14, the last of 15. Inserting or reordering values would
    // shift weapons onto the wrong entries.
    static_assert(static_cast<int>(WeaponType::SpaceWorm) == 15 && static_cast<int>(WeaponType::Meteorite) == 4);
}

TEST(GameConfigTables, CityLaunchIntervals) {
    const std::pair<WeaponUrbivex, float> expected[] = {
        {WeaponUrbivex::Rocket, 1},     {WeaponUrbivex::Meteroid, 1},  {WeaponUrbivex::Bomber, 5},
        {WeaponUrbivex::Helicopter, 5}, {WeaponUrbivex::Dragon, 8},    {WeaponUrbivex::Tornado, 9},
        {WeaponUrbivex::Rhino, 8},      {WeaponUrbivex::NuclearBomb, 5}, {WeaponUrbivex::BlackHole, 6},
        {WeaponUrbivex::EarthQuake, 8}, {WeaponUrbivex::Thunder, 1},
    };
    EXPECT_EQ(GameConfig::IntervalSpawnWeaponUrbivex.size(), std::size(expected));
    for (const auto& [weapon, seconds] : expected) {
        SCOPED_TRACE(static_cast<int>(weapon));
        EXPECT_FLOAT_EQ(GameConfig::IntervalSpawnWeaponUrbivex.at(weapon), seconds);
    }
    EXPECT_FALSE(GameConfig::IntervalSpawnWeaponUrbivex.contains(WeaponUrbivex::None));
    // A lookup with at() throws when no weapon is selected, so callers have to rule out None
    // first.
    EXPECT_THROW(GameConfig::IntervalSpawnWeaponUrbivex.at(WeaponUrbivex::None), std::out_of_range);
}

TEST(GameConfigTables, SceneNamesAndColours) {
    EXPECT_EQ(GameConfig::dictSceneNames.at(SceneType::OpenGame), "OpenGame");
    EXPECT_EQ(GameConfig::dictSceneNames.at(SceneType::Home), "Home");
    EXPECT_EQ(GameConfig::dictSceneNames.at(SceneType::CityDestroy), "CityDestroy");
    EXPECT_EQ(GameConfig::dictSceneNames.at(SceneType::Astrivex), "Astrivex");
    // Colours are compared for exact equality, without a tolerance.
    EXPECT_EQ(GameConfig::ColorDefaultEnvironment, engine::Color::FromBytes(54, 58, 66));
    EXPECT_EQ(GameConfig::ColorFireEnvironment, engine::Color::FromBytes(212, 85, 0));
}

TEST(LayerMasks, MasksHoldTheirLayersAndNoOthers) {
    // Turns one layer name into its mask. An unknown name gives a negative layer and is reported
    // by name. EXPECT is used because gtest's ASSERT macros need a function that returns void, and
    // this one returns a mask.
    auto bit = [](const char* name) {
        const int layer = engine::Layers::NameToLayer(name);
        EXPECT_GE(layer, 0) << name;
        return engine::Layers::MaskOf(layer);
    };
    using L = LayermaskMgr;
    struct Case { const char* what; engine::LayerMask mask, expected; };
    const Case cases[] = {
        {"maskCorePlanet", L::maskCorePlanet(), bit("core planet")},
        {"maskSurfacePlanet", L::maskSurfacePlanet(), bit("surface planet")},
        {"maskCoreShieldMix", L::maskCoreShieldMix(), bit("core planet") | bit("shield")},
        {"maskDebris", L::maskDebris(), bit("debris") | bit("car") | bit("road")},
        {"maskDebrisAndGround", L::maskDebrisAndGround(), bit("debris") | bit("ground")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two empty masks would compare equal, so an empty one is ruled out separately.
        EXPECT_NE(c.mask, 0u);
        EXPECT_EQ(c.mask, c.expected);
    }
    // Neither debris mask contains the other: this one has car and road but no ground, while
    // maskDebrisAndGround has ground but neither car nor road.
    EXPECT_EQ(L::maskDebris() & bit("ground"), 0u);
    EXPECT_STREQ(Tags::Shield, "shield");
    EXPECT_STREQ(Tags::Car, "car");
}

TEST(SharedState, StartsReadyForTheFirstInterstitialAndMeasuresTheTopStrip) {
    // Size and safe area must be set before the constructor runs, because it measures the strip.
    // The safe area starts at the bottom and is 2250 high on a 2340 screen, leaving 90 pixels on
    // top. Scaled by 2500 / 2340 that is about 96.15 units.
    engine::Screen::SetSize(1080, 2340);
    engine::Screen::SetSafeArea({0, 0, 1080, 2250});
    GeneralVariables v(nullptr);
    EXPECT_EQ(v.markTimeLastShowInter, -1000.0f);
    EXPECT_NEAR(v.topSafeAreaUI, 90.0f * 2500.0f / 2340.0f, 1e-3);
    EXPECT_EQ(v.weaponUrbivexSelected, WeaponUrbivex::None);
    engine::Screen::SetSize(1280, 720);
    // Init measures again after the screen has changed. On the landscape screen no strip is left,
    // so the earlier 96.15 must not survive.
    v.Init();
    EXPECT_EQ(v.topSafeAreaUI, 0.0f);
}

}  // namespace
