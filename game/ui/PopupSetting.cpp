/*
 * Holds the world paused while the settings are open: OnEnable sets timeScale to 0, and OnClose
 * and OnHome each set it back to 1. The sound and vibration buttons write to PrefsMgr and then
 * redraw their marks from it, so the popup keeps no copy of the settings.
 */
#include "game/ui/PopupSetting.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "game/services/AdsMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/TransformUltil.h"

namespace {

void ShowActiveMark(engine::Button* button, bool on) {
    if (!button) return;
    if (engine::Transform* mark = TransformUltil::RequireChild(button->transform(), "active")) mark->gameObject()->SetActive(on);
}

PrefsMgr* Prefs() {
    GameMgr* gm = GameMgr::instance.Get();
    return gm ? gm->prefsMgr.get() : nullptr;
}

}  // namespace

void PopupSetting::GetAllComponents() {
    BaseUI::GetAllComponents();
    m_animator = GetComponent<engine::Animator>();
    engine::Button* close = RequireButton("bt_close");
    bt_sound = RequireButton("bt_sound");
    bt_vibrator = RequireButton("bt_vibrator");
    engine::Button* home = RequireButton("bt_home");
    // These listeners rely on Awake calling this method just once. A second call would add them
    // again, and one tap on sound would then toggle it twice and change nothing.
    if (close) close->onClick.AddListener([this] { OnClose(); });
    if (bt_sound) bt_sound->onClick.AddListener([this] { OnSound(); });
    if (bt_vibrator) bt_vibrator->onClick.AddListener([this] { OnVibrator(); });
    if (home) home->onClick.AddListener([this] { OnHome(); });
}

void PopupSetting::OnEnable() {
    BaseUI::OnEnable();
    // Marks are refreshed on every show, since a reused popup would otherwise display the values
    // from its last showing.
    UpdateSound();
    UpdateVibrator();
    if (engine::World* w = world()) w->time.timeScale = 0;
}

void PopupSetting::UpdateSound() {
    PrefsMgr* prefs = Prefs();
    // Without a preferences manager the mark is shown as on.
    ShowActiveMark(bt_sound, prefs ? prefs->SoundOn() : true);
}

void PopupSetting::UpdateVibrator() {
    PrefsMgr* prefs = Prefs();
    ShowActiveMark(bt_vibrator, prefs ? prefs->VibratorOn() : true);
}

void PopupSetting::OnClose() {
    // Game time resumes as the hide animation starts, not when it ends.
    if (engine::World* w = world()) w->time.timeScale = 1;
    if (m_animator) m_animator->Play("Hide");
}

void PopupSetting::OnSound() {
    // The call without an argument reads the setting and the one with an argument stores it: on
    // becomes SoundOn(false), and the mark then goes off.
    if (PrefsMgr* prefs = Prefs()) prefs->SoundOn(!prefs->SoundOn());
    UpdateSound();
}

void PopupSetting::OnVibrator() {
    if (PrefsMgr* prefs = Prefs()) prefs->VibratorOn(!prefs->VibratorOn());
    UpdateVibrator();
}

void PopupSetting::OnHome() {
    // Unpause before leaving, so the home scene and its loading never start frozen.
    if (engine::World* w = world()) w->time.timeScale = 1;
    if (GameMgr* gm = GameMgr::instance.Get()) {
        // Each manager is checked separately, so a missing one does not stop the other's steps or
        // the despawn below.
        if (gm->sceneMgr) gm->sceneMgr->LoadSceneHome();
        if (gm->adsMgr) {
            gm->adsMgr->ShowAds(AdsNetwork::Mediation, AdsType::Interstitial, AdditionAdsType::General, nullptr);
            gm->adsMgr->HideBanner(AdsNetwork::Mediation, AdditionAdsType::General);
        }
    }
    // BaseUI::Awake keeps this object across scene loads, so the change to the home scene would
    // not remove it; it has to be given back here.
    DespawnSelf();
}
