// Sounds and the mixer switches: the five sound templates, one voice per sound when a
// play restarts it, overlapping pooled copies that go back after their clip, and the
// music and sound channels switched from the preferences.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/shell/AudioConfig.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60;

// A world whose root has the preferences and the audio manager. PlaySound with true keeps one
// voice per path in dictAudiosource, and with false takes a copy from SimplePool; the tests read
// both places and the world's AudioSystem to see what sounds.
class ShellAudio : public testing::Test {
protected:
    // Runs once per suite, and ShellAudioSwitch inherits it, so in one process the registration
    // happens twice and has to allow that.
    static void SetUpTestSuite() {
        engine::RegisterAudioComponents();
        RegisterShellComponents();
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::PlayerPrefs::SetDataDirectory(dir);
        // Pools are kept outside the world, so copies from an earlier test would otherwise be
        // handed out here. TearDown resets them again while this test's world is still alive.
        SimplePool::Reset();
        world.MakeCurrent();
        gm = world.CreateGameObject("GameMgr")->AddComponent<GameMgr>();
        gm->prefsMgr = std::make_unique<PrefsMgr>(gm);
        gm->audioMgr = std::make_unique<AudioMgr>(gm);
        // Fatal, because the lines below and the Level helper use the mixer directly.
        ASSERT_NE(audio().mainMixed, nullptr);
        // The mixer is shared by path: every test starts from its file's levels.
        audio().mainMixed->SetFloat("SoundVolume", 0);
        audio().mainMixed->SetFloat("MusicVolume", 0);
    }
    void TearDown() override {
        SimplePool::Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    AudioMgr& audio() { return *gm->audioMgr; }
    engine::AudioSystem& voices() { return world.Service<engine::AudioSystem>(); }
    float Level(const char* parameter) {
        // A value no channel is set to, so a failed read cannot be taken for a real level.
        float db = 12345;
        EXPECT_TRUE(audio().mainMixed->GetFloat(parameter, db));
        return db;
    }
    void Run(float seconds) {
        // Rounds to the nearest step of 1/60 s: 0.2 s is 12 steps.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5f); i < n; ++i) world.Step(kDt);
    }

    std::string dir;
    // Destroyed only after TearDown has finished; the root object behind gm belongs to it.
    engine::World world;
    GameMgr* gm = nullptr;
};

TEST_F(ShellAudio, KnowsTheFiveSoundsAndEachIsASourceOnTheSoundChannel) {
    // The order is compared as well. The test on prepared sounds relies on it when it takes the
    // fourth entry for the thunder.
    const std::vector<std::string> expected = {"Sounds/button_tick", "Sounds/soundlaser_charge",
                                               "Sounds/soundlaser_beam", "Sounds/thunderStrike", "Sounds/earthquake"};
    EXPECT_EQ(audio().pathsAudiosource, expected);
    EXPECT_EQ(audio().IDMixer_music, "MusicVolume");
    EXPECT_EQ(audio().IDMixer_sound, "SoundVolume");
    EXPECT_TRUE(audio().dictAudiosource.empty()) << "nothing is loaded before it plays";
    for (const std::string& path : expected) {
        // Looks at the template itself, with no copy made and nothing played.
        const engine::Template* t = engine::Template::Load(path);
        ASSERT_NE(t, nullptr) << path;
        const auto* source = t->root().GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr) << path;
        const auto clip = source->clip.Get();
        ASSERT_NE(clip, nullptr) << path;
        EXPECT_GT(clip->length(), 0.03f) << path;
        // Creating a copy must not make a sound by itself; PlaySound decides when it starts.
        EXPECT_FALSE(source->playOnAwake) << path;
        // The mixer and group send the sound through the channel that the sound preference
        // switches. A template routed elsewhere would ignore that switch.
        EXPECT_EQ(source->mixer, "MainMixed") << path;
        EXPECT_EQ(source->outputAudioMixerGroup, "Sound") << path;
        // The largest sample in either direction. Above 0.2 it can be heard, and up to 1 it stays
        // within full scale.
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.2f) << path << " is audible";
        EXPECT_LE(peak, 1.0f) << path << " does not clip";
    }
}

TEST_F(ShellAudio, PreparedSoundsAreMadeAheadAndStillLoadOnTheirFirstPlay) {
    // Made clips are cached across tests, and an earlier test may already have made these, so the
    // checks that they are not made yet need an empty cache.
    engine::AudioClip::ClearCache();
    std::vector<std::string> recipes;
    for (const std::string& path : audio().pathsAudiosource) {
        const engine::Template* t = engine::Template::Load(path);
        ASSERT_NE(t, nullptr) << path;
        // Reads only the clip's path. Loading the template leaves the clip unmade, which the next
        // line confirms.
        recipes.push_back(t->root().GetComponent<engine::AudioSource>()->clip.path);
        EXPECT_FALSE(engine::AudioClip::IsMade(recipes.back())) << recipes.back();
    }
    // Makes the sample data ahead of time but creates no voices, so dictAudiosource stays empty
    // until the first PlaySound.
    audio().PrepareSounds();
    for (const std::string& recipe : recipes) EXPECT_TRUE(engine::AudioClip::IsMade(recipe)) << recipe;
    EXPECT_TRUE(audio().dictAudiosource.empty()) << "no sound is loaded before it plays";
    audio().PlaySound(AudioConfig::Sound_Thunder_Strike, true);
    ASSERT_EQ(audio().dictAudiosource.count("Sounds/thunderStrike"), 1u);
    const auto* voice = audio().dictAudiosource.at("Sounds/thunderStrike").Get();
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->isPlaying());
    ASSERT_NE(voice->clip.Get(), nullptr);
    // Index 3 is the thunder in pathsAudiosource. Comparing the samples shows that the voice plays
    // the same sound the recipe gives.
    EXPECT_EQ(voice->clip.Get()->samples, engine::AudioClip::Load(recipes[3])->samples);
}

TEST_F(ShellAudio, ASoundPlayedAgainRestartsTheSameVoice) {
    audio().PlaySound(AudioConfig::Sound_EarthQuake, true);
    ASSERT_EQ(audio().dictAudiosource.count("Sounds/earthquake"), 1u);
    engine::AudioSource* source = audio().dictAudiosource.at("Sounds/earthquake").Get();
    ASSERT_NE(source, nullptr);
    // The voice is kept for later plays, so its object must survive a change of scene.
    EXPECT_TRUE(source->gameObject()->dontDestroyOnLoad());
    EXPECT_TRUE(source->isPlaying());
    // Lets the sound get about 1 s in, so that the restart shows as a drop in its play position.
    Run(1);
    const float before = source->time();
    EXPECT_GT(before, 0.9f);
    audio().PlaySound(AudioConfig::Sound_EarthQuake, true);
    EXPECT_LT(source->time(), before);
    EXPECT_EQ(voices().voiceCount(), 1u) << "never a second voice";
    // The same object as before: the second play reused the stored voice and did not replace it.
    EXPECT_EQ(audio().dictAudiosource.at("Sounds/earthquake").Get(), source);

    audio().StopSound(AudioConfig::Sound_EarthQuake);
    EXPECT_FALSE(source->isPlaying());
    audio().StopSound(AudioConfig::Sound_Thunder_Strike);  // never played: ignored
}

TEST_F(ShellAudio, CopiesOverlapAndGoBackToThePoolAfterTheirClip) {
    audio().PlaySound(AudioConfig::Sound_buttonTick, false);
    // No step runs between the two calls, so the first copy is still playing and the second needs
    // an object of its own.
    audio().PlaySound(AudioConfig::Sound_buttonTick, false);
    EXPECT_EQ(voices().voiceCount(), 2u);
    auto pool = SimplePool::FindPool(engine::Template::Load(AudioConfig::Sound_buttonTick));
    ASSERT_NE(pool, nullptr);
    // Two new copies bring nextId to 3. If it is still 3 after the third play, that play took a
    // returned copy and created none.
    EXPECT_EQ(pool->nextId, 3);
    EXPECT_TRUE(pool->inactive.empty());
    // Twelve steps, well past the end of the clip, so both copies have gone back.
    Run(0.2f);  // the tick lasts 0.06 s
    EXPECT_EQ(pool->inactive.size(), 2u);
    audio().PlaySound(AudioConfig::Sound_buttonTick, false);
    EXPECT_EQ(pool->nextId, 3) << "a copy is reused";
}

TEST_F(ShellAudio, APathWithoutASoundPlaysAndStoresNothing) {
    // Both ways of playing are tried with a path that has no template. Neither may leave an empty
    // entry in dictAudiosource or start a voice.
    audio().PlaySound("Sounds/nothing_here", true);
    audio().PlaySound("Sounds/nothing_here", false);
    EXPECT_TRUE(audio().dictAudiosource.empty());
    EXPECT_EQ(voices().voiceCount(), 0u);
}

// One switch position: which preference to set, the mixer parameter it drives and the exact level
// expected there.
struct SwitchCase {
    const char* name;
    bool music;
    bool on;
    const char* parameter;
    float dB;
};

class ShellAudioSwitch : public ShellAudio, public testing::WithParamInterface<SwitchCase> {};

TEST_P(ShellAudioSwitch, ThePreferenceSetsItsChannelExactly) {
    const SwitchCase c = GetParam();
    // Whatever level was there before.
    audio().mainMixed->SetFloat(c.parameter, -17.5f);
    if (c.music)
        gm->prefsMgr->MusicOn(c.on);
    else
        gm->prefsMgr->SoundOn(c.on);
    // Exact and without a step in between: the preference sets the level at once, with no fade.
    // Off is -90 dB and on is 0 dB, whatever stood there before.
    EXPECT_EQ(Level(c.parameter), c.dB);
    EXPECT_EQ(c.music ? gm->prefsMgr->MusicOn() : gm->prefsMgr->SoundOn(), c.on);
    const char* other = c.music ? "SoundVolume" : "MusicVolume";
    // SetUp put both channels at 0 dB, so any other value means the switch reached the wrong one.
    EXPECT_EQ(Level(other), 0.0f) << "the other channel is untouched";
}

// The last argument names each instance after its case, as in "SoundOff"; these names must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Channels, ShellAudioSwitch,
                         testing::Values(SwitchCase{"SoundOff", false, false, "SoundVolume", -90.0f},
                                         SwitchCase{"SoundOn", false, true, "SoundVolume", 0.0f},
                                         SwitchCase{"MusicOff", true, false, "MusicVolume", -90.0f},
                                         SwitchCase{"MusicOn", true, true, "MusicVolume", 0.0f}),
                         [](const testing::TestParamInfo<SwitchCase>& i) { return std::string(i.param.name); });

TEST_F(ShellAudio, ASwitchedOffChannelSilencesItsVoices) {
    audio().PlaySound(AudioConfig::Sound_Thunder_Strike, true);
    engine::AudioSource* source = audio().dictAudiosource.at("Sounds/thunderStrike").Get();
    // The gain is read after a few steps, so that the audio system has worked it out from the
    // current mixer level; the same goes after the switch.
    Run(0.1f);
    EXPECT_GT(voices().AppliedGain(*source), 0.5f);
    gm->prefsMgr->SoundOn(false);
    Run(0.1f);
    // The channel is at -90 dB, a factor of 10^(-90/20) or about 0.00003, which is below this
    // limit but not exactly zero.
    EXPECT_LT(voices().AppliedGain(*source), 1e-4f);
}

}  // namespace
