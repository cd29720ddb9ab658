// The template registry: paths per name, shared records, lazy loading.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "game/shell/PrefabsMgr.h"

namespace fs = std::filesystem;

namespace {

TEST(TemplateRegistry, CityRocketIsNotThePlanetRocket) {
    // The registry is built without a game manager. No loading call comes before the lookups, so
    // the constructor alone must fill both tables. A missing key makes at() throw, which fails the
    // test.
    PrefabsMgr prefabs(nullptr);
    EXPECT_EQ(prefabs.dictWeaponsUrbivex.at(WeaponUrbivex::Rocket).resoucePath, "WeaponsUVX/Smallrocket");
    EXPECT_EQ(prefabs.dictPrefabs.at(PrefabName::SmallRocket).resoucePath, "Weapons/Smallrocket");
}

TEST(TemplateRegistry, PathsAreWrittenExactly) {
    PrefabsMgr prefabs(nullptr);
    const std::pair<PrefabName, const char*> cases[] = {
        {PrefabName::ShipShield, "Weapons/ShipShield2"},
        {PrefabName::MachineDragon, "Weapons/Cyber Twin Dragon"},
        {PrefabName::BaseEffectExplosion, "Effects/base explosion"},
        {PrefabName::LaserShipDestroyPlanet, "Weapons/LasershipDestroy"},
        {PrefabName::EffectLaserDestroyShockWave, "Effects/EffectLaserDestroyShockWave"},
        {PrefabName::FireEffect, "EffectsUVX/FireEffect"},
    };
    // Six paths are spot-checked below. The table sizes catch an entry that was added or dropped
    // outside that sample.
    EXPECT_EQ(prefabs.dictPrefabs.size(), 26u);
    for (const auto& [name, path] : cases) EXPECT_EQ(prefabs.dictPrefabs.at(name).resoucePath, path);
    EXPECT_EQ(prefabs.dictWeaponsUrbivex.size(), 9u);
    // These three values have no record, so the lookup must return null and log the fact instead
    // of throwing.
    for (WeaponUrbivex none : {WeaponUrbivex::None, WeaponUrbivex::EarthQuake, WeaponUrbivex::Thunder}) {
        EXPECT_FALSE(prefabs.dictWeaponsUrbivex.count(none));
        engine::LogCapture log;
        EXPECT_EQ(prefabs.GetWeaponUrbivex(none), nullptr);
        EXPECT_TRUE(log.Contains("no template for WeaponUrbivex"));
    }
    for (const auto& [name, info] : prefabs.dictPrefabs) EXPECT_EQ(info._prefab, nullptr);  // nothing loaded yet
}

// A temporary content folder with the three asteroid templates.
class RegistryLoading : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-content-XXXXXX").string();
        // mkdtemp writes the generated name over the XXXXXX in place, so it needs the string's own
        // writable buffer, and tmpl then holds the real path.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "Weapons");
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete before a template is loaded from it.
        for (int i = 1; i <= 3; ++i)
            std::ofstream(dir / "Weapons" / ("Asteroid" + std::to_string(i) + ".json"))
                << "{\"name\": \"Asteroid" << i << "\"}";
        // The content root is shared by the whole process. It is read before being replaced so
        // that TearDown can put it back for later tests.
        saved = engine::Resources::ContentRoot();
        engine::Resources::SetContentRoot(dir);
        engine::Template::ClearCache();
    }
    void TearDown() override {
        engine::Template::ClearCache();
        engine::Resources::SetContentRoot(saved);
        fs::remove_all(dir);
    }
    fs::path dir, saved;
};

TEST_F(RegistryLoading, AsteroidLoadedByNameIsTheOneTheRandomPickReturns) {
    PrefabsMgr prefabs(nullptr);
    const engine::Template* second = prefabs.GetPrefab(PrefabName::Asteroid2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->root().name, "Asteroid2");
    // Comparing addresses shows that the list points at the dictionary's own record. With a copy,
    // a template loaded by name would stay unknown to the random pick.
    EXPECT_EQ(prefabs.listAsteroid[1], &prefabs.dictPrefabs.at(PrefabName::Asteroid2));
    EXPECT_EQ(prefabs.listAsteroid[1]->_prefab, second);
    bool seen = false;
    // The loop ends at the first hit. If the three asteroids are equally likely, 200 misses in a
    // row have a chance of about (2/3)^200, roughly 1e-35.
    for (int i = 0; i < 200 && !seen; ++i) seen = prefabs.GetRandomAsteroid() == second;
    EXPECT_TRUE(seen);
    EXPECT_EQ(prefabs.dictPrefabs.at(PrefabName::Asteroid2)._prefab, second);
}

TEST_F(RegistryLoading, AMissingTemplateIsTriedAgainLater) {
    PrefabsMgr prefabs(nullptr);
    // The fixture writes only the asteroid files, so this first load fails. No cache is cleared
    // before the second call, so the failure itself must not be remembered.
    EXPECT_EQ(prefabs.GetPrefab(PrefabName::Debris1), nullptr);
    std::ofstream(dir / "Weapons" / "Debris1.json") << "{\"name\": \"Debris1\"}";
    const engine::Template* debris = prefabs.GetPrefab(PrefabName::Debris1);
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(debris->root().name, "Debris1");
}

}  // namespace
