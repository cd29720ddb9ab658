/*
 * Shows the name and video badge of the planet the carousel stands on, and carries a press of play
 * through to gameplay. The arrows change no index here: Slide asks PlanetMgr to move, and the
 * index follows when one of the two planet events is called. OnPlay sets isLeaving_ and starts
 * "Hide", at once for a free planet or from the ad callback for a locked one, and EnterGame then
 * does the hand-over. Managers are looked up at the moment of use and may be null.
 */
#include "game/planet/UIChoosePlanet.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/planet/PlanetMgr.h"
#include "game/services/AdsMgr.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIMgr.h"

namespace {

GameDataMgr* Catalogue() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm ? gm->gameDataMgr.get() : nullptr;
}

AdsMgr* Ads() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm ? gm->adsMgr.get() : nullptr;
}

PopupMgr* Popups() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm ? gm->popupMgr.get() : nullptr;
}

int PlanetCount() {
    GameDataMgr* data = Catalogue();
    return data ? data->maxPlanet : 0;
}

}  // namespace

void UIChoosePlanet::Awake() {
    BaseUI::Awake();
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->uiMgr) gm->uiMgr->uiChoosePlanet = engine::Ref<BaseUI>(this);
}

void UIChoosePlanet::GetAllComponents() {
    BaseUI::GetAllComponents();
    m_animator = GetComponent<engine::Animator>();
    if (engine::GameObject* g = RequireChild("txt_name_planet")) txt_name_planet = g->GetComponent<engine::Text>();
    go_icon_ads = RequireChild("go_ads");
    if (engine::Button* b = RequireButton("bt_next")) b->onClick.AddListener([this] { Slide(true); });
    if (engine::Button* b = RequireButton("bt_prev")) b->onClick.AddListener([this] { Slide(false); });
    if (engine::Button* b = RequireButton("bt_play")) b->onClick.AddListener([this] { OnPlay(); });
    if (engine::Button* b = RequireButton("bt_home"))
        b->onClick.AddListener([] {
            if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->sceneMgr) gm->sceneMgr->LoadSceneHome();
        });
}

void UIChoosePlanet::OnEnable() {
    BaseUI::OnEnable();
    // The screen can be enabled again after leaving; a flag left set would block the arrows and
    // play.
    isLeaving_ = false;
    if (m_animator) m_animator->Play("Show", -1, 0);
    if (PlanetMgr* planets = PlanetMgr::instance.Get()) current_index_planet = static_cast<int>(planets->currentPlanet);
    ShowPlanet(current_index_planet);
}

void UIChoosePlanet::LateUpdate() {
    // The planet stands between the header and its name, so the name never sits on its rim.
    PlanetMgr* planets = PlanetMgr::instance.Get();
    auto* name = txt_name_planet ? txt_name_planet->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!planets || !name || !name->laidOut()) return;
    float top = static_cast<float>(engine::Screen::height());
    // Pixel y grows upwards, so min.y is the header's lower edge: on a screen 1920 pixels high
    // with that edge at 1700, top becomes 1700.
    if (rectHeader && rectHeader->laidOut()) top = std::min(top, rectHeader->pixelRect().min.y);
    planets->FramePlanet({{0, name->pixelRect().max.y}, {static_cast<float>(engine::Screen::width()), top}});
}

void UIChoosePlanet::ShowPlanet(int index) {
    GameDataMgr* data = Catalogue();
    // An index outside the catalogue hides the badge and leaves the last name standing.
    if (!data || index < 0 || index >= static_cast<int>(data->dataPlanets.size())) {
        if (go_icon_ads) go_icon_ads->SetActive(false);
        return;
    }
    const DataPlanet& planet = data->dataPlanets[static_cast<size_t>(index)];
    if (txt_name_planet) txt_name_planet->text = planet.name;
    if (go_icon_ads) go_icon_ads->SetActive(planet.isUnlockByAds);
}

void UIChoosePlanet::OnPrevPlanetEvent() {
    const int count = PlanetCount();
    if (count <= 0) return;
    // Wraps past the end: with 5 planets, index 4 goes to 0.
    current_index_planet = current_index_planet + 1 >= count ? 0 : current_index_planet + 1;
    ShowPlanet(current_index_planet);
}

void UIChoosePlanet::OnNextPlanetEvent() {
    const int count = PlanetCount();
    if (count <= 0) return;
    // Wraps the other way: with 5 planets, index 0 goes to 4.
    current_index_planet = current_index_planet - 1 < 0 ? count - 1 : current_index_planet - 1;
    ShowPlanet(current_index_planet);
}

void UIChoosePlanet::Slide(bool forward) {
    if (isLeaving_) return;
    if (PlanetMgr* planets = PlanetMgr::instance.Get()) planets->SlidePlanet(forward, false);
}

void UIChoosePlanet::OnPlay() {
    if (isLeaving_) return;
    GameDataMgr* data = Catalogue();
    // A planet without a catalogue entry counts as free, so play still goes ahead.
    const bool locked = data && current_index_planet >= 0 &&
                        current_index_planet < static_cast<int>(data->dataPlanets.size()) &&
                        data->dataPlanets[static_cast<size_t>(current_index_planet)].isUnlockByAds;
    auto leave = [this] {
        isLeaving_ = true;
        // Without its animation the screen still has to hand over.
        if (!m_animator || !m_animator->Play("Hide")) EnterGame();
    };
    if (!locked) return leave();
    AdsMgr* ads = Ads();
    if (ads && ads->CheckAdsLoaded(AdsNetwork::Mediation, AdsType::RewardVideo, AdditionAdsType::General)) {
        // Kept by value, as the current index may move on before the video ends.
        const int index = current_index_planet;
        // The callback may outlive the screen, so it holds a Ref and checks it instead of
        // capturing this.
        engine::Ref<UIChoosePlanet> self(this);
        ads->ShowAds(AdsNetwork::Mediation, AdsType::RewardVideo, AdditionAdsType::General, [self, index] {
            UIChoosePlanet* screen = self.Get();
            // The unlock is stored before the screen is checked, so a watched video counts even if
            // the screen has gone.
            if (GameDataMgr* d = Catalogue(); d && index < static_cast<int>(d->dataPlanets.size()))
                d->dataPlanets[static_cast<size_t>(index)].isUnlockByAds = false;
            // A screen hidden in the meantime must not pull the player into gameplay.
            if (!screen || !screen->gameObject()->activeInHierarchy()) return;
            if (screen->go_icon_ads) screen->go_icon_ads->SetActive(false);
            screen->isLeaving_ = true;
            if (!screen->m_animator || !screen->m_animator->Play("Hide")) screen->EnterGame();
        });
    } else if (PopupMgr* popups = Popups()) {
        popups->ShowPopup(PopupName::PopupVideoNotAvailable, CanvasType::CanvasPopupGameplay);
    }
}

void UIChoosePlanet::EnterGame() {
    if (PlanetMgr* planets = PlanetMgr::instance.Get()) planets->EnterGameplay();
    if (PopupMgr* popups = Popups()) popups->ShowPopup(PopupName::UIGameplayAstrivex, CanvasType::CanvasGameplay);
    // Kept last, so no step here runs on a screen that has already given itself up.
    DespawnSelf();
}
