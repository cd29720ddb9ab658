// The planet select and gameplay screens on the real first scene with the real catalogue,
// sprites, materials and the local ad network: weapon selection with and without a ready
// interstitial, the two-row weapon bar, cool-down overlays that empty exactly at the
// launch interval, video unlocks that need the whole video, and offscreen pictures of both
// screens over the planet in a phone and a desktop shape.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/FirstSceneTest.h"
#include "support/ScreenHelpers.h"
#include "engine/anim/AnimRegistration.h"
#include "engine/audio/AudioRegistration.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/physics/Physics.h"
#include "engine/platform/AdService.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"
#include "engine/voxel/VoxelRegistration.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/UIChoosePlanet.h"
#include "game/planet/UIGameplay.h"
#include "game/planet_strikes/PlanetStrikeComponents.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/shell/AudioMgr.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"
#include "game/ui/ControlAvailability.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/ScreenComponents.h"
#include "game/ui/UIMgr.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LocalAdNetwork;

namespace {


// Asks for activeInHierarchy, so a child that is switched on under a hidden parent counts as not
// shown. A missing child gives false as well.
bool Shown(GameObject* root, std::string_view name) {
    GameObject* g = Child(root, name);
    return g && g->activeInHierarchy();
}

// The first scene with a root holding the managers the planet screens use, the catalogue
// read from content, the sprite and material managers, and ads over the local network.
class PlanetScreens : public FirstSceneTest {
protected:
    // The phone shape is the default; the picture tests set their own size before they open the
    // scene.
    void SetUp() override { FreshInstall(1080, 2340); }
    // withPlanet: the real planet scene behind the screens; otherwise a bare controller.
    void Open(bool withPlanet = false, double fillRate = 1) {
        // An ASSERT inside a helper returns from that helper alone, so the failure has to be
        // looked for here before gm is used.
        OpenFirstScene();
        if (HasFatalFailure()) return;
        std::string error;
        // Managers are built in order of need: the catalogue first, then the sprite and material
        // prefabs, the remote config, and the ads that read the config through a callback. Each
        // call of Open builds them anew, so overrides made by SetInterReady or Launchable have to
        // be repeated after it.
        gm->gameDataMgr = std::make_unique<GameDataMgr>(gm);
        gm->gameDataMgr->InitData();
        for (const char* path : {"Manager/SpriteMgrPrefab", "Manager/MaterialPrefab"}) {
            const engine::Template* t = engine::Template::Load(path);
            ASSERT_NE(t, nullptr) << path;
            world->Instantiate(*t, gm->transform());
        }
        gm->remoteConfigMgr = std::make_unique<RemoteConfigMgr>(gm, nullptr);
        gm->remoteConfigMgr->LoadDefaultConfig();
        network = dynamic_cast<LocalAdNetwork*>(&engine::AdService::For(*world));
        ASSERT_NE(network, nullptr);
        // An ad is ready about 0.3 s after InitAds, well inside the 60 frames at the end of Open.
        // A fill rate of 1 makes one available and 0 leaves none; the 5 s length is what the
        // unlock cases measure their watching time against.
        LocalAdNetwork::Options o;
        o.initSeconds = 0.1, o.fillSeconds = 0.2, o.fillRate = fillRate, o.adSeconds = 5;
        network->SetOptions(o);
        // The callback looks the config up through gm whenever it is called and returns a pointer
        // into it, so remoteConfigMgr must exist by then.
        gm->adsMgr = std::make_unique<AdsMgr>(gm, [this] { return &gm->remoteConfigMgr->GetConfigPlatform(); });
        gm->adsMgr->InitAds(AdsNetwork::Mediation);
        popups().ObjectLoading->SetActive(false);
        gm->prefabMgr = std::make_unique<PrefabsMgr>(gm);
        if (withPlanet) {
            ASSERT_TRUE(world->LoadSceneNow("Astrivex", &error)) << error;
        } else {
            world->CreateGameObject("PlanetMgr")->AddComponent<PlanetMgr>();
        }
        Frames(60);  // the ads load
        planets = PlanetMgr::instance.Get();
        ASSERT_NE(planets, nullptr);
    }
    // Counts frames at 60 per second, rounded to the nearest: 0.7 s is 42 frames and 5.1 s is 306.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // Gives null if the popup did not open or carries no UIGameplay, so callers assert on the
    // result.
    UIGameplay* ShowGameplay() {
        GameObject* obj = popups().ShowPopup(PopupName::UIGameplayAstrivex, CanvasType::CanvasGameplay);
        Frames(2);
        return obj ? obj->GetComponent<UIGameplay>() : nullptr;
    }
    // Interstitials allowed and due, or switched off.
    void SetInterReady(bool ready) {
        // The last interstitial is put 31 s in the past against a delay of 30 s, so the delay is
        // met in both cases and the switch alone decides. In a young world the mark is simply
        // negative: at 2 s it becomes -29.
        ModelConfigGameServer& c = gm->remoteConfigMgr->Android_config;
        c.adnet_show_inter = ready ? 1 : 0;
        c.inter_delay = 30;
        gm->generalVariables->markTimeLastShowInter = static_cast<float>(world->time.time) - 31;
    }
    bool PopupShown(PopupName name) { return popups().CheckPopupActive(name); }
    // Points a weapon's template at a template the content has (a stand-in), or at one it
    // does not have, so a test decides which weapons can launch whatever content lands.
    void Launchable(PrefabName name, bool can) {
        // Needs the prefabMgr that Open creates, and should come before ShowGameplay where the
        // look of the button matters, because a button is greyed or restored when the screen
        // shows. Without a template the path carries the enum's number, so each weapon gets a
        // missing path of its own.
        gm->prefabMgr->dictPrefabs[name] =
            PrefabInfo(can ? "Tests/Rocket" : "Tests/Missing/Weapon" + std::to_string(static_cast<int>(name)));
    }

    LocalAdNetwork* network = nullptr;
    PlanetMgr* planets = nullptr;
};

// ------------------------------------------------------------------ weapons

TEST_F(PlanetScreens, WeaponSelectionFollowsTheInterstitialRule) {
    struct Case {
        const char* name;
        bool interReady;
        int before;      // selected item before the tap, -1 none
        int tap;
        bool confirm;    // the change-weapon popup asks first
        int after;       // selected item right after the tap
    };
    const Case cases[] = {
        {"first weapon, interstitial ready: at once", true, -1, 3, false, 3},
        {"first weapon, nothing ready: at once", false, -1, 3, false, 3},
        {"same weapon again: nothing", true, 3, 3, false, 3},
        {"another weapon, interstitial ready: confirmation", true, 3, 4, true, 3},
        {"another weapon, nothing ready: at once", false, 3, 4, false, 4},
    };
    // Every case opens its own scene, so no selection, popup or running ad carries over from the
    // one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Launchable(PrefabName::SmallRocket, true);
        UIGameplay* screen = ShowGameplay();
        ASSERT_NE(screen, nullptr);
        // The earlier weapon is chosen with interstitials off, which goes through at once. The
        // rule under test then meets just the tap that follows.
        SetInterReady(false);
        if (c.before >= 0) screen->OnClickWeapon(c.before);
        SetInterReady(c.interReady);
        ASSERT_EQ(screen->IsInterReady(), c.interReady);
        engine::Button* button = screen->WeaponItem(c.tap)->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr);
        button->Click();
        EXPECT_EQ(PopupShown(PopupName::PopupChangeWeapon), c.confirm);
        EXPECT_EQ(screen->current_index_weapon, c.after);
        // Items count from 0 and weapon types from 1, so item 3 is the type with value 4. The
        // screen and the planet manager each keep the choice, and the two must agree.
        EXPECT_EQ(planets->weaponSelected, static_cast<WeaponType>(c.after + 1));
        // All fifteen items are looked at, not just the tapped one, so a highlight left behind on
        // the old weapon would fail too.
        for (int i = 0; i < 15; ++i) {
            GameObject* item = screen->WeaponItem(i);
            EXPECT_EQ(Child(item, "active")->activeSelf(), i == c.after) << "item " << i;
            const engine::Color want = i == c.after ? screen->colorActive : screen->colorDefault;
            EXPECT_EQ(Child(item, "txt_name")->GetComponent<engine::Text>()->color, want) << "item " << i;
        }
        if (c.confirm) {
            // Up to here the old weapon is still selected; OK is what moves the choice. The new
            // weapon is in place while the interstitial is still on screen, so the change does not
            // wait for the ad to end.
            Click(popups().GetLastActiveobj(PopupName::PopupChangeWeapon), "bt_ok");
            EXPECT_EQ(screen->current_index_weapon, c.tap) << "OK changes the weapon";
            EXPECT_EQ(planets->weaponSelected, static_cast<WeaponType>(c.tap + 1));
            EXPECT_TRUE(network->overlay().showing) << "and the interstitial follows";
        }
    }
}

TEST_F(PlanetScreens, WeaponBarHoldsFifteenButtonsInTwoRowsOf1760Units) {
    Open();
    UIGameplay* screen = ShowGameplay();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->trContainWeapon, nullptr);
    // Eight columns of 220 units make 1760. Both the stored size and the size the layout reports
    // are checked.
    EXPECT_FLOAT_EQ(screen->trContainWeapon->sizeDelta.x, 1760);
    EXPECT_FLOAT_EQ(screen->trContainWeapon->layoutSize().x, 1760);
    ASSERT_EQ(screen->trContainWeapon->transform()->childCount(), 15);
    const auto& weapons = gm->gameDataMgr->dataWeapons;
    auto rectOf = [&](int i) { return screen->WeaponItem(i)->GetComponent<engine::RectTransform>()->rect(); };
    // The column step is measured from the first two items and used for the rest, so small canvas
    // scaling does not upset the grid check. The step itself has to stay above 219 units, which is
    // checked after the loop.
    const float scale = rectOf(1).center().x - rectOf(0).center().x;  // one column in canvas units after scaling
    for (int i = 0; i < 15; ++i) {
        GameObject* item = screen->WeaponItem(i);
        EXPECT_EQ(Child(item, "txt_name")->GetComponent<engine::Text>()->text, weapons[static_cast<size_t>(i)].name);
        EXPECT_TRUE(Child(item, "img_weapon")->GetComponent<engine::Image>()->sprite.Get()) << i;
        // A weapon that cannot launch offers no video.
        EXPECT_EQ(Child(item, "go_ads")->activeSelf(),
                  weapons[static_cast<size_t>(i)].isUnlockByAds && planets->CanLaunch(static_cast<WeaponType>(i + 1)))
            << i;
        // Row-major: 8 columns on the top row, 7 below, 220 units apart.
        const int row = i / 8, col = i % 8;
        // Item 9 has row 1 and column 1, so it stands one step right of item 0 and below it. Y
        // grows upwards, which is why the lower row has the smaller centre.
        EXPECT_NEAR(rectOf(i).center().x - rectOf(0).center().x, col * scale, 0.5f) << i;
        EXPECT_EQ(rectOf(i).center().y < rectOf(0).center().y - 1, row == 1) << i;
    }
    EXPECT_GT(scale, 219.0f);
    // Planet and sky lists sized the same way.
    EXPECT_FLOAT_EQ(screen->rectContentPlanet->sizeDelta.x, 180 * 9);
    // Nine planets at 180 units give 1620 and six skies at 165 give 990.
    EXPECT_FLOAT_EQ(screen->rectContentBackground->sizeDelta.x, 165 * 6);
}

TEST_F(PlanetScreens, CooldownOverlayIsFullAtLaunchAndEmptyExactlyAtTheInterval) {
    struct Case {
        WeaponType weapon;
        int item;
        float interval;
    };
    // The item is the weapon type's value less one, and the interval is in seconds. The three
    // intervals come to 330, 54 and 390 frames.
    const Case cases[] = {{WeaponType::Blackhole, 10, 5.5f}, {WeaponType::Meteorite, 3, 0.9f}, {WeaponType::SpaceWorm, 14, 6.5f}};
    Open();
    UIGameplay* screen = ShowGameplay();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        auto* overlay = Child(screen->WeaponItem(c.item), "img_overlay")->GetComponent<engine::Image>();
        ASSERT_NE(overlay, nullptr);
        // The overlay must be empty before the launch, or the full value after it would prove
        // nothing.
        EXPECT_FLOAT_EQ(overlay->fillAmount, 0) << c.item;
        screen->StartCountdownOverlayWeapon(c.weapon);
        EXPECT_FLOAT_EQ(overlay->fillAmount, 1) << c.item;
        const int frames = static_cast<int>(c.interval * 60 + 0.5f);
        // The interval is split into half, the rest but one frame, and that last frame. For 330
        // frames this is 165, 164 and 1. One frame before the end the fill should be near 1/330,
        // about 0.003, which is well above the 0.0001 allowed on the last frame, so being a frame
        // late or early shows.
        Frames(frames / 2);
        EXPECT_NEAR(overlay->fillAmount, 0.5f, 0.02f) << c.item;
        Frames(frames - frames / 2 - 1);
        EXPECT_GT(overlay->fillAmount, 0.0f) << c.item << ": one frame before the interval it still shows";
        Frames(1);
        EXPECT_NEAR(overlay->fillAmount, 0.0f, 1e-4f) << c.item << ": empty exactly at the interval";
    }
    // A restart mid-way starts full again; a reset of the planet empties it at once.
    screen->StartCountdownOverlayWeapon(WeaponType::Blackhole);
    auto* overlay = Child(screen->WeaponItem(10), "img_overlay")->GetComponent<engine::Image>();
    // After 60 of 330 frames the fill has dropped to about 0.82, so a full overlay after the
    // second call shows that the count began again.
    Frames(60);
    screen->StartCountdownOverlayWeapon(WeaponType::Blackhole);
    EXPECT_FLOAT_EQ(overlay->fillAmount, 1);
    Click(screen->gameObject(), "bt_reset");
    Frames(1);
    EXPECT_FLOAT_EQ(overlay->fillAmount, 0);
    // A further second passes because a cool-down that was still running would write its own fill
    // over the emptied overlay.
    Frames(60);
    EXPECT_FLOAT_EQ(overlay->fillAmount, 0) << "the old cool-down does not come back";
    // The held laser has no interval: nothing to count down.
    screen->StartCountdownOverlayWeapon(WeaponType::Laser);
    EXPECT_FLOAT_EQ(Child(screen->WeaponItem(0), "img_overlay")->GetComponent<engine::Image>()->fillAmount, 0);
}

TEST_F(PlanetScreens, WeaponsThatCannotLaunchAreGreyedTakeNoTapAndOfferNoVideo) {
    struct Case {
        const char* what;
        int item;
        PrefabName name;
        bool can;
        bool locked;  // unlocked by a rewarded video in the catalogue
    };
    // Template present or missing is crossed with free or locked, one weapon for each lock state,
    // so each outcome can be put down to one of the two conditions.
    const Case cases[] = {
        {"free weapon, templates there", 1, PrefabName::BigRocket, true, false},
        {"free weapon, no templates", 1, PrefabName::BigRocket, false, false},
        {"locked weapon, templates there", 10, PrefabName::BlackHole, true, true},
        {"locked weapon, no templates", 10, PrefabName::BlackHole, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Videos are available in every case, so when none opens the reason is the weapon and not
        // the network.
        Open(false, 1);
        SetInterReady(false);
        Launchable(c.name, c.can);
        UIGameplay* screen = ShowGameplay();
        ASSERT_NE(screen, nullptr);
        // The case table relies on the catalogue's lock flags, so a changed catalogue stops the
        // test here with a clear cause.
        ASSERT_EQ(gm->gameDataMgr->dataWeapons[static_cast<size_t>(c.item)].isUnlockByAds, c.locked);
        GameObject* item = screen->WeaponItem(c.item);
        auto* button = item->GetComponent<engine::Button>();
        EXPECT_EQ(button->interactable, c.can);
        auto* group = item->GetComponent<engine::CanvasGroup>();
        // A button that was not greyed may have no CanvasGroup at all, which counts as full
        // opacity.
        EXPECT_FLOAT_EQ(group ? group->alpha : 1.0f, c.can ? 1.0f : ControlAvailability::kUnavailableAlpha) << "greyed";
        EXPECT_EQ(Child(item, "go_ads")->activeSelf(), c.can && c.locked) << "a video badge only where it leads somewhere";

        button->Click();
        EXPECT_EQ(network->overlay().showing, c.can && c.locked) << "a video only for a weapon that can launch";
        EXPECT_FALSE(PopupShown(PopupName::PopupVideoNotAvailable));
        // A tap on a locked weapon opens the video but selects nothing yet, so a choice is
        // expected just for the free weapon that can launch.
        EXPECT_EQ(screen->current_index_weapon, c.can && !c.locked ? c.item : -1);
        EXPECT_EQ(Shown(screen->gameObject(), "go_hint_weapon"), !(c.can && !c.locked)) << "the hint waits for a choice";
        // The video is closed before the next case opens a new scene.
        if (network->overlay().showing) network->Close();
        Frames(2);
    }
    // Templates that land later bring the button back the next time the screen shows.
    Launchable(PrefabName::BigRocket, true);
    // The button is brought up to date when the screen shows, so the popup has to be hidden and
    // shown again for the new template to count.
    popups().HidePopUp(PopupName::UIGameplayAstrivex);
    UIGameplay* screen = ShowGameplay();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(ControlAvailability::IsAvailable(screen->WeaponItem(1)));
    EXPECT_TRUE(screen->WeaponItem(1)->GetComponent<engine::Button>()->interactable);
}

TEST_F(PlanetScreens, ATapThatLaunchesNothingStartsNoCooldownAndTheHintShowsUntilAWeaponIsPicked) {
    Open(true);
    UIGameplay* screen = ShowGameplay();
    ASSERT_NE(screen, nullptr);
    planets->EnterGameplay();
    Seconds(1.0);  // the body is back, the launch intervals have passed
    GameObject* hint = Child(screen->gameObject(), "go_hint_weapon");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->activeInHierarchy()) << "no weapon yet: the player is told to pick one";
    EXPECT_EQ(Child(hint, "txt_hint")->GetComponent<engine::Text>()->text, "Pick a weapon");

    // The planet stands at the world origin, so its projected centre is a point that a tap is sure
    // to hit whatever the window shape.
    const engine::Vector3 c = planets->maincam->WorldToScreenPoint({0, 0, 0});
    const engine::Vector2 onPlanet{c.x, c.y};
    // Press and release get a frame each, so the input loop sees the finger go down and come up as
    // two separate changes.
    auto tap = [&] {
        world->input.Press(onPlanet);
        Frames(1);
        world->input.Release(onPlanet);
        Frames(1);
    };
    auto overlay = [&](int item) { return Child(screen->WeaponItem(item), "img_overlay")->GetComponent<engine::Image>()->fillAmount; };
    struct Case {
        const char* what;
        WeaponType weapon;
        bool spawns;
    };
    // The cases share one world, so their order matters: the launch that spawns nothing comes
    // before the real launch of the same weapon, and its mark and overlay have no earlier launch
    // behind them.
    const Case cases[] = {{"a launch that spawns nothing", WeaponType::BigRocket, false},
                          {"a launch that spawns", WeaponType::BigRocket, true},
                          {"thunder, which needs no spawn", WeaponType::Thunder, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.weapon == WeaponType::BigRocket) Launchable(PrefabName::BigRocket, k.spawns);
        const int item = static_cast<int>(k.weapon) - 1;
        // Clears the last case's choice, so the hint check starts from no weapon each time.
        screen->ResetWeaponSelected();
        screen->OnClickWeapon(item);
        // The button may be greyed (its templates were missing when the screen showed): the
        // input loop is handed the weapon all the same, as if its templates had just gone.
        planets->weaponSelected = k.weapon;
        // A tap on a greyed button may leave the screen's index alone. The hint is therefore
        // compared with what the screen really selected, not with what the case asked for.
        EXPECT_EQ(hint->activeInHierarchy(), screen->current_index_weapon != item) << "the hint goes with a choice";
        Seconds(2.0);
        tap();
        const float mark = planets->last_mark_spawns[static_cast<size_t>(k.weapon)];
        EXPECT_EQ(mark > 0, k.spawns) << "the launch mark";
        // The overlay is read within two frames of the press, so a cool-down that has begun is
        // still nearly full and one that has not is at zero. Half way separates them with room on
        // both sides.
        EXPECT_EQ(overlay(item) > 0.5f, k.spawns) << "the cool-down";
    }
    // A reset clears the choice: the hint is back.
    Click(screen->gameObject(), "bt_reset");
    Frames(1);
    EXPECT_EQ(planets->weaponSelected, WeaponType::None);
    EXPECT_TRUE(hint->activeInHierarchy());
}

// ------------------------------------------------------------------ the phone shape

TEST_F(PlanetScreens, EveryWeaponAndPlanetCanBeClickedOnAPhone) {
    // 1080 x 2340: the bar shows five of its eight columns and the planet list about six of
    // nine; a click on an item outside scrolls it into view, as a finger would.
    Open();
    // The locks are lifted before the screen is built, so no click opens a video. Interstitials
    // are switched off below for the same purpose: a change of weapon then needs no confirmation.
    for (auto& w : gm->gameDataMgr->dataWeapons) w.isUnlockByAds = false;
    for (auto& p : gm->gameDataMgr->dataPlanets) p.isUnlockByAds = false;
    UIGameplay* screen = ShowGameplay();
    ASSERT_NE(screen, nullptr);
    SetInterReady(false);
    Seconds(0.7);  // the loading cover hides itself
    auto* bar = screen->trContainWeapon->GetComponent<engine::RectTransform>();
    auto* viewport = bar->transform()->parent()->gameObject()->GetComponent<engine::RectTransform>();
    ASSERT_GT(bar->pixelRect().width(), viewport->pixelRect().width() * 1.3f) << "the bar is wider than the phone";
    // Runs a click script through the real input path, so hit testing and scrolling take part,
    // unlike a direct call of OnClickWeapon.
    auto run = [&](const std::string& steps) {
        std::string error;
        auto script = engine::InputScript::Parse(steps, "phone.json", error);
        ASSERT_TRUE(script) << error;
        EXPECT_TRUE(script->Run(*world, 1 / 60.0f)) << script->error();
    };
    // The order jumps from one end to the other and back, so the bar has to scroll both ways.
    // Neighbouring entries differ, so a lost click cannot pass on the choice left by the one
    // before.
    for (int i : {14, 0, 7, 8, 12, 4, 13, 1, 2, 3, 5, 6, 9, 10, 11}) {
        run(R"([ {"click": "containWeapons/)" + std::to_string(i) + R"("} ])");
        // A greyed weapon (its templates not there) takes no tap, but it is reached all the same.
        if (ControlAvailability::IsAvailable(screen->WeaponItem(i))) {
            EXPECT_EQ(planets->weaponSelected, static_cast<WeaponType>(i + 1)) << "weapon item " << i;
        }
        // The visible rectangle is the part left after clipping. When its width equals the full
        // width within a pixel, the item has been scrolled completely into view.
        const engine::UIRect shown = screen->WeaponItem(i)->GetComponent<engine::RectTransform>()->visiblePixelRect();
        EXPECT_NEAR(shown.width(), screen->WeaponItem(i)->GetComponent<engine::RectTransform>()->pixelRect().width(), 1)
            << "weapon item " << i << " shows whole";
    }
    // Starts with planet 8 because 0 is selected at first. The waits give the panel 24 frames to
    // open and 42 after the click before the index is read.
    for (int i : {8, 0, 6, 7, 1, 5, 2, 4, 3}) {
        run(R"([ {"click": "bt_change_planet"}, {"wait": 0.4}, {"click": "containPlanet/Viewport/Content/)" +
            std::to_string(i) + R"("}, {"wait": 0.7} ])");
        EXPECT_EQ(screen->current_index_planet, i) << "planet item " << i;
    }
}

TEST_F(PlanetScreens, ADragThatStartsOnTheWeaponBarScrollsItAndNeverTurnsThePlanet) {
    Open(true);
    planets->EnterGameplay();
    UIGameplay* screen = ShowGameplay();
    ASSERT_NE(screen, nullptr);
    Seconds(0.7);
    ASSERT_NE(planets->trContainCam, nullptr);
    auto* bar = screen->trContainWeapon->GetComponent<engine::RectTransform>();
    auto* scroll = bar->gameObject()->GetComponentInParent<engine::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    const auto rectOf = [&](int i) { return screen->WeaponItem(i)->GetComponent<engine::RectTransform>()->pixelRect(); };
    const auto footer = Child(screen->gameObject(), "footer")->GetComponent<engine::RectTransform>()->pixelRect();
    struct Case {
        const char* where;
        engine::Vector2 start;
    };
    const Case cases[] = {
        {"between two buttons", {(rectOf(0).max.x + rectOf(1).min.x) / 2, rectOf(0).center().y}},
        {"between the rows", {rectOf(1).center().x, (rectOf(1).min.y + rectOf(9).max.y) / 2}},
        {"on a button", rectOf(2).center()},
        {"on the bar's rim", {footer.center().x, footer.min.y + 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The previous drag moved the bar, so each case takes it back to the start and lets two
        // frames run before the next press.
        scroll->SetHorizontalNormalizedPosition(0);
        Frames(2);
        // The camera's turn is split over two transforms, the container and its first child, so
        // both have to be remembered and compared. They are read afresh in each case.
        const engine::Quaternion yaw = planets->trContainCam->localRotation();
        const engine::Quaternion pitch = planets->trContainCam->GetChild(0)->localRotation();
        // Ten drags of 50 pixels left and 8 up end 500 pixels left and 80 up, where the release
        // also happens. The slight climb gives the planet's pitch a chance to react as well as its
        // yaw.
        std::string steps = R"([ {"press": [)" + std::to_string(c.start.x) + ", " + std::to_string(c.start.y) + "]}";
        for (int k = 1; k <= 10; ++k)
            steps += R"(, {"drag": [)" + std::to_string(c.start.x - 50 * k) + ", " + std::to_string(c.start.y + 8 * k) + "]}";
        steps += R"(, {"release": [)" + std::to_string(c.start.x - 500) + ", " + std::to_string(c.start.y + 80) + "]} ]";
        std::string error;
        auto script = engine::InputScript::Parse(steps, "drag.json", error);
        ASSERT_TRUE(script) << error;
        EXPECT_TRUE(script->Run(*world, 1 / 60.0f)) << script->error();
        EXPECT_GT(scroll->horizontalNormalizedPosition(), 0.3f) << "the bar follows the finger";
        // Two unit quaternions describe the same rotation when their dot product is 1 or -1, hence
        // the absolute value. The margin of one in a million leaves room for float rounding.
        EXPECT_GT(std::abs(glm::dot(planets->trContainCam->localRotation(), yaw)), 1 - 1e-6f) << "the planet did not turn";
        EXPECT_GT(std::abs(glm::dot(planets->trContainCam->GetChild(0)->localRotation(), pitch)), 1 - 1e-6f);
        EXPECT_EQ(planets->weaponSelected, WeaponType::None) << "a drag is no click";
    }
}

// ------------------------------------------------------------------ video unlocks

TEST_F(PlanetScreens, LockedEntriesUnlockOnlyAfterAWatchedRewardedVideo) {
    enum class Kind { Weapon, Planet, SelectScreen };
    struct Case {
        const char* name;
        Kind kind;
        bool videoReady;
        double watch;  // seconds before the player closes the video
        bool unlocked;
    };
    // The local video lasts 5 s, so 5.1 s is a full watch and 2 s is an early close. Each of the
    // three ways in meets the same three outcomes: full watch, early close and no video to show.
    const Case cases[] = {
        {"weapon, watched", Kind::Weapon, true, 5.1, true},
        {"weapon, closed early", Kind::Weapon, true, 2, false},
        {"weapon, no video", Kind::Weapon, false, 0, false},
        {"planet, watched", Kind::Planet, true, 5.1, true},
        {"planet, closed early", Kind::Planet, true, 2, false},
        {"planet, no video", Kind::Planet, false, 0, false},
        {"select screen, watched", Kind::SelectScreen, true, 5.1, true},
        {"select screen, closed early", Kind::SelectScreen, true, 2, false},
        {"select screen, no video", Kind::SelectScreen, false, 0, false},
    };
    const int weapon = 10;  // Black Hole
    const int planet = 3;   // Saturn
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(false, c.videoReady ? 1 : 0);
        // A weapon that cannot launch offers no video, so without this template the weapon cases
        // would never reach the ad.
        Launchable(PrefabName::BlackHole, true);
        SetInterReady(false);
        auto& data = *gm->gameDataMgr;
        // Each case must begin with both entries locked, or an unlock from an earlier case would
        // pass for a new one.
        ASSERT_TRUE(data.dataWeapons[weapon].isUnlockByAds);
        ASSERT_TRUE(data.dataPlanets[planet].isUnlockByAds);
        GameObject* screenObj = nullptr;
        UIGameplay* gameplay = nullptr;
        UIChoosePlanet* select = nullptr;
        if (c.kind == Kind::SelectScreen) {
            screenObj = popups().ShowPopup(PopupName::UIChoosePlanet, CanvasType::CanvasGameplay);
            ASSERT_NE(screenObj, nullptr);
            select = screenObj->GetComponent<UIChoosePlanet>();
            Frames(30);
            select->OnPrevPlanetEvent(), select->OnPrevPlanetEvent(), select->OnPrevPlanetEvent();
            ASSERT_EQ(select->current_index_planet, planet);
            // The planet manager is given the same planet as the select screen, since the two keep
            // their choices separately.
            planets->currentPlanet = static_cast<PlanetType>(planet);
            EXPECT_TRUE(Shown(screenObj, "go_ads"));
            Click(screenObj, "bt_play");
        } else {
            gameplay = ShowGameplay();
            ASSERT_NE(gameplay, nullptr);
            screenObj = gameplay->gameObject();
            if (c.kind == Kind::Weapon) gameplay->OnClickWeapon(weapon);
            else gameplay->OnClickPlanet(planet, true);
        }
        // The notice for a missing video opens on the general popup canvas for a weapon and on the
        // gameplay popup canvas for a planet, from either screen.
        const CanvasType noticeCanvas = c.kind == Kind::Weapon ? CanvasType::CanvasPopupGeneral : CanvasType::CanvasPopupGameplay;
        EXPECT_EQ(network->overlay().showing, c.videoReady);
        EXPECT_EQ(PopupShown(PopupName::PopupVideoNotAvailable), !c.videoReady);
        if (!c.videoReady) {
            EXPECT_EQ(popups().GetLastActiveobj(PopupName::PopupVideoNotAvailable)->transform().parent(),
                      popups().GetCanvas(noticeCanvas));
        } else {
            Seconds(c.watch);
            EXPECT_TRUE(network->Close());
        }
        // Gives the result of the video, and on the select screen the hiding and the change of
        // screen, 60 frames to finish before the state is read.
        Seconds(1);
        // The flag says that a video is still needed, so a successful unlock clears it and
        // anything else leaves it set.
        const bool stillLocked = c.kind == Kind::Weapon ? data.dataWeapons[weapon].isUnlockByAds
                                                        : data.dataPlanets[planet].isUnlockByAds;
        EXPECT_EQ(stillLocked, !c.unlocked);
        switch (c.kind) {
        case Kind::Weapon:
            EXPECT_EQ(Shown(gameplay->WeaponItem(weapon), "go_ads"), !c.unlocked);
            // A full watch also selects the entry, so the player need not tap again. An early
            // close or a missing video leaves the old choice: no weapon, or planet 0, Earth.
            EXPECT_EQ(gameplay->current_index_weapon, c.unlocked ? weapon : -1);
            EXPECT_EQ(planets->weaponSelected, c.unlocked ? WeaponType::Blackhole : WeaponType::None);
            break;
        case Kind::Planet:
            EXPECT_EQ(Child(gameplay->PlanetItem(planet), "go_ads")->activeSelf(), !c.unlocked);
            EXPECT_EQ(gameplay->current_index_planet, c.unlocked ? planet : 0);
            EXPECT_EQ(planets->currentPlanet, c.unlocked ? PlanetType::Saturn : PlanetType::Earth);
            break;
        case Kind::SelectScreen:
            // Watched: the badge went, "Hide" ran and the gameplay screen took over.
            EXPECT_EQ(screenObj->activeSelf(), !c.unlocked);
            EXPECT_EQ(PopupShown(PopupName::UIGameplayAstrivex), c.unlocked);
            break;
        }
        if (c.unlocked && c.kind != Kind::SelectScreen) {
            // Later visits need no video.
            network->SetOptions([&] { auto o = network->options(); o.fillRate = 0; return o; }());
            if (c.kind == Kind::Weapon) {
                // Choosing another entry first makes the return a real change; tapping the one
                // already selected would prove nothing. With the fill rate at 0 a weapon that
                // still wanted its video could not be selected.
                gameplay->OnClickWeapon(3);
                gameplay->OnClickWeapon(weapon);
                EXPECT_EQ(gameplay->current_index_weapon, weapon);
            } else {
                gameplay->OnClickPlanet(0, false);
                gameplay->OnClickPlanet(planet, false);
                EXPECT_EQ(gameplay->current_index_planet, planet);
            }
            EXPECT_FALSE(network->overlay().showing);
        }
    }
}

// ------------------------------------------------------------------ pictures

struct Shape {
    // Goes into both the test's name and the picture file names, so it has to be unique and made
    // of letters, digits or underscores.
    const char* name;
    int width, height;
};

class PlanetScreenPictures : public PlanetScreens, public testing::WithParamInterface<Shape> {};

TEST_P(PlanetScreenPictures, SelectAndGameplayScreensFitOverThePlanet) {
    const Shape shape = GetParam();
    engine::WindowOptions o;
    o.width = shape.width, o.height = shape.height, o.offscreen = true, o.vsync = false;
    std::string error;
    window = engine::Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    // The size set in SetUp is replaced before Open, so the canvas is laid out for this shape from
    // the start. The window can be attached to the renderer just after Open, when the scene's
    // world is there.
    engine::Screen::SetSize(shape.width, shape.height);
    Open(true);
    ASSERT_TRUE(world->Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
    const std::string out = std::string(RUINBOX_TEST_OUT) + "/";
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Checks all four edges in pixels against the window. An ASSERT in a lambda leaves the lambda
    // alone, so a missing child is reported and the remaining names are still checked.
    auto inside = [&](GameObject* root, const char* name) {
        GameObject* g = Child(root, name);
        ASSERT_NE(g, nullptr) << name;
        const engine::UIRect px = g->GetComponent<engine::RectTransform>()->pixelRect();
        EXPECT_GE(px.min.x, 0) << name;
        EXPECT_GE(px.min.y, 0) << name;
        EXPECT_LE(px.max.x, shape.width) << name;
        EXPECT_LE(px.max.y, shape.height) << name;
    };

    // The planet's disc on screen: its highest and lowest pixel rows and its width.
    struct Disc {
        // Pixel rows count from the bottom, so top is the larger number and top minus bottom is
        // the height.
        float top, bottom, left, right;
    };
    auto disc = [&]() {
        engine::Camera* cam = planets->maincam;
        const engine::Vector3 c = planets->Shell(static_cast<int>(planets->currentPlanet))->transform().position();
        const float radius = 1.9f * planets->scalePlanetCenter.x;
        const float d = glm::length(c - cam->transform()->position());
        // In perspective the outline of a sphere looks larger than its radius placed at the centre
        // would. The line of sight touching the sphere crosses the centre's plane at r * d /
        // sqrt(d * d - r * r): with r = 3 and d = 5 that is 15 / 4 = 3.75. The camera must be
        // outside the sphere, or the root has no real value.
        const float reach = radius * d / std::sqrt(d * d - radius * radius);  // to the silhouette
        const engine::Transform& t = *cam->transform();
        // The two sides are sorted by their projected x, so left is the smaller one however the
        // camera is turned.
        return Disc{cam->WorldToScreenPoint(c + t.up() * reach).y, cam->WorldToScreenPoint(c - t.up() * reach).y,
                    std::min(cam->WorldToScreenPoint(c + t.right() * reach).x, cam->WorldToScreenPoint(c - t.right() * reach).x),
                    std::max(cam->WorldToScreenPoint(c + t.right() * reach).x, cam->WorldToScreenPoint(c - t.right() * reach).x)};
    };
    auto pixelsOf = [](GameObject* root, const char* name) {
        return Child(root, name)->GetComponent<engine::RectTransform>()->pixelRect();
    };

    GameObject* select = popups().ShowPopup(PopupName::UIChoosePlanet, CanvasType::CanvasGameplay);
    ASSERT_NE(select, nullptr);
    Frames(40);
    for (const char* name : {"bt_home", "bt_prev", "bt_next", "bt_play", "txt_name_planet"}) inside(select, name);
    {
        // The name stands under the planet, not on its rim; the planet stays under the header.
        const Disc p = disc();
        EXPECT_GT(p.bottom, pixelsOf(select, "txt_name_planet").max.y) << "the name sits on the planet";
        EXPECT_LT(p.top, pixelsOf(select, "header").min.y);
        // The limit follows the shorter side of the window: 324 pixels on the phone and 216 on the
        // desktop.
        EXPECT_GT(p.top - p.bottom, 0.3f * std::min(shape.width, shape.height)) << "and it is still big";
    }
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    EXPECT_TRUE(window->SaveScreenshot(out + "planet_select_" + shape.name + ".png"));
    window->Present();
    // Each pixel takes four bytes, row after row from the bottom, and alpha is dropped. The lambda
    // refers to the shared buffer, so after the second ReadPixels it samples the gameplay picture.
    // The point must lie inside the picture.
    auto pixel = [&](engine::Vector2 p) {
        const uint8_t* c = &rgba[(static_cast<size_t>(p.y) * w + static_cast<size_t>(p.x)) * 4];
        return engine::Vector3(c[0], c[1], c[2]);
    };
    // The play button is orange beside its label.
    const engine::UIRect play = Child(select, "bt_play")->GetComponent<engine::RectTransform>()->pixelRect();
    // Eight hundredths of the width in from the left edge is still on the button but clear of the
    // label in the middle. Orange is judged by much red and little blue, which leaves room for
    // shading.
    const engine::Vector3 orange = pixel({play.min.x + play.width() * 0.08f, play.center().y});
    EXPECT_GT(orange.x, 170);
    EXPECT_LT(orange.z, 120);

    Click(select, "bt_play");
    // One second of frames covers both the select screen's hide animation and the cover's stay, so
    // the cover is expected to be gone below.
    Frames(60);  // "Hide", then the loading cover's own time
    UIGameplay* screen = dynamic_cast<UIGameplay*>(gm->uiMgr->uiGameplay.Get());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->gameObject()->activeInHierarchy());
    EXPECT_FALSE(select->activeSelf());
    EXPECT_FALSE(screen->go_loading->activeSelf()) << "the loading cover hid itself";
    screen->OnClickWeapon(3);
    // The two cool-downs give the picture different fills. After the 20 frames that follow, the
    // 54-frame one is at about 0.63 and the 330-frame one at about 0.94.
    screen->StartCountdownOverlayWeapon(WeaponType::Meteorite);
    screen->StartCountdownOverlayWeapon(WeaponType::Blackhole);
    Frames(20);
    for (const char* name : {"bt_setting", "bt_change_planet", "bt_change_background", "bt_reset", "txt_name_planet", "footer"})
        inside(screen->gameObject(), name);
    {
        // In play the whole planet shows between its name and the weapon bar.
        const Disc p = disc();
        EXPECT_LT(p.top, pixelsOf(screen->gameObject(), "txt_name_planet").min.y) << "the name sits on the planet";
        // The footer's upper edge is the limit for the planet's lowest point; the name's lower
        // edge, checked above, is the limit for its highest.
        EXPECT_GT(p.bottom, pixelsOf(screen->gameObject(), "footer").max.y) << "the weapon bar covers the planet";
        EXPECT_GT(p.left, 0);
        EXPECT_LT(p.right, shape.width);
        EXPECT_GT(p.top - p.bottom, 0.3f * std::min(shape.width, shape.height)) << "and it is still big";
    }
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    EXPECT_TRUE(window->SaveScreenshot(out + "planet_gameplay_" + shape.name + ".png"));
    window->Present();
    // The selected weapon wears a green frame; an unselected one does not.
    auto frameAt = [&](int item) {
        // Samples the middle of the item's lower edge, two pixels up, where the frame runs. The
        // clipped rectangle keeps the point on a part that is really drawn.
        const engine::UIRect r = screen->WeaponItem(item)->GetComponent<engine::RectTransform>()->visiblePixelRect();
        return pixel({r.center().x, r.min.y + 2});
    };
    EXPECT_GT(frameAt(3).y, 150);
    // Brightness in the green channel alone would also fit white or yellow, so green has to be
    // more than twice the red as well.
    EXPECT_GT(frameAt(3).y, frameAt(3).x * 2);
    EXPECT_LT(frameAt(2).y, 120);

    screen->TogglePanelChangePlanet();
    Frames(30);
    EXPECT_TRUE(screen->isShowChangePlanet);
    inside(screen->gameObject(), "containPlanet");
    EXPECT_TRUE(window->SaveScreenshot(out + "planet_gameplay_planets_" + shape.name + ".png"));
    window->Present();
    screen->HidePanelChangePlanet();
    // The panel is switched off when its hide animation ends, so half a second passes before
    // activeSelf is read.
    Frames(30);
    EXPECT_FALSE(screen->trContainPlanet->gameObject()->activeSelf()) << "Hide leaves the panel hidden";

    // The sky panel's check badge shows whole on the chosen sky.
    screen->TogglePanelChangeBackground();
    // At 60 frames per second 0.22 s is 13.2 frames, so 16 are enough for the panel to be fully
    // open before the badge is measured.
    Frames(16);  // "Show" takes 0.22 s
    auto* badge = Child(screen->BackgroundItem(screen->current_index_bg), "active")->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(badge->gameObject()->activeInHierarchy());
    // The part left after clipping must be as large as the badge itself; a panel edge or mask
    // cutting into it would make the visible rectangle smaller.
    EXPECT_NEAR(badge->visiblePixelRect().height(), badge->pixelRect().height(), 0.5f) << "the badge is cut off";
    EXPECT_NEAR(badge->visiblePixelRect().width(), badge->pixelRect().width(), 0.5f);
    EXPECT_TRUE(window->SaveScreenshot(out + "planet_gameplay_skies_" + shape.name + ".png"));
    window->Present();
}

// Runs the picture test once per shape, one tall and one wide, and names each run after its shape
// instead of a number.
INSTANTIATE_TEST_SUITE_P(Shapes, PlanetScreenPictures,
                         testing::Values(Shape{"phone", 1080, 2340}, Shape{"desktop", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
