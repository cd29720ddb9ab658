// The screen framework and the home and settings screens on the real first scene: popup
// canvas ordering, the header under a top cut-out, the footer over a shown banner, the
// settings popup's pause and switches, missing templates, and offscreen pictures of the
// home screen and the settings popup in a phone and a desktop shape.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/FirstSceneTest.h"
#include "support/ScreenHelpers.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/platform/AdService.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRegistration.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"
#include "game/ui/ControlAvailability.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/PopupSetting.h"
#include "game/ui/ScreenComponents.h"
#include "game/ui/UIMgr.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {


// The first scene with a root that holds the managers the screens use, made by hand so a
// test decides the screen and ads set-up before anything is created.
class Screens : public FirstSceneTest {
protected:
    // The scene is not opened here. Each test calls Open itself, after any change to the screen
    // size, density or safe area that the screens should see.
    void SetUp() override { FreshInstall(1280, 720); }
    // Tests may call this several times to begin each case with a fresh scene. With ads it builds
    // the remote config first, then the ads manager that reads it.
    void Open(bool withAds = false) {
        OpenFirstScene();
        // A failed ASSERT inside OpenFirstScene returns from that function alone, so the failure
        // has to be checked here before gm and world are used.
        if (HasFatalFailure() || !withAds) return;
        remote = std::make_unique<RemoteConfigMgr>(gm, nullptr);
        remote->LoadDefaultConfig();
        // The service is held by its general type. The cast gives null for another kind of
        // network, which has no options to set.
        auto* network = dynamic_cast<engine::LocalAdNetwork*>(&engine::AdService::For(*world));
        ASSERT_NE(network, nullptr);
        auto o = network->options();
        // Short delays and a fill rate of 1 make an ad certain to load soon, so tests need not
        // wait long or depend on chance.
        o.initSeconds = 0.1, o.fillSeconds = 0.2, o.fillRate = 1;
        network->SetOptions(o);
        // The callback reads remote through this fixture each time it runs, so remote has to be
        // set before this and stay alive as long as the ads manager asks for its config.
        gm->adsMgr = std::make_unique<AdsMgr>(gm, [this] { return &remote->GetConfigPlatform(); });
        gm->adsMgr->InitAds(AdsNetwork::Mediation);
    }

    std::unique_ptr<RemoteConfigMgr> remote;
};

TEST_F(Screens, CanvasesAreFoundInDrawingOrderWithTheOverlayShown) {
    Open();
    const CanvasType order[] = {CanvasType::CanvasMainHome, CanvasType::CanvasPopupHome, CanvasType::CanvasGameplay,
                                CanvasType::CanvasPopupGameplay, CanvasType::CanvasPopupGeneral};
    // Sibling indices start at 0, so -1 lets the first canvas pass. After that each canvas must
    // come strictly later among its siblings than the one before, which is what draws it on top.
    int last = -1;
    for (CanvasType type : order) {
        engine::Transform* canvas = popups().GetCanvas(type);
        ASSERT_NE(canvas, nullptr) << static_cast<int>(type);
        EXPECT_GT(canvas->GetSiblingIndex(), last) << canvas->gameObject()->name;
        last = canvas->GetSiblingIndex();
    }
    engine::GameObject* loading = world->Find("CanvasLoading");
    ASSERT_NE(loading, nullptr);
    EXPECT_GT(loading->transform().GetSiblingIndex(), last) << "the overlay draws over every screen";
    ASSERT_TRUE(popups().ObjectLoading);
    EXPECT_TRUE(popups().ObjectLoading->activeSelf());
    EXPECT_NE(Child(popups().ObjectLoading.Get(), "img_progress"), nullptr);
    // A value with no canvas behind it yields null instead of some other canvas.
    EXPECT_EQ(popups().GetCanvas(static_cast<CanvasType>(9)), nullptr);
}

// A screen shown again after other screens joined its canvas: only popup canvases move
// it in front of them.
TEST_F(Screens, PopupCanvasesPutTheShownScreenLast) {
    struct Case {
        PopupName screen;
        CanvasType canvas;
        // Whether showing the screen again moves it to the end of its canvas.
        bool last;
    };
    const Case cases[] = {
        {PopupName::PopupSettting, CanvasType::CanvasPopupGameplay, true},
        {PopupName::PopupSettingHome, CanvasType::CanvasPopupGeneral, true},
        {PopupName::PopupChangeWeapon, CanvasType::CanvasPopupHome, true},
        {PopupName::UIHome, CanvasType::CanvasMainHome, false},
        {PopupName::UIHome, CanvasType::CanvasGameplay, false},
    };
    for (const Case& c : cases) {
        Open();
        engine::Transform* canvas = popups().GetCanvas(c.canvas);
        engine::GameObject* first = popups().ShowPopup(c.screen, c.canvas);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->transform().parent(), canvas);
        // This sibling lands behind the screen in the child order. Without it the screen would
        // still be last and the check below could not tell a canvas that reorders from one that
        // does not.
        world->CreateGameObject("other screen", canvas);
        popups().HidePopUp(c.screen);
        EXPECT_FALSE(first->activeSelf());
        EXPECT_FALSE(popups().CheckPopupActive(c.screen));
        engine::GameObject* again = popups().ShowPopup(c.screen, c.canvas);
        EXPECT_EQ(again, first) << "the pooled screen is reused";
        EXPECT_TRUE(popups().CheckPopupActive(c.screen));
        // With the screen at index 0 and the other object at 1, a popup canvas has to move the
        // screen to 1 = childCount - 1, while the main canvases leave it at 0.
        EXPECT_EQ(again->transform().GetSiblingIndex() == canvas->childCount() - 1, c.last)
            << first->name << " on " << canvas->gameObject()->name;
        // Laid out to fill its canvas.
        auto* rect = again->GetComponent<engine::RectTransform>();
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->offsetMin(), engine::Vector2(0, 0));
        EXPECT_EQ(rect->offsetMax(), engine::Vector2(0, 0));
    }
}

// Hiding before any show must leave no trace: no active popup and no name in the list.
TEST_F(Screens, HidingWhatWasNeverShownDoesNothing) {
    Open();
    popups().HidePopUp(PopupName::PopupSettting);
    EXPECT_FALSE(popups().CheckPopupActive(PopupName::PopupSettting));
    EXPECT_TRUE(popups().ShownScreenNames().empty());
    popups().ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
    popups().ShowPopup(PopupName::PopupSettingHome, CanvasType::CanvasPopupGeneral);
    // The names are compared in order, home before the settings popup above it.
    EXPECT_EQ(popups().ShownScreenNames(), (std::vector<std::string>{"UIHome", "PopupSettingHome"}));
    popups().DeactiveCanvasHome();
    EXPECT_EQ(popups().ShownScreenNames(), (std::vector<std::string>{"PopupSettingHome"}))
        << "a screen on a hidden canvas is not on show";
}

TEST_F(Screens, AMissingScreenTemplateYieldsNothingAndIsLoggedOnce) {
    Open();
    (*popups().uiPrefabs)[PopupName::UIChoosePlanet].uiResoucePath = "UI/NoSuchScreenHere";
    // Capturing starts before the first attempt, so the count covers both calls. One entry after
    // two failures means that the second one returned null without logging again.
    engine::LogCapture log;
    EXPECT_EQ(popups().ShowPopup(PopupName::UIChoosePlanet, CanvasType::CanvasGameplay), nullptr);
    EXPECT_EQ(popups().ShowPopup(PopupName::UIChoosePlanet, CanvasType::CanvasGameplay), nullptr);
    EXPECT_EQ(log.Count("UI/NoSuchScreenHere"), 1u);
    // Hiding a screen that could not be made has to be harmless too, since callers may hide
    // without knowing that the show failed.
    popups().HidePopUp(PopupName::UIChoosePlanet);
    EXPECT_FALSE(popups().CheckPopupActive(PopupName::UIChoosePlanet));
}

TEST_F(Screens, HeaderSitsUnderTheTopCutOut) {
    struct Case {
        const char* device;
        // Counted from the bottom of the screen, so 2340 is the full height and 2240 leaves 100
        // pixels at the top.
        float safeTop;  // top edge of the safe area in pixels, screen 1080 x 2340
        // In canvas units, of which 2500 span the 2340 pixels: 100 pixels become about 106.8,
        // negative because the header moves down.
        float headerY;
    };
    const Case cases[] = {
        {"no cut-out", 2340, 0},
        {"a 100-pixel notch", 2240, -100.0f * 2500 / 2340},
    };
    for (const Case& c : cases) {
        // Size and safe area are set before Open so that the scene is laid out with them from the
        // start.
        engine::Screen::SetSize(1080, 2340);
        engine::Screen::SetSafeArea({0, 0, 1080, c.safeTop});
        Open();
        engine::GameObject* home = popups().ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
        auto* header = Child(home, "header")->GetComponent<engine::RectTransform>();
        EXPECT_NEAR(header->anchoredPosition.x, 0, 1e-4f) << c.device;
        EXPECT_NEAR(header->anchoredPosition.y, c.headerY, 1e-3f) << c.device;
    }
}

TEST_F(Screens, FooterRisesAboveALoadedBannerAndComesBackWithout) {
    // 1080 px wide at 480 dpi is 360 dp: a 50 dp banner, 150 px high.
    engine::Screen::SetSize(1080, 2400);
    engine::Screen::SetDpi(480);
    // The safe area begins 100 pixels above the bottom edge, and the footer has to clear that as
    // well as the banner.
    engine::Screen::SetSafeArea({0, 100, 1080, 2300});
    Open(true);
    // Gives the network time for its 0.1 s start and 0.2 s fill. The footer is placed when the
    // home screen is shown, so the banner has to be loaded before that.
    Frames(60);
    ASSERT_TRUE(gm->adsMgr->CheckAdsLoaded(AdsNetwork::Mediation, AdsType::Banner, AdditionAdsType::General));
    engine::GameObject* home = popups().ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
    auto* footer = Child(home, "footer")->GetComponent<engine::RectTransform>();
    // 150 banner pixels and 100 unsafe pixels become 250 * 2500 / 2400 = 260.4 canvas units, and a
    // gap of 5 makes 265.4.
    EXPECT_NEAR(footer->anchoredPosition.y, (150.0f + 100.0f) * 2500 / 2400 + 5, 1e-3f);
    EXPECT_NEAR(footer->anchoredPosition.y, 265.4f, 0.05f);

    // Without ads the authored place comes back on the next show.
    popups().HidePopUp(PopupName::UIHome);
    // The footer pointer stays good across this, because hiding returns the home screen to its
    // pool and the next show hands out the same object.
    gm->adsMgr.reset();
    popups().ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
    EXPECT_EQ(footer->anchoredPosition, engine::Vector2(0, 0));
}

TEST_F(Screens, SettingsPauseAndTheSoundSwitchTurnsSoundOff) {
    Open();
    ASSERT_TRUE(gm->audioMgr->mainMixed);
    engine::GameObject* popup = popups().ShowPopup(PopupName::PopupSettingHome, CanvasType::CanvasPopupGeneral);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(world->time.timeScale, 0.0f);
    engine::GameObject* mark = Child(Child(popup, "bt_sound"), "active");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->activeSelf()) << "a fresh installation has sound on";
    // Sound counts as on while nothing is stored; showing the popup must not write the default.
    EXPECT_FALSE(PlayerPrefs::HasKey("SoundOn"));

    struct Step {
        int stored;
        float dB;
        bool mark;
    };
    // Two clicks on the same switch: the first turns sound off, storing 0 and setting -90 dB, and
    // the second restores 1 and 0 dB.
    for (const Step& s : {Step{0, -90.0f, false}, Step{1, 0.0f, true}}) {
        Click(popup, "bt_sound");
        // The fallback of -1 tells a missing key apart from a stored 0.
        EXPECT_EQ(PlayerPrefs::GetInt("SoundOn", -1), s.stored);
        // A start value that neither case expects, so a GetFloat that left it untouched would fail
        // the comparison.
        float dB = 123;
        EXPECT_TRUE(gm->audioMgr->mainMixed->GetFloat("SoundVolume", dB));
        EXPECT_EQ(dB, s.dB);
        EXPECT_EQ(mark->activeSelf(), s.mark);
    }
    Click(popup, "bt_vibrator");
    EXPECT_EQ(PlayerPrefs::GetInt("VibrationOn", -1), 0);
    EXPECT_FALSE(Child(Child(popup, "bt_vibrator"), "active")->activeSelf());

    // Paused: game time stands still while the popup's own animation runs on real time.
    const double gameTime = world->time.time;
    Frames(30);
    EXPECT_EQ(world->time.time, gameTime);

    // Closing has two stages: the click restores the time scale at once, while the popup stays
    // active until its hide animation has run.
    Click(popup, "bt_close");
    EXPECT_EQ(world->time.timeScale, 1.0f);
    EXPECT_TRUE(popup->activeSelf()) << "the hide animation gives it back, not the button";
    Frames(20);
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_FALSE(popups().CheckPopupActive(PopupName::PopupSettingHome));

    // Shown again from the pool, it shows the stored state and pauses again.
    PlayerPrefs::SetInt("SoundOn", 0);
    // The preference was changed behind the popup's back while it lay in the pool. The mark can be
    // right only if the popup reads the stored state on each show and not just when it is created.
    EXPECT_EQ(popups().ShowPopup(PopupName::PopupSettingHome, CanvasType::CanvasPopupGeneral), popup);
    EXPECT_FALSE(mark->activeSelf());
    EXPECT_EQ(world->time.timeScale, 0.0f);
}

TEST_F(Screens, HomeButtonOfTheInGameSettingsUnpausesAndGoesHome) {
    Open();
    // The popup belongs to the gameplay canvas, so that canvas is made active first, as it would
    // be during play.
    popups().ActiveCanvasGameplay();
    engine::GameObject* popup = popups().ShowPopup(PopupName::PopupSettting, CanvasType::CanvasPopupGameplay);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(world->time.timeScale, 0.0f);
    Click(popup, "bt_home");
    EXPECT_EQ(world->time.timeScale, 1.0f);
    EXPECT_FALSE(popup->activeSelf()) << "given back at once, without the animation";
    EXPECT_TRUE(popups().CheckPopupActive(PopupName::UIHome));
    EXPECT_FALSE(popups().GetCanvas(CanvasType::CanvasGameplay)->gameObject()->activeSelf());
    // The scene name is checked one frame later, whereas the popup, canvas and time scale must
    // already have changed when the click returns.
    Frames(1);
    EXPECT_EQ(world->activeSceneName(), "Home");
    EXPECT_TRUE(popups().CheckPopupActive(PopupName::UIHome)) << "screens survive the scene load";
}

TEST_F(Screens, HomeScreenOpensSettingsAboveItself) {
    Open();
    engine::GameObject* home = popups().ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
    Click(home, "bt_setting");
    EXPECT_TRUE(home->activeSelf());
    // The click returns no object, so the popup is fetched as the last active instance from its
    // pool.
    engine::GameObject* settings = popups().GetLastActiveobj(PopupName::PopupSettingHome);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->transform().parent(), popups().GetCanvas(CanvasType::CanvasPopupGeneral));
    // The same popup template has a home button, which has to be hidden when the settings are
    // opened from the home screen.
    EXPECT_FALSE(Child(settings, "bt_home")->activeSelf()) << "no way home from home";
}

// Live instances of a screen: handed out by its pool and not given back.
int LiveInstances(PopupMgr& popups, PopupName name) {
    // An entry without a loaded template, or a template without a pool, has handed out nothing and
    // counts as 0.
    const engine::Template* t = (*popups.uiPrefabs)[name].uiPrefab;
    auto pool = t ? SimplePool::FindPool(t) : nullptr;
    if (!pool) return 0;
    int inactive = 0;
    // The pool's list can hold references to objects that are gone, so just those that still
    // resolve are counted.
    for (const auto& ref : pool->inactive) inactive += ref ? 1 : 0;
    // Ids start at 1, so nextId - 1 is the number of instances made so far. With nextId at 3 and
    // one instance waiting in the pool, 3 - 1 - 1 = 1 is live.
    return pool->nextId - 1 - inactive;
}

TEST_F(Screens, EveryReturnHomeShowsTheOneHomeScreenAgain) {
    Open();
    gm->sceneMgr->LoadSceneHome();
    Frames(1);
    engine::GameObject* home = popups().GetLastActiveobj(PopupName::UIHome);
    ASSERT_NE(home, nullptr);
    // A return that made another home screen instead of reusing the first would show up as 2 live
    // instances on the first trip, and one more on each trip after it.
    for (int trip = 1; trip <= 5; ++trip) {
        // What a mode switch does to the home screen: its canvas goes dark, the screen stays.
        popups().ActiveCanvasGameplay();
        popups().DeactiveCanvasHome();
        Frames(2);
        gm->sceneMgr->LoadSceneHome();
        Frames(2);
        EXPECT_EQ(LiveInstances(popups(), PopupName::UIHome), 1) << "trip " << trip;
        EXPECT_EQ(popups().GetLastActiveobj(PopupName::UIHome), home) << "trip " << trip;
        // activeSelf would stay true under a dark canvas, so this asks for activeInHierarchy to
        // prove that the canvas came back as well.
        EXPECT_TRUE(home->activeInHierarchy()) << "trip " << trip;
    }
}

TEST_F(Screens, TheCityButtonGivesTheHomeScreenBackOnlyForACityScreenShown) {
    struct Case {
        const char* what;
        const char* cityTemplate;  // what the city select screen's entry points at
        bool available;
    };
    // A stand-in for the city select screen: any screen template the content has.
    const Case cases[] = {{"no city select screen", "UI/UIChooseCityMissing", false},
                          {"a city select screen", "UI/PopupText", true}};
    // Both cases share one scene, so each replaces the city entry and hides the home screen before
    // showing it again.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIInfo& city = (*popups().uiPrefabs)[PopupName::PopupChooseCity];
        // The whole entry is replaced, with no template and just a path, before the home screen is
        // shown, so its button is judged by the new path.
        city = UIInfo{nullptr, c.cityTemplate};
        popups().HidePopUp(PopupName::UIHome);
        engine::GameObject* home = popups().ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
        ASSERT_NE(home, nullptr);
        Frames(1);
        engine::GameObject* button = Child(home, "bt_city_destroy");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(ControlAvailability::IsAvailable(button), c.available);
        EXPECT_EQ(button->GetComponent<engine::Button>()->interactable, c.available);

        // In the first case the button is not interactable, so the click must change nothing; in
        // the second it must swap home for the city screen.
        Click(home, "bt_city_destroy");
        Frames(1);
        EXPECT_EQ(home->activeSelf(), !c.available) << "the home screen stays unless the city screen took its place";
        EXPECT_EQ(popups().CheckPopupActive(PopupName::PopupChooseCity), c.available);
        EXPECT_EQ(popups().CheckPopupActive(PopupName::UIHome) || popups().CheckPopupActive(PopupName::PopupChooseCity),
                  true)
            << "never an empty screen";
        // In the first case the city screen was never shown, and hiding it then does nothing.
        popups().HidePopUp(PopupName::PopupChooseCity);
    }
}

// ------------------------------------------------------------------ pictures

struct Shape {
    // Used in the picture file names and as the test name suffix, where googletest accepts only
    // letters, digits and underscores.
    const char* name;
    int width, height;
};

// Joins the scene fixture with the shape parameter, so the whole test runs once for each shape.
class ScreenPictures : public Screens, public testing::WithParamInterface<Shape> {};

TEST_P(ScreenPictures, HomeAndSettingsFitTheScreen) {
    const Shape shape = GetParam();
    engine::WindowOptions o;
    o.width = shape.width, o.height = shape.height, o.offscreen = true, o.vsync = false;
    std::string error;
    // The window is opened before the scene but attached after it, because the renderer belongs to
    // the world that Open creates.
    window = engine::Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    engine::Screen::SetSize(shape.width, shape.height);
    Open();
    ASSERT_TRUE(world->Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
    // The loading overlay draws over every screen and would cover the pictures.
    popups().ObjectLoading->SetActive(false);
    engine::GameObject* home = popups().ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
    ASSERT_TRUE(world->LoadSceneNow("Home", &error)) << error;
    // Time for the scene and the opening animations to settle before positions and colours are
    // read.
    Frames(90);

    // Every control lies inside the screen and no two overlap.
    const char* controls[] = {"txt_title", "bt_setting", "bt_astrivex", "bt_city_destroy", "txt_hint"};
    std::vector<engine::UIRect> rects;
    for (const char* name : controls) {
        auto* r = Child(home, name)->GetComponent<engine::RectTransform>();
        const engine::UIRect px = r->pixelRect();
        EXPECT_GE(px.min.x, 0) << name;
        EXPECT_GE(px.min.y, 0) << name;
        EXPECT_LE(px.max.x, shape.width) << name;
        EXPECT_LE(px.max.y, shape.height) << name;
        // Each control is compared with those already in the list, so each pair is checked once:
        // 10 pairs for the 5 controls.
        for (const engine::UIRect& other : rects) EXPECT_TRUE(px.Intersect(other).empty()) << name << " overlaps";
        rects.push_back(px);
    }
    const std::string out = std::string(RUINBOX_TEST_OUT) + "/";
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    EXPECT_TRUE(window->SaveScreenshot(out + "ui_home_" + shape.name + ".png"));
    window->Present();
    // Reads rgba by reference, so after the second ReadPixels the same helper samples the new
    // frame. Rows are w pixels of 4 bytes: the point (10, 2) at a width of 1280 starts at byte (2
    // * 1280 + 10) * 4 = 10280. UI positions are used as they are, without flipping y.
    auto pixel = [&](engine::Vector2 p) {
        const uint8_t* c = &rgba[(static_cast<size_t>(p.y) * w + static_cast<size_t>(p.x)) * 4];
        return engine::Vector3(c[0], c[1], c[2]);
    };
    // The planet button is orange at its right-hand side, away from icon and label.
    const engine::UIRect planet = Child(home, "bt_astrivex")->GetComponent<engine::RectTransform>()->pixelRect();
    // Kept from the home picture, because the same spot is compared again once the popup covers
    // it.
    const engine::Vector3 orange = pixel({planet.max.x - 10, planet.center().y});
    EXPECT_GT(orange.x, 180);
    EXPECT_LT(orange.z, 110);

    Click(home, "bt_setting");
    Frames(30);
    engine::GameObject* settings = popups().GetLastActiveobj(PopupName::PopupSettingHome);
    ASSERT_NE(settings, nullptr);
    const char* parts[] = {"txt_title", "bt_close", "bt_sound", "bt_vibrator"};
    const engine::UIRect panel = Child(settings, "content")->GetComponent<engine::RectTransform>()->pixelRect();
    // The panel is checked for height and its parts for their sides and top, so a tall popup on
    // the low desktop shape would fail here.
    EXPECT_GE(panel.min.y, 0);
    EXPECT_LE(panel.max.y, shape.height);
    for (const char* name : parts) {
        const engine::UIRect px = Child(settings, name)->GetComponent<engine::RectTransform>()->pixelRect();
        EXPECT_GE(px.min.x, 0) << name;
        EXPECT_LE(px.max.x, shape.width) << name;
        EXPECT_LE(px.max.y, shape.height) << name;
    }
    // Replaces the home pixels in rgba; the samples below come from the settings picture.
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    EXPECT_TRUE(window->SaveScreenshot(out + "ui_settings_" + shape.name + ".png"));
    window->Present();
    // The dimmed backdrop takes the orange out of the planet button.
    EXPECT_LT(pixel({planet.max.x - 10, planet.center().y}).x, orange.x * 0.5f);
    // The switch of the sound is on: green.
    const engine::UIRect sw = Child(settings, "bt_sound")->GetComponent<engine::RectTransform>()->pixelRect();
    const engine::Vector3 green = pixel({sw.min.x + sw.width() * 0.3f, sw.center().y});
    // Compares green with red instead of an exact colour, so small changes of shade or blending do
    // not break it.
    EXPECT_GT(green.y, green.x + 40) << "switch colour " << green.x << "," << green.y << "," << green.z;
}

// The last argument names the runs after their shape, so a failure reads as phone or desktop and
// not as a bare index.
INSTANTIATE_TEST_SUITE_P(Shapes, ScreenPictures,
                         testing::Values(Shape{"phone", 1080, 2340}, Shape{"desktop", 1280, 720}),
                         [](const testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

}  // namespace
