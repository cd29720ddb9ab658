/*
 * Puts the weapon-change question on top of BaseUI's setup: GetAllComponents caches the animator
 * that OnEnable and the cancel button play, and the ok button runs whatever callback the opener
 * stored.
 */
#include "game/ui/PopupChangeWeapon.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/services/AdsMgr.h"
#include "game/shell/GameMgr.h"
#include "game/ui/UIMgr.h"

void PopupChangeWeapon::Awake() {
    BaseUI::Awake();
    // Awake runs once per instance, so UIMgr keeps pointing at this popup while it waits in the
    // pool.
    if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->uiMgr) gm->uiMgr->popupChangeWeapon = this;
}

void PopupChangeWeapon::OnEnable() {
    BaseUI::OnEnable();
    if (m_animator) m_animator->Play("Show");
}

void PopupChangeWeapon::GetAllComponents() {
    BaseUI::GetAllComponents();
    m_animator = GetComponent<engine::Animator>();
}

void PopupChangeWeapon::SetUIEvents() {
    BaseUI::SetUIEvents();
    if (engine::Button* cancel = RequireButton("bt_cancel"))
        cancel->onClick.AddListener([this] {
            if (m_animator) m_animator->Play("Hide");
        });
    if (engine::Button* ok = RequireButton("bt_ok"))
        ok->onClick.AddListener([this] {
            // The weapon changes before the ad is requested and the popup is given back. The
            // callback is not cleared afterwards, so each opener has to set its own.
            if (callbackButtonOk) callbackButtonOk();
            if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->adsMgr)
                gm->adsMgr->ShowAds(AdsNetwork::Mediation, AdsType::Interstitial, AdditionAdsType::General, nullptr);
            DespawnSelf();
        });
}
