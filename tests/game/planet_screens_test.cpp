// The planet select and gameplay screens on the real first scene with the real catalogue,
// sprites, materials and the local ad network: weapon selection with and without a ready
// interstitial, the two-row weapon bar, cool-down overlays that empty exactly at the
// launch interval, video unlocks that need the whole video, and offscreen pictures of both
// screens over the planet in a phone and a desktop shape.
#include <gtest/gtest.h>

#include <stdlib.h>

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


bool Shown(GameObject* root, std::string_view name) {
    GameObject* g = Child(root, name);
    return g && g->activeInHierarchy();
}

// The first scene with a root holding the managers the planet screens use, the catalogue
// read from content, the sprite and material managers, and ads over the local network.
class PlanetScreens : public FirstSceneTest {
protected:
    void SetUp() override { FreshInstall(1080, 2340); }
    // withPlanet: the real planet scene behind the screens; otherwise a bare controller.
    void Open(bool withPlanet = false, double fillRate = 1) {
        OpenFirstScene();
        if (HasFatalFailure()) return;
        std::string error;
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
        LocalAdNetwork::Options o;
        o.initSeconds = 0.1, o.fillSeconds = 0.2, o.fillRate = fillRate, o.adSeconds = 5;
        network->SetOptions(o);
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
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    UIGameplay* ShowGameplay() {
        GameObject* obj = popups().ShowPopup(PopupName::UIGameplayAstrivex, CanvasType::CanvasGameplay);
        Frames(2);
        return obj ? obj->GetComponent<UIGameplay>() : nullptr;
    }
    // Interstitials allowed and due, or switched off.
    void SetInterReady(bool ready) {
        ModelConfigGameServer& c = gm->remoteConfigMgr->Android_config;
        c.adnet_show_inter = ready ? 1 : 0;
        c.inter_delay = 30;
        gm->generalVariables->markTimeLastShowInter = static_cast<float>(world->time.time) - 31;
    }
    bool PopupShown(PopupName name) { return popups().CheckPopupActive(name); }
    // Points a weapon's template at a template the content has (a stand-in), or at one it
    // does not have, so a test decides which weapons can launch whatever content lands.
    void Launchable(PrefabName name, bool can) {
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Launchable(PrefabName::SmallRocket, true);
        UIGameplay* screen = ShowGameplay();
        ASSERT_NE(screen, nullptr);
        SetInterReady(false);
        if (c.before >= 0) screen->OnClickWeapon(c.before);
        SetInterReady(c.interReady);
        ASSERT_EQ(screen->IsInterReady(), c.interReady);
        engine::Button* button = screen->WeaponItem(c.tap)->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr);
        button->Click();
        EXPECT_EQ(PopupShown(PopupName::PopupChangeWeapon), c.confirm);
        EXPECT_EQ(screen->current_index_weapon, c.after);
        EXPECT_EQ(planets->weaponSelected, static_cast<WeaponType>(c.after + 1));
        for (int i = 0; i < 15; ++i) {
            GameObject* item = screen->WeaponItem(i);
            EXPECT_EQ(Child(item, "active")->activeSelf(), i == c.after) << "item " << i;
            const engine::Color want = i == c.after ? screen->colorActive : screen->colorDefault;
            EXPECT_EQ(Child(item, "txt_name")->GetComponent<engine::Text>()->color, want) << "item " << i;
        }
        if (c.confirm) {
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
    EXPECT_FLOAT_EQ(screen->trContainWeapon->sizeDelta.x, 1760);
    EXPECT_FLOAT_EQ(screen->trContainWeapon->layoutSize().x, 1760);
    ASSERT_EQ(screen->trContainWeapon->transform()->childCount(), 15);
    const auto& weapons = gm->gameDataMgr->dataWeapons;
    auto rectOf = [&](int i) { return screen->WeaponItem(i)->GetComponent<engine::RectTransform>()->rect(); };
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
        EXPECT_NEAR(rectOf(i).center().x - rectOf(0).center().x, col * scale, 0.5f) << i;
        EXPECT_EQ(rectOf(i).center().y < rectOf(0).center().y - 1, row == 1) << i;
    }
    EXPECT_GT(scale, 219.0f);
    // Planet and sky lists sized the same way.
    EXPECT_FLOAT_EQ(screen->rectContentPlanet->sizeDelta.x, 180 * 9);
    EXPECT_FLOAT_EQ(screen->rectContentBackground->sizeDelta.x, 165 * 6);
}

TEST_F(PlanetScreens, CooldownOverlayIsFullAtLaunchAndEmptyExactlyAtTheInterval) {
    struct Case {
        WeaponType weapon;
        int item;
        float interval;
    };
    const Case cases[] = {{WeaponType::Blackhole, 10, 5.5f}, {WeaponType::Meteorite, 3, 0.9f}, {WeaponType::SpaceWorm, 14, 6.5f}};
    Open();
    UIGameplay* screen = ShowGameplay();
    ASSERT_NE(screen, nullptr);
    for (const Case& c : cases) {
        auto* overlay = Child(screen->WeaponItem(c.item), "img_overlay")->GetComponent<engine::Image>();
        ASSERT_NE(overlay, nullptr);
        EXPECT_FLOAT_EQ(overlay->fillAmount, 0) << c.item;
        screen->StartCountdownOverlayWeapon(c.weapon);
        EXPECT_FLOAT_EQ(overlay->fillAmount, 1) << c.item;
        const int frames = static_cast<int>(c.interval * 60 + 0.5f);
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
    Frames(60);
    screen->StartCountdownOverlayWeapon(WeaponType::Blackhole);
    EXPECT_FLOAT_EQ(overlay->fillAmount, 1);
    Click(screen->gameObject(), "bt_reset");
    Frames(1);
    EXPECT_FLOAT_EQ(overlay->fillAmount, 0);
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
    const Case cases[] = {
        {"free weapon, templates there", 1, PrefabName::BigRocket, true, false},
        {"free weapon, no templates", 1, PrefabName::BigRocket, false, false},
        {"locked weapon, templates there", 10, PrefabName::BlackHole, true, true},
        {"locked weapon, no templates", 10, PrefabName::BlackHole, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(false, 1);
        SetInterReady(false);
        Launchable(c.name, c.can);
        UIGameplay* screen = ShowGameplay();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(gm->gameDataMgr->dataWeapons[static_cast<size_t>(c.item)].isUnlockByAds, c.locked);
        GameObject* item = screen->WeaponItem(c.item);
        auto* button = item->GetComponent<engine::Button>();
        EXPECT_EQ(button->interactable, c.can);
        auto* group = item->GetComponent<engine::CanvasGroup>();
        EXPECT_FLOAT_EQ(group ? group->alpha : 1.0f, c.can ? 1.0f : ControlAvailability::kUnavailableAlpha) << "greyed";
        EXPECT_EQ(Child(item, "go_ads")->activeSelf(), c.can && c.locked) << "a video badge only where it leads somewhere";

        button->Click();
        EXPECT_EQ(network->overlay().showing, c.can && c.locked) << "a video only for a weapon that can launch";
        EXPECT_FALSE(PopupShown(PopupName::PopupVideoNotAvailable));
        EXPECT_EQ(screen->current_index_weapon, c.can && !c.locked ? c.item : -1);
        EXPECT_EQ(Shown(screen->gameObject(), "go_hint_weapon"), !(c.can && !c.locked)) << "the hint waits for a choice";
        if (network->overlay().showing) network->Close();
        Frames(2);
    }
    // Templates that land later bring the button back the next time the screen shows.
    Launchable(PrefabName::BigRocket, true);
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

    const engine::Vector3 c = planets->maincam->WorldToScreenPoint({0, 0, 0});
    const engine::Vector2 onPlanet{c.x, c.y};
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
    const Case cases[] = {{"a launch that spawns nothing", WeaponType::BigRocket, false},
                          {"a launch that spawns", WeaponType::BigRocket, true},
                          {"thunder, which needs no spawn", WeaponType::Thunder, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.weapon == WeaponType::BigRocket) Launchable(PrefabName::BigRocket, k.spawns);
        const int item = static_cast<int>(k.weapon) - 1;
        screen->ResetWeaponSelected();
        screen->OnClickWeapon(item);
        // The button may be greyed (its templates were missing when the screen showed): the
        // input loop is handed the weapon all the same, as if its templates had just gone.
        planets->weaponSelected = k.weapon;
        EXPECT_EQ(hint->activeInHierarchy(), screen->current_index_weapon != item) << "the hint goes with a choice";
        Seconds(2.0);
        tap();
        const float mark = planets->last_mark_spawns[static_cast<size_t>(k.weapon)];
        EXPECT_EQ(mark > 0, k.spawns) << "the launch mark";
        EXPECT_EQ(overlay(item) > 0.5f, k.spawns) << "the cool-down";
    }
    // A reset clears the choice: the hint is back.
    Click(screen->gameObject(), "bt_reset");
    Frames(1);
    EXPECT_EQ(planets->weaponSelected, WeaponType::None);
    EXPECT_TRUE(hint->activeInHierarchy());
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
        Launchable(PrefabName::BlackHole, true);
        SetInterReady(false);
        auto& data = *gm->gameDataMgr;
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
        Seconds(1);
        const bool stillLocked = c.kind == Kind::Weapon ? data.dataWeapons[weapon].isUnlockByAds
                                                        : data.dataPlanets[planet].isUnlockByAds;
        EXPECT_EQ(stillLocked, !c.unlocked);
        switch (c.kind) {
        case Kind::Weapon:
            EXPECT_EQ(Shown(gameplay->WeaponItem(weapon), "go_ads"), !c.unlocked);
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
    engine::Screen::SetSize(shape.width, shape.height);
    Open(true);
    ASSERT_TRUE(world->Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
    const std::string out = std::string(RUINBOX_TEST_OUT) + "/";
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    auto inside = [&](GameObject* root, const char* name) {
        GameObject* g = Child(root, name);
        ASSERT_NE(g, nullptr) << name;
        const engine::UIRect px = g->GetComponent<engine::RectTransform>()->pixelRect();
        EXPECT_GE(px.min.x, 0) << name;
        EXPECT_GE(px.min.y, 0) << name;
        EXPECT_LE(px.max.x, shape.width) << name;
        EXPECT_LE(px.max.y, shape.height) << name;
    };

    GameObject* select = popups().ShowPopup(PopupName::UIChoosePlanet, CanvasType::CanvasGameplay);
    ASSERT_NE(select, nullptr);
    Frames(40);
    for (const char* name : {"bt_home", "bt_prev", "bt_next", "bt_play", "txt_name_planet"}) inside(select, name);
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    EXPECT_TRUE(window->SaveScreenshot(out + "planet_select_" + shape.name + ".png"));
    window->Present();
    auto pixel = [&](engine::Vector2 p) {
        const uint8_t* c = &rgba[(static_cast<size_t>(p.y) * w + static_cast<size_t>(p.x)) * 4];
        return engine::Vector3(c[0], c[1], c[2]);
    };
    // The play button is orange beside its label.
    const engine::UIRect play = Child(select, "bt_play")->GetComponent<engine::RectTransform>()->pixelRect();
    const engine::Vector3 orange = pixel({play.min.x + play.width() * 0.08f, play.center().y});
    EXPECT_GT(orange.x, 170);
    EXPECT_LT(orange.z, 120);

    Click(select, "bt_play");
    Frames(60);  // "Hide", then the loading cover's own time
    UIGameplay* screen = dynamic_cast<UIGameplay*>(gm->uiMgr->uiGameplay.Get());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->gameObject()->activeInHierarchy());
    EXPECT_FALSE(select->activeSelf());
    EXPECT_FALSE(screen->go_loading->activeSelf()) << "the loading cover hid itself";
    screen->OnClickWeapon(3);
    screen->StartCountdownOverlayWeapon(WeaponType::Meteorite);
    screen->StartCountdownOverlayWeapon(WeaponType::Blackhole);
    Frames(20);
    for (const char* name : {"bt_setting", "bt_change_planet", "bt_change_background", "bt_reset", "txt_name_planet", "footer"})
        inside(screen->gameObject(), name);
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    EXPECT_TRUE(window->SaveScreenshot(out + "planet_gameplay_" + shape.name + ".png"));
    window->Present();
    // The selected weapon wears a green frame; an unselected one does not.
    auto frameAt = [&](int item) {
        const engine::UIRect r = screen->WeaponItem(item)->GetComponent<engine::RectTransform>()->visiblePixelRect();
        return pixel({r.center().x, r.min.y + 2});
    };
    EXPECT_GT(frameAt(3).y, 150);
    EXPECT_GT(frameAt(3).y, frameAt(3).x * 2);
    EXPECT_LT(frameAt(2).y, 120);

    screen->TogglePanelChangePlanet();
    Frames(30);
    EXPECT_TRUE(screen->isShowChangePlanet);
    inside(screen->gameObject(), "containPlanet");
    EXPECT_TRUE(window->SaveScreenshot(out + "planet_gameplay_planets_" + shape.name + ".png"));
    window->Present();
    screen->HidePanelChangePlanet();
    Frames(30);
    EXPECT_FALSE(screen->trContainPlanet->gameObject()->activeSelf()) << "Hide leaves the panel hidden";
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlanetScreenPictures,
                         testing::Values(Shape{"phone", 1080, 2340}, Shape{"desktop", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
