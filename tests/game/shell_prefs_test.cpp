// The preference properties over the stored settings, and the tutorial holder that reads them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/PlayerPrefs.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/TutorialMgr.h"

using engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty settings folder and a bare GameMgr that is never placed in a world.
// Just its prefsMgr is filled in, which is all that the preference properties and TutorialMgr need
// here.
class PrefsMgrTest : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-prefsmgr-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // The settings are redirected before PrefsMgr is made, so nothing is read from or written
        // to the folder of an earlier test.
        PlayerPrefs::SetDataDirectory(dir);
        gm.prefsMgr = std::make_unique<PrefsMgr>(&gm);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, so
        // cleanup cannot turn a passed test into a failure.
        fs::remove_all(dir, ec);
    }
    // A later run of the game on the same installation.
    void Restart() { PlayerPrefs::SetDataDirectory(dir); }
    PrefsMgr& prefs() { return *gm.prefsMgr; }

    fs::path dir;
    GameMgr gm;
};

TEST_F(PrefsMgrTest, FreshInstallationReads) {
    EXPECT_TRUE(prefs().SoundOn());
    EXPECT_TRUE(prefs().MusicOn());
    EXPECT_TRUE(prefs().VibratorOn());
    EXPECT_TRUE(prefs().IsFirstPlay());
    EXPECT_FALSE(prefs().IsTutorialDone());
    EXPECT_FALSE(prefs().IsRateGame());
    // Quality starts at 1 while the numbers below start at zero, so a getter that falls back to
    // plain zero would be caught here.
    EXPECT_EQ(prefs().GraphicQuality(), 1);
    EXPECT_EQ(prefs().MusicVolume(), 0.0f);
    EXPECT_EQ(prefs().SoundVolume(), 0.0f);
    EXPECT_EQ(prefs().DislikeGame(), 0);
    EXPECT_EQ(prefs().SessionPlay(), 0);
    EXPECT_EQ(prefs().AndroidConfig(), "");
    EXPECT_EQ(prefs().IOSConfig(), "");
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));  // reading writes nothing
}

// Only a stored 1 is on; another type under the key reads as absent, which is on.
TEST_F(PrefsMgrTest, SwitchesAreOnOnlyForAStoredOne) {
    // Pairs a stored key with the property that reads it. The names can differ: VibratorOn reads
    // the key VibrationOn.
    struct Switch { const char* key; std::function<bool(PrefsMgr&)> read; };
    const Switch switches[] = {
        {"SoundOn", [](PrefsMgr& p) { return p.SoundOn(); }},
        {"MusicOn", [](PrefsMgr& p) { return p.MusicOn(); }},
        {"VibrationOn", [](PrefsMgr& p) { return p.VibratorOn(); }},
    };
    // The store function picks the type as well as the value, so the same key can be tried as an
    // int, a float and a string.
    struct Stored { const char* what; std::function<void(const char*)> store; bool on; };
    const Stored values[] = {
        {"1", [](const char* k) { PlayerPrefs::SetInt(k, 1); }, true},
        {"0", [](const char* k) { PlayerPrefs::SetInt(k, 0); }, false},
        {"2", [](const char* k) { PlayerPrefs::SetInt(k, 2); }, false},
        {"-1", [](const char* k) { PlayerPrefs::SetInt(k, -1); }, false},
        {"float 0", [](const char* k) { PlayerPrefs::SetFloat(k, 0.0f); }, true},
        {"text 0", [](const char* k) { PlayerPrefs::SetString(k, "0"); }, true},
    };
    for (const Switch& s : switches) {
        for (const Stored& v : values) {
            SCOPED_TRACE(std::string(s.key) + " stored as " + v.what);
            // Each value replaces the one from the previous round, even when the type changes. The
            // restart then makes the property read what reached the disk.
            v.store(s.key);
            Restart();
            EXPECT_EQ(s.read(prefs()), v.on);
        }
    }
}

TEST_F(PrefsMgrTest, SwitchWritesStoreOneOrZero) {
    prefs().SoundOn(false);
    prefs().MusicOn(true);
    prefs().VibratorOn(false);
    Restart();
    // The fallback of -1 separates a stored 0 from a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("MusicOn", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("VibrationOn", -1), 0);
    EXPECT_FALSE(prefs().SoundOn());
    EXPECT_TRUE(prefs().MusicOn());
}

// Marks live by the key's existence: any write sets them, nothing clears them.
TEST_F(PrefsMgrTest, MarksAreStoredByExistence) {
    // Writing false to a clean store must not create the key, because the key's mere presence
    // would set the mark.
    prefs().IsTutorialDone(false);
    prefs().IsRateGame(false);
    EXPECT_FALSE(prefs().IsTutorialDone());
    EXPECT_FALSE(prefs().IsRateGame());
    EXPECT_FALSE(PlayerPrefs::HasKey("tutorial"));

    // IsFirstPlay reads the opposite way to the other two: it is true while its key is absent.
    // Writing true therefore creates the key and makes the property false.
    prefs().IsFirstPlay(true);
    prefs().IsTutorialDone(true);
    prefs().IsRateGame(true);
    Restart();
    EXPECT_FALSE(prefs().IsFirstPlay());
    EXPECT_TRUE(prefs().IsTutorialDone());
    EXPECT_TRUE(prefs().IsRateGame());

    prefs().IsFirstPlay(false);
    prefs().IsTutorialDone(false);
    prefs().IsRateGame(false);
    Restart();
    EXPECT_FALSE(prefs().IsFirstPlay());
    EXPECT_TRUE(prefs().IsTutorialDone());
    EXPECT_TRUE(prefs().IsRateGame());
    // Even a value of another type under the key counts: the key exists.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("firstplay", "");
    EXPECT_FALSE(prefs().IsFirstPlay());
}

TEST_F(PrefsMgrTest, ValuesGoUnderTheirKeysAndSurviveARestart) {
    // 0.25 and 0.75 have exact binary forms, so the reads after the restart can be compared for
    // equality without a tolerance.
    prefs().MusicVolume(0.25f);
    prefs().SoundVolume(0.75f);
    prefs().GraphicQuality(2);
    prefs().AndroidConfig("{\"a\":1}");
    prefs().IOSConfig("{\"b\":2}");
    prefs().DislikeGame(1);
    prefs().SessionPlay(7);
    Restart();
    // Reading through PlayerPrefs pins the literal key names. A test that used just the properties
    // would still pass after a key was renamed, although existing installations would lose that
    // setting.
    EXPECT_EQ(PlayerPrefs::GetFloat("PrefMusicVolume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetFloat("PrefSoundVolume"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetInt("GraphicQuality"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("android_config"), "{\"a\":1}");
    EXPECT_EQ(PlayerPrefs::GetString("ios_config"), "{\"b\":2}");
    EXPECT_EQ(PlayerPrefs::GetInt("dislikegame"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("sessionplay"), 7);
    EXPECT_EQ(prefs().MusicVolume(), 0.25f);
    EXPECT_EQ(prefs().SessionPlay(), 7);
}

TEST_F(PrefsMgrTest, TutorialRunsOnlyOnAFreshInstallation) {
    struct Case { const char* stored; bool runs; };
    // A null key stands for an empty store. Either mark on its own is enough to keep the tutorial
    // from running.
    const Case cases[] = {{nullptr, true}, {"firstplay", false}, {"tutorial", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing");
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefs::SetInt(c.stored, 1);
        // The holder is built after the store is prepared because it decides in its constructor,
        // and no other call is made before the check.
        TutorialMgr tut(&gm);
        EXPECT_EQ(tut._isRunTutClassic, c.runs);
        EXPECT_EQ(tut.currentStep, -1);
    }
}

}  // namespace
