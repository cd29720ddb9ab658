/*
 * Each switch goes through the managers that gameMgr holds and skips the ones that are null, so it
 * still works with only some of them present. A mode switch raises the overlay, passes the scene
 * name and fill time to StartFakeloafing, swaps the canvases and leaves its arrival steps in
 * callbackLoadSceneDone. Going home loads the scene directly and sets no callback.
 */
#include "game/shell/SceneMgr.h"

#include <string>

#include "engine/core/World.h"
#include "game/services/AdsMgr.h"
#include "game/shell/GameConfig.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/Mylog.h"
#include "game/ui/PopupMgr.h"

namespace {

// Does nothing while no world is current. Every switch sets 1, so a slowed or stopped time scale
// isn't carried into the next scene.
void SetTimeScale(float scale) {
    if (engine::World* w = engine::World::Current()) w->time.timeScale = scale;
}

float GameTime() {
    engine::World* w = engine::World::Current();
    return w ? static_cast<float>(w->time.time) : 0.0f;
}

// The mode screens arrive with their own modes; until their templates exist an arrival
// shows nothing but must still lift the overlay.
void ShowArrivalScreen(PopupMgr& popups, PopupName screen, const char* what) {
    // A failed show is only logged, so the arrival steps that follow it still run.
    if (!popups.ShowPopup(screen, CanvasType::CanvasGameplay)) Mylog::Log(std::string("no screen for ") + what);
}

}  // namespace

SceneMgr::SceneMgr(GameMgr* gm) : gameMgr(gm) {}

void SceneMgr::LoadSceneHome() {
    SetTimeScale(1);
    if (PopupMgr* popups = gameMgr->popupMgr.get()) {
        popups->ActiveCanvasHome();
        popups->DeactiveCanvasGameplay();
        // A mode switch only darkens the home canvas, so the home screen shown before is still
        // live: give it back first, so the show reuses it instead of stacking another on it.
        popups->HidePopUp(PopupName::UIHome);
        popups->ShowPopup(PopupName::UIHome, CanvasType::CanvasMainHome);
        popups->HidePopUp(PopupName::UIGameplayAstrivex);
        popups->HidePopUp(PopupName::UIGameplayCityDestroy);
        popups->HidePopUp(PopupName::UIChoosePlanet);
        popups->HidePopUp(PopupName::PopupSettting);
    }
    if (gameMgr->adsMgr) gameMgr->adsMgr->HideBanner(AdsNetwork::Mediation, AdditionAdsType::General);
    if (engine::World* w = engine::World::Current())
        w->LoadScene(std::string(GameConfig::dictSceneNames.at(SceneType::Home)));
}

void SceneMgr::LoadSceneAstrivex() {
    GameMgr* gm = gameMgr;
    if (engine::GameObject* overlay = gm->LoadingOverlay()) overlay->SetActive(true);
    SetTimeScale(1);
    if (gm->popupMgr) gm->popupMgr->HidePopUp(PopupName::PopupSettingHome);
    // The overlay is already up here, so the canvas swap below happens behind it while the bar
    // fills.
    gm->StartFakeloafing(0.3f, std::string(GameConfig::dictSceneNames.at(SceneType::Astrivex)), true);
    if (gm->popupMgr) {
        gm->popupMgr->ActiveCanvasGameplay();
        gm->popupMgr->DeactiveCanvasHome();
    }
    if (gm->generalVariables) gm->generalVariables->isInSceneHome = false;
    if (gm->adsMgr) gm->adsMgr->ShowAds(AdsNetwork::Basic, AdsType::Banner, AdditionAdsType::General, nullptr);
    // Replaces the previous switch's action. It captures gm rather than the managers and looks up
    // each of them, and the overlay, when it runs, because that is in a later frame, after the
    // scene has changed.
    callbackLoadSceneDone = [gm] {
        if (engine::GameObject* overlay = gm->LoadingOverlay()) overlay->SetActive(false);
        if (gm->popupMgr) ShowArrivalScreen(*gm->popupMgr, PopupName::UIChoosePlanet, "planet selection");
        // Stamped on arrival, not at the button press, so loading time doesn't count towards an
        // interval measured from this mark. It becomes 0 if no world is current.
        if (gm->generalVariables) gm->generalVariables->markTimeLastShowInter = GameTime();
    };
}

// Follows the same steps as LoadSceneAstrivex, but also closes the city chooser, and its arrival
// goes straight to the gameplay screen instead of a selection screen.
void SceneMgr::LoadSceneCityDestroy() {
    GameMgr* gm = gameMgr;
    if (engine::GameObject* overlay = gm->LoadingOverlay()) overlay->SetActive(true);
    SetTimeScale(1);
    if (gm->popupMgr) {
        gm->popupMgr->HidePopUp(PopupName::PopupSettingHome);
        gm->popupMgr->HidePopUp(PopupName::PopupChooseCity);
    }
    gm->StartFakeloafing(0.5f, std::string(GameConfig::dictSceneNames.at(SceneType::CityDestroy)), true);
    if (gm->popupMgr) {
        gm->popupMgr->ActiveCanvasGameplay();
        gm->popupMgr->DeactiveCanvasHome();
    }
    if (gm->generalVariables) gm->generalVariables->isInSceneHome = false;
    if (gm->adsMgr) gm->adsMgr->ShowAds(AdsNetwork::Basic, AdsType::Banner, AdditionAdsType::General, nullptr);
    callbackLoadSceneDone = [gm] {
        if (gm->popupMgr) ShowArrivalScreen(*gm->popupMgr, PopupName::UIGameplayCityDestroy, "city gameplay");
        if (engine::GameObject* overlay = gm->LoadingOverlay()) overlay->SetActive(false);
        if (gm->generalVariables) gm->generalVariables->markTimeLastShowInter = GameTime();
    };
}
