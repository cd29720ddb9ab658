// Scene flow: the two mode switches and the way home behind the loading overlay, the
// loading-scene component, and the operations animation events call on their object.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/core/ComponentRegistry.h"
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
#include "engine/render/RenderComponents.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIRegistration.h"
#include "game/services/AdsMgr.h"
#include "game/shell/AnimationTriggerBaseEvent.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/LoadingMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"
#include "game/ui/PopupMgr.h"

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60;

// The scene became active, or its load was tried and logged (a scene of another mode may
// not load in this test program, which registers only the shell's components).
bool AskedFor(const engine::World& world, const engine::LogCapture& log, const std::string& scene) {
    return world.activeSceneName() == scene || log.Contains("scene '" + scene + "'") ||
           log.Contains("Scenes/" + scene + ".json");
}

class ShellScene : public testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        engine::RegisterUIComponents();
        engine::RegisterAnimComponents();
        engine::RegisterAudioComponents();
        RegisterShellComponents();
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-scene-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        engine::PlayerPrefs::SetDataDirectory(dir);
        engine::Screen::SetSize(1280, 720);
        engine::Reachability::SetOverride(false);
        SimplePool::Reset();
        GameMgr::instance = nullptr;
        world.MakeCurrent();
    }
    void TearDown() override {
        SimplePool::Reset();
        GameMgr::instance = nullptr;
        engine::Reachability::SetOverride(std::nullopt);
        LoadingMgr::targetSceneName.clear();
        LoadingMgr::actionInScene = nullptr;
        LoadingMgr::actionOutScene = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Boots the first scene and waits out the start-up bar, so the overlay is hidden.
    GameMgr* Boot() {
        const engine::Template* root = engine::Template::Load("Tests/Shell/Root");
        EXPECT_NE(root, nullptr);
        if (!root) return nullptr;
        GameMgr* gm = world.Instantiate(*root)->GetComponent<GameMgr>();
        Frames(70);
        EXPECT_FALSE(gm->LoadingOverlay()->activeSelf());
        return gm;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    static engine::Image* Bar(GameMgr& gm) {
        engine::Transform* t = TransformUltil::FindTransformRecursive(&gm.LoadingOverlay()->transform(), "img_progress");
        return t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
    }

    std::string dir;
    engine::World world;
};

struct SwitchCase {
    const char* name;
    void (SceneMgr::*load)();
    int barFrames;  // frames of 1/60 s until the bar is full
    const char* scene;
};

class ShellModeSwitch : public ShellScene, public testing::WithParamInterface<SwitchCase> {};

TEST_P(ShellModeSwitch, FillsTheBarLoadsTheSceneAndHidesTheOverlayOnlyOnArrival) {
    const SwitchCase c = GetParam();
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    engine::Image* bar = Bar(*gm);
    ASSERT_NE(bar, nullptr);
    engine::GameObject* overlay = gm->LoadingOverlay();
    gm->generalVariables->isInSceneHome = true;
    world.time.timeScale = 0;  // paused on the home settings popup

    (gm->sceneMgr.get()->*c.load)();
    EXPECT_TRUE(overlay->activeSelf()) << "shown at once";
    EXPECT_FLOAT_EQ(world.time.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f);
    EXPECT_TRUE(gm->popupMgr->trCanvasGameplay->activeSelf());
    EXPECT_TRUE(gm->popupMgr->trCanvasPopupGameplay->activeSelf());
    EXPECT_FALSE(gm->popupMgr->trCanvasHome->activeSelf());
    EXPECT_FALSE(gm->popupMgr->trCanvasPopupHome->activeSelf());
    EXPECT_FALSE(gm->generalVariables->isInSceneHome);
    ASSERT_TRUE(gm->sceneMgr->callbackLoadSceneDone);

    // The mode's controller calls the arrival action once it exists; until then the
    // overlay stays up, also after the bar is full and the scene was asked for.
    bool arrived = false;
    double arrivedAt = 0;
    auto arrival = gm->sceneMgr->callbackLoadSceneDone;
    gm->sceneMgr->callbackLoadSceneDone = [&arrived, &arrivedAt, this, arrival] {
        arrived = true;
        arrivedAt = world.time.time;
        arrival();
    };
    engine::LogCapture log;
    for (int f = 1; f <= c.barFrames; ++f) {
        Frames(1);
        if (arrived) break;
        EXPECT_TRUE(overlay->activeSelf()) << "frame " << f;
        EXPECT_NEAR(bar->fillAmount, static_cast<float>(f) / c.barFrames, 1e-4f) << "frame " << f;
    }
    Frames(2);
    EXPECT_TRUE(AskedFor(world, log, c.scene)) << "the scene was asked for when the bar was full";
    // When the mode's components are registered its controller arrives by itself during
    // the load frame; otherwise the test plays the controller.
    if (!arrived) {
        EXPECT_TRUE(overlay->activeSelf());
        gm->sceneMgr->callbackLoadSceneDone();
    }
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FLOAT_EQ(gm->generalVariables->markTimeLastShowInter, static_cast<float>(arrivedAt));
    // It stays set: a controller made again calls it again.
    EXPECT_TRUE(gm->sceneMgr->callbackLoadSceneDone);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShellModeSwitch,
                         testing::Values(SwitchCase{"Planet", &SceneMgr::LoadSceneAstrivex, 18, "Astrivex"},
                                         SwitchCase{"City", &SceneMgr::LoadSceneCityDestroy, 30, "CityDestroy"}),
                         [](const testing::TestParamInfo<SwitchCase>& i) { return std::string(i.param.name); });

TEST_F(ShellScene, GoingHomeWhilePausedRestoresTimeAndTheHomeCanvases) {
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    gm->sceneMgr->LoadSceneAstrivex();
    Frames(20);
    gm->sceneMgr->callbackLoadSceneDone();
    world.time.timeScale = 0;

    engine::LogCapture log;
    gm->sceneMgr->LoadSceneHome();
    EXPECT_FLOAT_EQ(world.time.timeScale, 1.0f);
    EXPECT_TRUE(gm->popupMgr->trCanvasHome->activeSelf());
    EXPECT_TRUE(gm->popupMgr->trCanvasPopupHome->activeSelf());
    EXPECT_FALSE(gm->popupMgr->trCanvasGameplay->activeSelf());
    EXPECT_FALSE(gm->popupMgr->trCanvasPopupGameplay->activeSelf());
    EXPECT_FALSE(gm->LoadingOverlay()->activeSelf()) << "going home leaves the overlay alone";
    Frames(1);
    EXPECT_TRUE(AskedFor(world, log, "Home"));
    // The root and its canvases survived the scene loads.
    EXPECT_EQ(GameMgr::instance.Get(), gm);
    EXPECT_NE(gm->popupMgr->trCanvasHome.Get(), nullptr);
}

TEST_F(ShellScene, LoadingSceneAsksForHomeAfterItsPauseAndReportsInAndOut) {
    int in = 0, out = 0;
    LoadingMgr::actionInScene = [&in] { ++in; };
    LoadingMgr::actionOutScene = [&out] { ++out; };
    engine::GameObject* obj = world.CreateGameObject("Loading");
    const engine::Ref<engine::GameObject> alive(obj);
    auto* loading = obj->AddComponent<LoadingMgr>();
    EXPECT_FLOAT_EQ(loading->timeFakeLoading, 0.6f);
    engine::LogCapture log;
    Frames(1);
    EXPECT_EQ(LoadingMgr::targetSceneName, "Home");
    EXPECT_EQ(in, 1);
    Frames(34);
    EXPECT_FALSE(AskedFor(world, log, "Home")) << "not before its 0.6 s";
    Frames(2);
    EXPECT_TRUE(AskedFor(world, log, "Home"));
    // The home scene's load releases the loading object with its scene; leaving is reported
    // once either way, and the object is only touched while it still exists.
    if (engine::GameObject* still = alive.Get()) still->SetActive(false);
    EXPECT_EQ(out, 1);
}

TEST_F(ShellScene, AnimationEventsSwitchOffGiveBackOrDestroyTheirObject) {
    const engine::ComponentType* type = engine::ComponentRegistry::Get().Find("AnimationTriggerBaseEvent");
    ASSERT_NE(type, nullptr);
    auto tmpl = engine::Template::Create("Blast", "Tests/Blast");
    tmpl->root().AddComponent<AnimationTriggerBaseEvent>();
    auto call = [type](engine::GameObject* obj, const char* method) {
        const engine::MethodInfo* m = type->FindMethod(method);
        ASSERT_NE(m, nullptr) << method;
        m->call(*obj->GetComponent<AnimationTriggerBaseEvent>());
    };

    engine::GameObject* a = SimplePool::Spawn(tmpl.get(), {}, engine::math::identity);
    call(a, "DisableSelf");
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(SimplePool::FindPool(tmpl.get())->inactive.size(), 0u) << "switched off, not given back";

    engine::GameObject* b = SimplePool::Spawn(tmpl.get(), {}, engine::math::identity);
    call(b, "DespawnSelf");
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(SimplePool::Spawn(tmpl.get(), {}, engine::math::identity), b) << "back in the pool";

    engine::Ref<engine::GameObject> ref = b;
    call(b, "DestroySelf");
    EXPECT_FALSE(ref);
}

TEST_F(ShellScene, AnAnimationEventAsksForAnInterstitialThroughThePacing) {
    engine::Reachability::SetOverride(true);
    GameMgr* gm = Boot();
    ASSERT_NE(gm, nullptr);
    auto* network = dynamic_cast<engine::LocalAdNetwork*>(&engine::AdService::For(world));
    ASSERT_NE(network, nullptr);
    auto o = network->options();
    o.initSeconds = 0.1;
    o.fillSeconds = 0.1;
    o.fillRate = 1;
    network->SetOptions(o);
    Frames(60);  // the service comes up and an interstitial loads
    auto* trigger = world.CreateGameObject("Reward")->AddComponent<AnimationTriggerBaseEvent>();
    trigger->ShowInterAds();
    EXPECT_TRUE(network->overlay().showing) << "the first interstitial is never held back";
}

}  // namespace
