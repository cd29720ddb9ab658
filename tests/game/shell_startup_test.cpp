// The game root's start-up: managers, the loading bar, the render resolution, the
// first-play mark, the ads start-up on the first frame with a network, the two delayed
// actions and the run report. Each test boots a fresh world from a small first scene
// (content/Tests/Shell/Root) and steps it at 60 frames per second.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/core/Log.h"
#include "engine/fx/FxComponents.h"
#include "engine/physics/Physics.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/AdService.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRegistration.h"
#include "game/planet/PlanetComponents.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/services/ServerMgr.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GameReport.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/MaterialMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SpriteMgr.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"
#include "game/shell/TutorialMgr.h"
#include "game/shell/XMLMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIMgr.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

// With this fixed step, frame counts convert directly to seconds: 30 frames are 0.5 s and 120
// frames are 2 s.
constexpr float kDt = 1.0f / 60;

// One run of the game on a fresh world, with its own prefs folder that survives between
// runs of the same test.
class ShellStartup : public testing::Test {
protected:
    // The component types must be registered before the root template is instantiated. The
    // parameterised fixtures below inherit this function and googletest runs it once for each
    // suite, so the registrations have to tolerate being repeated in one process.
    static void SetUpTestSuite() {
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        engine::RegisterUIComponents();
        engine::RegisterAnimComponents();
        engine::RegisterAudioComponents();
        RegisterShellComponents();
        RegisterPlanetComponents();
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-startup-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        PlayerPrefs::SetDataDirectory(dir);
        engine::Screen::SetSize(1280, 720);
        engine::Screen::SetFullScreen(false);
        // Tests start with a network unless they say otherwise. The override has to be in place
        // before the start-up frame, since that frame may already initialise the ads.
        engine::Reachability::SetOverride(true);
        NewRun();
    }
    // The world goes first, while the pools and the instance pointer that its objects may use
    // still exist. After it, the process-wide state is put back so that the next test does not
    // inherit it.
    void TearDown() override {
        world.reset();
        SimplePool::Reset();
        GameMgr::instance = nullptr;
        engine::Reachability::SetOverride(std::nullopt);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A new run: a new world and pools, prefs read again from the disk.
    void NewRun() {
        // The old world is destroyed before the new one is built. Assigning the new pointer
        // directly would construct the second world while the first was still alive.
        world.reset();
        SimplePool::Reset();
        GameMgr::instance = nullptr;
        // Values held in memory are dropped here, so whatever a test reads after NewRun must have
        // been on the disk.
        PlayerPrefs::Reload();
        world = std::make_unique<engine::World>();
        world->MakeCurrent();
    }
    // Places the first scene's root; the engine starts it on the next frame.
    GameMgr* Place() {
        const engine::Template* root = engine::Template::Load("Tests/Shell/Root");
        // A function that returns a value cannot use ASSERT, so the failure is recorded and null
        // is returned. Callers check the pointer themselves.
        EXPECT_NE(root, nullptr);
        if (!root) return nullptr;
        return world->Instantiate(*root)->GetComponent<GameMgr>();
    }
    GameMgr* Boot() {
        GameMgr* gm = Place();
        // This step runs the start-up. Frame counts in the tests therefore begin after one frame
        // has already passed, and the loading bar has already moved by 1/60.
        Frames(1);
        return gm;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Step(kDt);
    }
    // Looks the bar up by name at any depth under the overlay. It returns null when the overlay,
    // the child or its Image is absent, so callers assert on the result before using it.
    engine::Image* Bar(GameMgr& gm) {
        engine::GameObject* overlay = gm.LoadingOverlay();
        if (!overlay) return nullptr;
        engine::Transform* t = TransformUltil::FindTransformRecursive(&overlay->transform(), "img_progress");
        return t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
    }

    std::string dir;
    // Held by pointer so that one test can drop its world and build another, as NewRun does, while
    // the prefs folder stays.
    std::unique_ptr<engine::World> world;
};

TEST_F(ShellStartup, CreatesEveryManagerAndHandsOverToHome) {
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(GameMgr::instance.Get(), gm);
    EXPECT_TRUE(gm->gameObject()->dontDestroyOnLoad());

    EXPECT_NE(gm->generalVariables, nullptr);
    EXPECT_NE(gm->popupMgr, nullptr);
    EXPECT_NE(gm->audioMgr, nullptr);
    EXPECT_NE(gm->prefabMgr, nullptr);
    EXPECT_NE(gm->prefsMgr, nullptr);
    EXPECT_NE(gm->sceneMgr, nullptr);
    EXPECT_NE(gm->gameEvents, nullptr);
    EXPECT_NE(gm->xmlMgr, nullptr);
    EXPECT_NE(gm->adsMgr, nullptr);
    EXPECT_NE(gm->tutorialMgr, nullptr);
    EXPECT_NE(gm->gameDataMgr, nullptr);
    EXPECT_NE(gm->uiMgr, nullptr);
    EXPECT_NE(gm->serverMgr, nullptr);
    EXPECT_NE(gm->remoteConfigMgr, nullptr);
    // The notification manager is the exception: start-up leaves it null, so code that uses it has
    // to check first.
    EXPECT_EQ(gm->notificationMgr, nullptr);
    // The two manager instances are children of the root, so they outlive every scene load.
    ASSERT_NE(gm->spriteMgr, nullptr);
    ASSERT_NE(gm->materialMgr, nullptr);
    EXPECT_EQ(gm->spriteMgr->gameObject()->transform().parent(), &gm->gameObject()->transform());
    EXPECT_EQ(gm->materialMgr->gameObject()->transform().parent(), &gm->gameObject()->transform());
    // The managers keep a pointer back to the root that made them, and it must be this very
    // instance.
    EXPECT_EQ(gm->xmlMgr->gameMgr, gm);
    EXPECT_EQ(gm->sceneMgr->gameMgr, gm);

    // The tutorial holder saw the prefs manager, and saw a fresh installation: it was made
    // before the completion step wrote the first-play mark.
    EXPECT_TRUE(gm->tutorialMgr->_isRunTutClassic);
    EXPECT_TRUE(PlayerPrefs::HasKey("firstplay"));
    // The catalogue is loaded and the built-in configuration applied.
    EXPECT_GT(gm->gameDataMgr->maxPlanet, 0);
    EXPECT_EQ(gm->remoteConfigMgr->GetConfigPlatform().inter_delay, 60);
    // The popup manager found the first scene's canvases and its overlay.
    EXPECT_NE(gm->popupMgr->trCanvasHome.Get(), nullptr);
    EXPECT_NE(gm->popupMgr->trCanvasPopupGeneral.Get(), nullptr);
    ASSERT_NE(gm->LoadingOverlay(), nullptr);
    EXPECT_TRUE(gm->LoadingOverlay()->activeSelf());
    // Completion: the visible world from the orthographic camera of size 12.
    EXPECT_EQ(gm->mainCamera.Get(), engine::Camera::main());
    // An orthographic size is half the visible height, so 12 gives 24 units. The width follows the
    // 1280 by 720 screen: 24 * 1280 / 720 is about 42.67.
    EXPECT_FLOAT_EQ(gm->generalVariables->screenHeight, 24.0f);
    EXPECT_FLOAT_EQ(gm->generalVariables->screenWidth, 24.0f * 1280 / 720);
    EXPECT_EQ(world->time.targetFrameRate, 60);
    // Home canvases on, gameplay canvases off.
    EXPECT_TRUE(gm->popupMgr->trCanvasHome->activeSelf());
    EXPECT_FALSE(gm->popupMgr->trCanvasGameplay->activeSelf());
}

TEST_F(ShellStartup, ABareRootWithManagersGivenSkipsTheStartUp) {
    auto* gm = world->CreateGameObject("GameMgr")->AddComponent<GameMgr>();
    // A preset prefsMgr is what makes the root skip its start-up. It has to be assigned before the
    // first frame, because that is when the start-up would run. The delay tests below use the same
    // arrangement to get a live root without its managers.
    gm->prefsMgr = std::make_unique<PrefsMgr>(gm);
    Frames(2);
    EXPECT_EQ(gm->popupMgr, nullptr);
    EXPECT_EQ(gm->adsMgr, nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("firstplay"));
}

TEST_F(ShellStartup, LoadingBarFillsInOneSecondThenTheOverlayHides) {
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    engine::Image* bar = Bar(*gm);
    ASSERT_NE(bar, nullptr);
    engine::GameObject* overlay = gm->LoadingOverlay();
    struct Probe {
        int frames;  // after the start-up frame
        float fill;
        bool visible;
    };
    // The bar starts in the start-up frame and moves with every frame of game time; the
    // frame that ends the second (give or take the rounding of 60 steps) hides the overlay.
    const Probe probes[] = {{14, 15.0f / 60, true}, {15, 0.5f, true}, {29, 59.0f / 60, true}, {2, 1.0f, false},
                            {30, 1.0f, false}};
    // The probes share one run, so their frame counts add up: 14, 29, 58, 60 and 90 frames after
    // the start-up frame. Counting that frame too, the first three fills are 15/60, 30/60 and
    // 59/60.
    for (const Probe& p : probes) {
        Frames(p.frames);
        // The tolerance covers the rounding of summed steps. It is far below the 1/60 that a bar
        // running one frame early or late would show.
        EXPECT_NEAR(bar->fillAmount, p.fill, 1e-4f) << "frame " << world->time.frameCount;
        EXPECT_EQ(overlay->activeSelf(), p.visible) << "frame " << world->time.frameCount;
    }
}

TEST_F(ShellStartup, StartingAnotherBarDropsTheRunningOne) {
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    // With the start-up frame this makes 41 of the first bar's 60 frames, so it is still running
    // when the second one starts.
    Frames(40);
    gm->StartFakeloafing(2.0f);
    engine::Image* bar = Bar(*gm);
    ASSERT_NE(bar, nullptr);
    // No frame has passed since the call, so the bar must be emptied by StartFakeloafing itself
    // and not by the routine's first step.
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
    // The first bar would have hidden the overlay at 1 s; the new one owns it now.
    Frames(60);
    EXPECT_TRUE(gm->LoadingOverlay()->activeSelf());
    EXPECT_NEAR(bar->fillAmount, 0.5f, 1e-4f);
    // Together with the 60 frames above this is 122 frames, two more than the 2 s need, which
    // leaves room for rounding.
    Frames(62);
    EXPECT_FALSE(gm->LoadingOverlay()->activeSelf());
}

struct ResolutionCase {
    int width, height;
    float percent;
    int renderWidth, renderHeight;
};

class ShellResolution : public ShellStartup, public testing::WithParamInterface<ResolutionCase> {};

// When the scaled width exceeds 999, the height shrinks by the same ratio. For 1080 by 2340 the
// ratio is 999 / 1080 = 0.925, giving 2164.5. Rounding halves upwards would give 2165, and 501 in
// the second case, so these two rows tell the rounding rules apart.
TEST_P(ShellResolution, KeepsTheRenderWidthAtMost999WithHalvesToEven) {
    const ResolutionCase c = GetParam();
    auto* gm = world->CreateGameObject("GameMgr")->AddComponent<GameMgr>();
    engine::Screen::SetSize(c.width, c.height);
    // Starting from 30 shows that the 60 checked below was set by Setresolution and was not simply
    // there before.
    world->time.targetFrameRate = 30;
    gm->Setresolution(c.percent);
    EXPECT_EQ(engine::Screen::renderWidth(), c.renderWidth);
    EXPECT_EQ(engine::Screen::renderHeight(), c.renderHeight);
    EXPECT_EQ(world->time.targetFrameRate, 60);
    EXPECT_EQ(engine::Screen::width(), c.width) << "the screen itself keeps its size";
}

// The last rows mark the limits of the rule: widths of 720, 998 and exactly 999 pass unchanged, so
// small screens are not scaled up and the limit applies from 1000 on.
INSTANTIATE_TEST_SUITE_P(Sizes, ShellResolution,
                         testing::Values(ResolutionCase{1080, 2340, 1.0f, 999, 2164},  // 2164.5: to even
                                         ResolutionCase{1998, 1001, 1.0f, 999, 500},   // 500.5: to even
                                         ResolutionCase{1080, 2342, 1.0f, 999, 2166},  // 2166.35
                                         ResolutionCase{1280, 720, 1.0f, 999, 562},    // 561.94
                                         ResolutionCase{720, 1280, 1.0f, 720, 1280},
                                         ResolutionCase{998, 2000, 1.0f, 998, 2000},
                                         ResolutionCase{999, 2001, 1.0f, 999, 2001},
                                         ResolutionCase{1440, 3200, 0.5f, 720, 1600}));

TEST_F(ShellStartup, AWindowStaysAWindowAndFullScreenStaysFullScreen) {
    auto* gm = world->CreateGameObject("GameMgr")->AddComponent<GameMgr>();
    // Both modes are tried because a call that forced either one would still pass half of the
    // test.
    for (bool full : {false, true}) {
        engine::Screen::SetFullScreen(full);
        gm->Setresolution(1.0f);
        EXPECT_EQ(engine::Screen::fullScreen(), full);
    }
}

TEST_F(ShellStartup, TheFirstRunWritesTheFirstPlayMarkAndTheSecondIsNoFirstPlay) {
    EXPECT_FALSE(PlayerPrefs::HasKey("firstplay"));
    GameMgr* first = Boot();
    ASSERT_NE(first, nullptr);
    // The fallback is 0, so a result of 1 can come only from a stored value.
    EXPECT_EQ(PlayerPrefs::GetInt("firstplay", 0), 1);

    NewRun();
    EXPECT_TRUE(PlayerPrefs::HasKey("firstplay")) << "the mark is on the disk";
    GameMgr* second = Boot();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->prefsMgr->IsFirstPlay());
    // The tutorial holder of the second run is built when the mark is already stored, so it
    // decides against the tutorial, unlike the one in the first run.
    EXPECT_FALSE(second->tutorialMgr->_isRunTutClassic);
}

// Frames spent offline after the start-up frame before the network comes.
class ShellAdsStartUp : public ShellStartup, public testing::WithParamInterface<int> {};

TEST_P(ShellAdsStartUp, InitialisesTheAdsOnceOnTheFirstFrameWithANetwork) {
    const int offlineFrames = GetParam();
    // A negative parameter means that the network is there from the start-up frame on. With 0 the
    // start-up frame is offline and the very next frame is online.
    engine::Reachability::SetOverride(offlineFrames < 0 ? true : false);
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    // The cast reaches the local network's call counter, which this test needs. It gives null if
    // the world uses another kind of ad service.
    auto* network = dynamic_cast<engine::LocalAdNetwork*>(&engine::AdService::For(*world));
    ASSERT_NE(network, nullptr);
    if (offlineFrames >= 0) {
        for (int i = 0; i < offlineFrames; ++i) {
            Frames(1);
            EXPECT_EQ(network->initializeCalls(), 0) << "offline frame " << i;
        }
        // The home screen came up all the same.
        EXPECT_TRUE(gm->popupMgr->trCanvasHome->activeSelf());
        engine::Reachability::SetOverride(true);
        // One online frame must be enough: the root has to notice the network in the frame in
        // which it appears.
        Frames(1);
    }
    EXPECT_EQ(network->initializeCalls(), 1);
    // The network drops for five frames and returns for two seconds. A root that reacted to every
    // return of the network would initialise a second time here.
    engine::Reachability::SetOverride(false);
    Frames(5);
    engine::Reachability::SetOverride(true);
    Frames(120);
    EXPECT_EQ(network->initializeCalls(), 1) << "never twice";
}

INSTANTIATE_TEST_SUITE_P(Offline, ShellAdsStartUp, testing::Values(-1, 0, 1, 30));

// The name becomes part of the test's name, so it may contain letters and digits but no spaces.
struct DelayCase {
    const char* name;
    bool realTime;      // DelayAction, else DelayActionUseCoroutine
    float timeScale;
    int frames;         // at 60 fps
    bool fired;
};

class ShellDelay : public ShellStartup, public testing::WithParamInterface<DelayCase> {};

TEST_P(ShellDelay, RealTimeDelaysIgnoreTheTimeScaleAndGameTimeDelaysFollowIt) {
    const DelayCase c = GetParam();
    auto* gm = world->CreateGameObject("GameMgr")->AddComponent<GameMgr>();
    gm->prefsMgr = std::make_unique<PrefsMgr>(gm);
    // The first frame passes before the time scale changes and the delay begins, so the frames
    // counted below belong entirely to the delay.
    Frames(1);
    world->time.timeScale = c.timeScale;
    // The callbacks hold a reference to this local. A paused delay can still be pending when the
    // test ends, so the world must not be stepped after the body returns.
    int calls = 0;
    if (c.realTime) {
        gm->DelayAction(0.5f, [&calls] { ++calls; });
    } else {
        EXPECT_TRUE(gm->DelayActionUseCoroutine(0.5f, [&calls] { ++calls; }));
    }
    Frames(c.frames);
    EXPECT_EQ(calls, c.fired ? 1 : 0);
    Frames(120);
    // The upper bound is used because the paused case stays at 0, while the delays that come due
    // must stop at 1.
    EXPECT_LE(calls, 1) << "once only";
}

// A delay of 0.5 s is 30 frames. The cases use 29 and 31 so that rounding in the thirtieth frame
// cannot decide the result. At half speed the same delay takes 60 frames, hence 61. Real time here
// means the unscaled step of each frame, not the wall clock.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShellDelay,
    testing::Values(DelayCase{"RealBeforeDue", true, 1, 29, false}, DelayCase{"RealDue", true, 1, 31, true},
                    DelayCase{"RealPaused", true, 0, 31, true}, DelayCase{"GameBeforeDue", false, 1, 29, false},
                    DelayCase{"GameDue", false, 1, 31, true}, DelayCase{"GamePaused", false, 0, 600, false},
                    DelayCase{"GameHalfSpeed", false, 0.5f, 61, true}),
    [](const testing::TestParamInfo<DelayCase>& i) { return std::string(i.param.name); });

TEST_F(ShellStartup, AGameTimeDelayResumesWithTheGameAndCanBeStopped) {
    auto* gm = world->CreateGameObject("GameMgr")->AddComponent<GameMgr>();
    gm->prefsMgr = std::make_unique<PrefsMgr>(gm);
    Frames(1);
    int kept = 0, stopped = 0;
    world->time.timeScale = 0;
    gm->DelayActionUseCoroutine(0.5f, [&kept] { ++kept; });
    engine::RoutineHandle h = gm->DelayActionUseCoroutine(0.5f, [&stopped] { ++stopped; });
    // Two seconds pass at time scale 0 and add nothing to either delay, so the first one still
    // needs its full 0.5 s afterwards.
    Frames(120);
    EXPECT_EQ(kept, 0);
    // The second delay is stopped while the game is paused. The first was started with the same
    // length and must still fire, so a handle ends just its own routine.
    gm->StopRoutine(h);
    world->time.timeScale = 1;
    Frames(31);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(stopped, 0);
    // A missing callback is skipped, not called.
    gm->DelayAction(0.1f, nullptr);
    gm->DelayActionUseCoroutine(0.1f, nullptr);
    // Both delays of 0.1 s are due after 6 frames, so 10 frames carry them past the moment of the
    // call. The test passes if nothing throws or crashes there.
    Frames(10);
}

// What the player stored in an earlier run, and the levels the mixer must then have.
struct StoredSwitches {
    const char* name;
    int soundOn, musicOn;  // -1: never stored
    float soundDb, musicDb;
};

class ShellStoredSwitches : public ShellStartup, public testing::WithParamInterface<StoredSwitches> {};

TEST_P(ShellStoredSwitches, AreAppliedToTheMixerAtStartUpAndShowInTheReport) {
    const StoredSwitches c = GetParam();
    // A value of -1 leaves the key absent, which is how a fresh installation looks. That case must
    // end up switched on.
    if (c.soundOn >= 0) PlayerPrefs::SetInt("SoundOn", c.soundOn);
    if (c.musicOn >= 0) PlayerPrefs::SetInt("MusicOn", c.musicOn);
    NewRun();
    // The mixer is shared across runs of one process: leave it at a level no switch gives.
    auto mixer = engine::AudioMixer::Load("MainMixed");
    ASSERT_TRUE(mixer);
    mixer->SetFloat("SoundVolume", -20);
    mixer->SetFloat("MusicVolume", -20);

    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    // The starting value 1 is neither of the two expected levels, so a GetFloat that reported
    // success without writing would be noticed.
    float sound = 1, music = 1;
    ASSERT_TRUE(gm->audioMgr->mainMixed->GetFloat("SoundVolume", sound));
    ASSERT_TRUE(gm->audioMgr->mainMixed->GetFloat("MusicVolume", music));
    EXPECT_EQ(sound, c.soundDb);
    EXPECT_EQ(music, c.musicDb);
    EXPECT_EQ(gm->prefsMgr->SoundOn(), c.soundDb == 0.0f) << "the settings popup shows what the mixer does";
    // A switch that was never stored must still be absent after start-up. Writing the default back
    // would make a fresh installation look like one where the player had chosen.
    EXPECT_EQ(PlayerPrefs::HasKey("SoundOn"), c.soundOn >= 0) << "applying a switch stores nothing";

    nlohmann::json report;
    WriteGameReport(*world, report);
    ASSERT_TRUE(report.contains("audio")) << report.dump();
    EXPECT_EQ(report["audio"]["SoundVolume"], c.soundDb) << report["audio"].dump();
    EXPECT_EQ(report["audio"]["MusicVolume"], c.musicDb) << report["audio"].dump();
}

// The last row stores 2 for both switches and expects -90 dB, so the mixer must follow the same
// rule as the prefs: any stored integer other than 1 is off.
INSTANTIATE_TEST_SUITE_P(
    Stored, ShellStoredSwitches,
    testing::Values(StoredSwitches{"FreshInstall", -1, -1, 0, 0}, StoredSwitches{"SoundOff", 0, -1, -90, 0},
                    StoredSwitches{"MusicOff", -1, 0, 0, -90}, StoredSwitches{"BothOff", 0, 0, -90, -90},
                    StoredSwitches{"BothOnAgain", 1, 1, 0, 0}, StoredSwitches{"OnlyExactlyOneIsOn", 2, 2, -90, -90}),
    [](const testing::TestParamInfo<StoredSwitches>& i) { return std::string(i.param.name); });

TEST_F(ShellStartup, TheReportListsShownScreensStoredPrefsAndPools) {
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    gm->prefsMgr->SoundOn(false);
    gm->prefsMgr->AndroidConfig("{\"inter_delay\": 45}");
    auto rocket = engine::Template::Create("Rocket", "Tests/Rocket");
    // Three objects are spawned. The first is given back, the second stays in use and the third is
    // destroyed, so the report must show 3 created, 1 active and 1 inactive. A destroyed object
    // counts as neither active nor inactive.
    engine::GameObject* a = SimplePool::Spawn(rocket.get(), {}, engine::math::identity);
    SimplePool::Spawn(rocket.get(), {}, engine::math::identity);
    engine::GameObject* c = SimplePool::Spawn(rocket.get(), {}, engine::math::identity);
    SimplePool::Despawn(a);
    world->Destroy(c);
    Frames(1);

    nlohmann::json report;
    WriteGameReport(*world, report);
    EXPECT_EQ(report["prefs"]["firstplay"], 1);
    EXPECT_EQ(report["prefs"]["SoundOn"], 0);
    EXPECT_EQ(report["prefs"]["android_config"], "{\"inter_delay\": 45}");
    // Pools are listed under the template's path, the second argument of Create, and not under its
    // name.
    const nlohmann::json& pool = report["pools"]["Tests/Rocket"];
    EXPECT_EQ(pool["created"], 3);
    EXPECT_EQ(pool["active"], 1);
    EXPECT_EQ(pool["inactive"], 1);
    ASSERT_TRUE(report["screens"].is_array());
    // The test does not assume whether the home screen is up. It requires the report's list to
    // agree with the popup manager either way.
    const bool homeShown = gm->popupMgr->CheckPopupActive(PopupName::UIHome);
    EXPECT_EQ(std::find(report["screens"].begin(), report["screens"].end(), "UIHome") != report["screens"].end(),
              homeShown);
}

TEST_F(ShellStartup, LoadingOverlayPicture) {
    engine::WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.offscreen = true;
    o.vsync = false;
    std::string error;
    auto window = engine::Window::Open(o, &error);
    // Machines without an offscreen GL context skip the picture test instead of failing it.
    if (!window) GTEST_SKIP() << "no offscreen GL: " << error;
    // The renderer lets go of its GL objects before the context goes.
    struct DropWorld {
        std::unique_ptr<engine::World>& w;
        // Locals are destroyed in reverse order, so this guard drops the world before the window
        // closes, also when an ASSERT leaves early. TearDown would be too late, as the window is
        // already gone by then, and its own reset finds the pointer empty.
        ~DropWorld() { w.reset(); }
    } drop{world};
    ASSERT_TRUE(world->Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    // With the start-up frame this makes 30 of the bar's 60 frames, so the fill ends at the centre
    // of the screen.
    Frames(29);  // half way
    window->Present();
    const std::string file = std::string(RUINBOX_TEST_OUT) + "/shell_loading_half.png";
    ASSERT_TRUE(window->SaveScreenshot(file));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The picture's real size comes back in w and h, and the positions below are worked out from
    // those instead of the requested window size.
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    ASSERT_GT(w, 0);
    // The bar is 1400 of 2500 units wide around the centre, 120 units below it: its left
    // quarter is filled (orange), its right quarter not (the dark track).
    const float unit = static_cast<float>(h) / 2500.0f;
    // At a height of 720 one unit is 0.288 pixels, so 120 units become 34 and y is 326. The bar
    // lies below the centre and y is smaller than h / 2, so rows count from the bottom.
    const int y = h / 2 - static_cast<int>(120 * unit);
    // Each pixel takes four bytes in the order red, green, blue, alpha. The lambda returns the
    // address of the first, so index 0 is red and index 2 is blue.
    auto px = [&](int x) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    // The bar reaches 700 units to each side, so 350 units is the middle of each half. Both
    // samples stay well away from the fill's edge and the bar's ends, so small shifts in layout do
    // not change them.
    const uint8_t* filled = px(w / 2 - static_cast<int>(350 * unit));
    const uint8_t* empty = px(w / 2 + static_cast<int>(350 * unit));
    EXPECT_GT(filled[0], 200);
    // Strong red alone would also match white. Requiring red to exceed blue by more than 100 rules
    // that out.
    EXPECT_GT(filled[0], filled[2] + 100);
    EXPECT_LT(empty[0], 90);
}

}  // namespace
