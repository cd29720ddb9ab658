// Audio: mixer levels in decibels, synthesised clips, and play state with and without a
// sound device (SDL's "dummy" driver stands in for one).
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Checks mixer levels, synthesised clips and the sources that play them, from plain data up to a
// running world. The mixer tests need no world: they set levels through exposed parameter names
// and read the result back as a linear group gain. The clip tests load recipes and measure the
// samples. The AudioPlayback tests run once without and once with a device, stepping a World whose
// AudioSystem moves sources along and applies the mixer's gains. The content root, the caches and
// the device switch are shared beyond a single test, so their order of setting, clearing and
// restoring matters.
TEST(AudioMixer, LevelsAreSetAndReadBackExactlyInDecibels) {
    auto mixer = AudioMixer::CreateDefault();
    for (float db : {0.0f, -90.0f, -50.0f, -6.5f, 3.25f, -80.0f, -0.001f}) {
        for (const char* param : {"MusicVolume", "SoundVolume"}) {
            ASSERT_TRUE(mixer->SetFloat(param, db));
            // Starts at a value that none of the levels has, so a GetFloat that answered true
            // without writing would be noticed.
            float back = 12345;
            ASSERT_TRUE(mixer->GetFloat(param, back));
            EXPECT_EQ(back, db) << param;
        }
        // At -80 dB and below a group must be fully silent, although the formula would still give
        // 10^(-80/20) = 0.0001. The list has a level on that boundary, one below it (-90) and one
        // above it (-50, a gain of about 0.0032).
        const float expected = db <= -80 ? 0.0f : std::pow(10.0f, db / 20.0f);
        EXPECT_FLOAT_EQ(mixer->GroupGain("Sound"), expected) << db;
    }
    mixer->SetFloat("MusicVolume", -6);
    mixer->SetFloat("SoundVolume", 0);
    EXPECT_NEAR(mixer->GroupGain("Music"), 0.501187f, 1e-5);
    EXPECT_FLOAT_EQ(mixer->GroupGain("Sound"), 1.0f);  // one group's level leaves the other alone

    // A refused read must leave its output alone, so 7 has to survive the failed GetFloat below.
    float out = 7;
    EXPECT_FALSE(mixer->SetFloat("MasterVolume", -3));
    EXPECT_FALSE(mixer->GetFloat("MasterVolume", out));
    // NaN is refused, and the 0 dB set earlier must still be there afterwards.
    EXPECT_FALSE(mixer->SetFloat("SoundVolume", std::nanf("")));
    EXPECT_EQ(out, 7);
    EXPECT_TRUE(mixer->GetFloat("SoundVolume", out));
    EXPECT_EQ(out, 0);
}

TEST(AudioMixer, LoadsFromAMixerFileAndRefusesOtherResources) {
    const auto root = std::filesystem::path(RUINBOX_TEST_OUT) / "audio_content";
    // An ofstream does not create folders, so without this the writes below would fail without a
    // word.
    std::filesystem::create_directories(root);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before Load reads it.
    std::ofstream(root / "MainMixed.json") << R"({"mixer": {"groups": [ {"name": "Master", "volume": -3},
        {"name": "Music", "parent": "Master", "volume": -12}, {"name": "Sound", "parent": "Master"} ],
        "exposed": {"MusicVolume": "Music", "SoundVolume": "Sound"}}})";
    std::ofstream(root / "NotAMixer.json") << R"({"name": "x", "components": []})";
    // The root is put back before the first ASSERT, because a failing ASSERT leaves the test at
    // once and later tests would then look in this folder.
    const auto saved = Resources::ContentRoot();
    Resources::SetContentRoot(root);
    // Drops mixers cached earlier, so that Load has to read the files just written.
    AudioMixer::ClearCache();
    auto mixer = AudioMixer::Load("MainMixed");
    auto other = AudioMixer::Load("NotAMixer");
    auto missing = AudioMixer::Load("NoSuchMixer");
    Resources::SetContentRoot(saved);
    ASSERT_TRUE(mixer);
    EXPECT_FALSE(other);
    EXPECT_FALSE(missing);
    float db = 0;
    EXPECT_TRUE(mixer->GetFloat("MusicVolume", db));
    EXPECT_EQ(db, -12);  // the levels saved in the resource
    // Levels add up along the parents: -12 dB and Master's -3 dB make -15 dB, a gain of about
    // 0.178.
    EXPECT_NEAR(mixer->GroupGain("Music"), std::pow(10.0f, -15 / 20.0f), 1e-6);  // with its parent
    EXPECT_EQ(AudioMixer::Load("MainMixed"), mixer);  // one shared mixer per path

    std::string error;
    // Sound names a parent that the list does not define; the message must give both the file and
    // the word "parent".
    EXPECT_FALSE(AudioMixer::Parse(nlohmann::json::parse(R"({"mixer": {"groups": [ {"name": "Sound", "parent": "Master"} ]}})"),
                                   "m.json", error));
    EXPECT_NE(error.find("m.json"), std::string::npos);
    EXPECT_NE(error.find("parent"), std::string::npos) << error;
}

// A mixer file that asks for a deafening level is refused; a level set at run time is held to
// the loudest a group may be, and no chain of loud groups reaches an infinite gain.
TEST(AudioMixer, LevelsStayWithinAFiniteGain) {
    std::string error;
    // 990 dB would be a gain of 10^49.5, far past the largest float (about 3.4e38).
    EXPECT_FALSE(AudioMixer::Parse(nlohmann::json::parse(R"({"mixer": {"groups": [ {"name": "Master"},
        {"name": "Music", "parent": "Master", "volume": 990} ], "exposed": {"MusicVolume": "Music"}}})"),
                                   "loud.json", error));
    EXPECT_NE(error.find("volume"), std::string::npos) << error;

    std::string chain = R"({"mixer": {"groups": [ {"name": "g0", "volume": 20})";
    // Each group hangs below the one before it, g0 to g39, at 20 dB apiece. Together that is 800
    // dB, a gain of 10^40, which a plain float product would turn into infinity.
    for (int i = 1; i < 40; ++i)
        chain += R"(, {"name": "g)" + std::to_string(i) + R"(", "parent": "g)" + std::to_string(i - 1) + R"(", "volume": 20})";
    chain += R"( ], "exposed": {"Top": "g39"}}})";
    auto deep = AudioMixer::Parse(nlohmann::json::parse(chain), "deep.json", error);
    ASSERT_TRUE(deep) << error;
    EXPECT_TRUE(std::isfinite(deep->GroupGain("g39")));
    // Unlike a level in a file, one set at run time is accepted and clamped, so the call succeeds
    // and kMaxDb is read back.
    ASSERT_TRUE(deep->SetFloat("Top", 500));
    float db = 0;
    ASSERT_TRUE(deep->GetFloat("Top", db));
    EXPECT_EQ(db, AudioMixer::kMaxDb);
}

// A refusal names the offending parameter or group briefly: a huge name from the file must
// not flood the log.
TEST(AudioMixer, RefusalsQuoteLongNamesBriefly) {
    const std::string huge(5000, 'x');
    // The first text exposes a huge parameter name for a group that does not exist; the second
    // defines two groups with the same huge name.
    for (const std::string& text :
         {R"({"mixer": {"groups": [ {"name": "Master"} ], "exposed": {")" + huge + R"(": "Nothing"}}})",
          R"({"mixer": {"groups": [ {"name": ")" + huge + R"("}, {"name": ")" + huge + R"("} ]}})"}) {
        std::string error;
        EXPECT_FALSE(AudioMixer::Parse(nlohmann::json::parse(text), "m.json", error));
        EXPECT_NE(error.find("m.json"), std::string::npos) << error;
        EXPECT_LT(error.size(), 200u) << error.substr(0, 200);
    }
}

TEST(AudioClip, RecipesSynthesiseDeterministicAudibleClips) {
    struct Case {
        const char* recipe;
        // In seconds.
        float length;
    };
    const Case cases[] = {{"sound:boom", 1.6f},          {"sound:zap", 0.35f},   {"sound:click", 0.05f},
                          {"sound:whoosh", 0.6f},        {"sound:charge", 1.2f}, {"sound:beam", 1.0f},
                          {"sound:thunder", 2.2f},       {"sound:rumble", 2.5f},
                          {"sound:tone?freq=440&length=0.25", 0.25f}, {"sound:boom?length=0.8&seed=4&volume=0.5", 0.8f}};
    for (const Case& c : cases) {
        auto clip = AudioClip::Load(c.recipe);
        ASSERT_TRUE(clip) << c.recipe;
        EXPECT_NEAR(clip->length(), c.length, 1e-3) << c.recipe;
        float peak = 0, energy = 0;
        // The peak shows how loud the clip gets; the sum of squares becomes the root mean square
        // below, which a single stray click in a silent clip could not lift far.
        for (float s : clip->samples) peak = std::max(peak, std::abs(s)), energy += s * s;
        EXPECT_LE(peak, 0.9f + 1e-5f) << c.recipe;
        EXPECT_GT(std::sqrt(energy / clip->samples.size()), 0.02f) << c.recipe;  // not silence
        EXPECT_EQ(AudioClip::Load(c.recipe), clip);
    }
    // Clearing the cache before each load forces a new synthesis. Otherwise both loads would
    // return the same clip and comparing the samples would prove nothing.
    AudioClip::ClearCache();
    auto a = AudioClip::Load("sound:boom?seed=4");
    AudioClip::ClearCache();
    auto b = AudioClip::Load("sound:boom?seed=4");
    EXPECT_EQ(a->samples, b->samples);  // same recipe, same sound
    EXPECT_NE(AudioClip::Load("sound:boom?seed=5")->samples, a->samples);
    // In turn: an unknown recipe, a missing prefix, an empty name, a value that is not a number,
    // and a key without a value.
    for (const char* bad : {"sound:kazoo", "boom", "sound:", "sound:zap?length=abc", "sound:zap?length"})
        EXPECT_FALSE(AudioClip::Load(bad)) << bad;
}

class AudioPlayback : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Templates name components by a type string, so AudioSource must be registered before
        // Source() parses one.
        RegisterAudioComponents();
        // The final 0 keeps a driver already chosen in the environment; "dummy" is only the
        // fallback.
        if (GetParam()) setenv("SDL_AUDIODRIVER", "dummy", 0);
        AudioSystem::SetUseDevice(GetParam());
        world = std::make_unique<World>();
    }
    void TearDown() override {
        // The world and its audio go first, while the device setting they ran with still holds.
        world.reset();
        AudioSystem::SetUseDevice(false);
    }
    // Builds an object from template text and returns its AudioSource, or null after recording a
    // failure if the text does not parse. Each call replaces tmpl, while sources from earlier
    // calls stay in use.
    AudioSource* Source(const char* json) {
        std::string error;
        tmpl = Template::ParseText(json, "test/sound.json", error);
        EXPECT_TRUE(tmpl) << error;
        return tmpl ? world->Instantiate(*tmpl)->GetComponent<AudioSource>() : nullptr;
    }
    std::unique_ptr<World> world;
    std::shared_ptr<Template> tmpl;
};

TEST_P(AudioPlayback, SourceStopsPlayingOnceItsClipHasPassedUnlessLooping) {
    auto& audio = world->Service<AudioSystem>();
    EXPECT_EQ(audio.deviceOpen(), GetParam());
    AudioSource* tick = Source(R"({"name": "tick", "components": [ {"type": "AudioSource", "clip": "sound:click",
        "playOnAwake": false} ]})");
    AudioSource* beam = Source(R"({"name": "beam", "components": [ {"type": "AudioSource", "clip": "sound:beam?length=0.5",
        "loop": true, "playOnAwake": true} ]})");
    ASSERT_TRUE(tick && beam);
    EXPECT_FALSE(tick->isPlaying());
    EXPECT_TRUE(beam->isPlaying());  // played when enabled
    tick->Play();
    EXPECT_TRUE(tick->isPlaying());
    world->Step(0.02f);
    EXPECT_NEAR(tick->time(), 0.02f, 1e-6);
    world->Step(0.02f);
    EXPECT_TRUE(tick->isPlaying());  // 0.04 s of 0.05 s
    // The third step brings the total to 0.06 s, past the clip's 0.05 s, so the source stops and
    // its time returns to 0.
    world->Step(0.02f);
    EXPECT_FALSE(tick->isPlaying());
    EXPECT_EQ(tick->time(), 0);

    tick->Play();
    world->Step(0.02f);
    tick->Play();  // restarts rather than adding a voice
    EXPECT_EQ(tick->time(), 0);
    // One voice for tick and one for beam; a restart that added a voice would make three.
    EXPECT_EQ(audio.voiceCount(), 2u);

    // These steps cover 1.2 s, so the 0.5 s beam wraps around more than once while tick runs out.
    // Only beam's voice is left for SetActive to end.
    for (int i = 0; i < 60; ++i) world->Step(0.02f);
    EXPECT_TRUE(beam->isPlaying());
    EXPECT_LT(beam->time(), 0.5f);
    beam->gameObject()->SetActive(false);  // disabling stops it
    EXPECT_FALSE(beam->isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_P(AudioPlayback, GroupLevelsReachThePlayingVoice) {
    auto& audio = world->Service<AudioSystem>();
    AudioSource* music = Source(R"({"name": "music", "components": [ {"type": "AudioSource", "clip": "sound:tone?length=3",
        "volume": 0.5, "outputAudioMixerGroup": "Music"} ]})");
    ASSERT_TRUE(music);
    audio.mixer()->SetFloat("MusicVolume", -6);
    world->Step(0.02f);
    EXPECT_NEAR(audio.AppliedGain(*music), 0.5f * 0.501187f, 1e-5);
    const int ch = audio.DeviceChannel(*music);
    if (GetParam()) {
        ASSERT_GE(ch, 0);
        EXPECT_LT(ch, 4);  // the Music group's channels
        EXPECT_EQ(Mix_Playing(ch), 1);
        // Passing -1 reads the volume without changing it. The product is about 32.08, and
        // SDL_mixer volumes are whole numbers.
        EXPECT_EQ(Mix_Volume(ch, -1), 32);  // 128 x 0.5 x 10^(-6/20)
    } else {
        EXPECT_EQ(ch, -1);
    }
    // -90 dB lies under the -80 dB floor, so the gain is exactly 0 and can be compared without a
    // tolerance.
    audio.mixer()->SetFloat("MusicVolume", -90);
    world->Step(0.02f);
    EXPECT_EQ(audio.AppliedGain(*music), 0.0f);
    EXPECT_TRUE(music->isPlaying());  // silent, not stopped
    if (GetParam()) {
        EXPECT_EQ(Mix_Volume(ch, -1), 0);
    }
    music->Stop();
    if (GetParam()) {
        // No Step comes between Stop and this check, so Stop itself must halt the channel.
        EXPECT_EQ(Mix_Playing(ch), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioPlayback, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SdlMixer" : "Silent"; });

}  // namespace
