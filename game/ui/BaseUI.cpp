/*
 * Runs the setup shared by screens and popups, then keeps the header and footer clear of the
 * display cut-out and of a shown banner. Awake calls overridable steps in a fixed order, so the
 * parts cached by GetAllComponents are there when SetUIEvents and the header alignment need them.
 * OnEnable then places the footer from its cached rest position. Services are reached through
 * GameMgr::instance, and a missing one leads to a default or to no action. A weapon tap goes from
 * ChooseWeapon through a rewarded video, through the PopupChangeWeapon question, or straight to
 * the caller's select action.
 */
#include "game/ui/BaseUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdsMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "game/shell/GameDataMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"
#include "game/ui/PopupChangeWeapon.h"
#include "game/ui/PopupMgr.h"

namespace {

// Accepts null, so the result of a failed search can be passed in unchecked; an object without a
// RectTransform gives null too.
engine::RectTransform* RectOf(engine::Transform* t) {
    return t ? t->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

void BaseUI::Awake() {
    // The object is pooled and shown again after scene changes, so it must not be destroyed with
    // the scene it was made in.
    if (engine::World* w = world()) w->DontDestroyOnLoad(gameObject());
    LoadPrefab();
    // Must run before the header alignment below, which returns without doing anything while
    // rectHeader is null.
    GetAllComponents();
    SetUIEvents();
    AddDelegateEvent();
    AlignHeaderWithSafeArea();
}

void BaseUI::Start() {
    // The listener is added once to the buttons that exist now; a button created under the screen
    // later does not get the default click action.
    for (engine::Button* button : gameObject()->GetComponentsInChildren<engine::Button>(true))
        button->onClick.AddListener([this] { ButtonOnclickDefaultEvent(); });
}

// The banner can appear or go away between showings, so the footer is placed again at every
// enable.
void BaseUI::OnEnable() { AlignFooterWithBanner(); }
void BaseUI::OnDisable() {}
void BaseUI::OnDestroy() { RemoveDelegateEvent(); }

// Called before GetAllComponents, so children created by an override can still be found by the
// name searches there.
void BaseUI::LoadPrefab() {}
void BaseUI::SetUIEvents() {}
void BaseUI::ButtonOnclickDefaultEvent() {}
void BaseUI::AddDelegateEvent() {}
void BaseUI::RemoveDelegateEvent() {}
void BaseUI::MoveUpContent() {}

void BaseUI::GetAllComponents() {
    engine::Transform* self = transform();
    rectContent = RectOf(TransformUltil::FindTransformRecursive(self, "content"));
    if (engine::Transform* floor = self->Find("floor")) {
        const engine::RectTransform* floorRect = RectOf(floor);
        const engine::RectTransform* roofRect = RectOf(self->Find("roof"));
        if (floorRect && roofRect) {
            // The popup height is the distance from "floor" up to "roof": anchored at y 400 and
            // -300 they give 700. If either is missing, both fields keep their old values.
            roofAnchorPosY = roofRect->anchoredPosition.y;
            heightPopup = roofAnchorPosY - floorRect->anchoredPosition.y;
        }
    }
    rectHeader = RectOf(TransformUltil::FindTransformRecursive(self, "header"));
    rectFooter = RectOf(TransformUltil::FindTransformRecursive(self, "footer"));
    // Saved before any lift is applied. The footer is later placed relative to this value, not to
    // its current position, so repeated enables do not add up.
    if (rectFooter) def_AnchorPos_Footer = rectFooter->anchoredPosition;
}

void BaseUI::AlignHeaderWithSafeArea() {
    if (!rectHeader) return;
    GameMgr* gm = GameMgr::instance.Get();
    const float top = gm && gm->generalVariables ? gm->generalVariables->topSafeAreaUI : 0.0f;
    // Overwrites the authored position, x included. A top inset of 80 puts the header at y -80,
    // and without GameMgr or its variables it sits at 0.
    rectHeader->anchoredPosition = {0, -top};
}

void BaseUI::AlignFooterWithBanner() {
    if (!rectFooter) return;
    GameMgr* gm = GameMgr::instance.Get();
    AdsMgr* ads = gm ? gm->adsMgr.get() : nullptr;
    MediationAds* mediation = ads ? ads->Mediation() : nullptr;
    // Only a banner on screen takes room: a loaded one stays hidden on the home screen.
    if (ads && ads->CheckAdsLoaded(AdsNetwork::Mediation, AdsType::Banner, AdditionAdsType::General) && mediation &&
        mediation->isBannerShowing) {
        const float banner = mediation ? mediation->GetBannerHeight() : 0.0f;
        const float screenHeight = static_cast<float>(engine::Screen::height());
        const float bottom = engine::Screen::safeArea().y;
        // Converts screen pixels to canvas units and adds a gap of 5. With a banner of 150, a
        // bottom inset of 50, a screen height of 2000 and canvasHeight 2500, the lift is 200 *
        // 2500 / 2000 + 5 = 255. A zero screen height leaves just the gap, avoiding the division.
        const float lift = screenHeight > 0 ? (banner + bottom) * canvasHeight / screenHeight + 5.0f : 5.0f;
        rectFooter->anchoredPosition = {def_AnchorPos_Footer.x, def_AnchorPos_Footer.y + lift};
    } else {
        // Undoes the lift from an earlier showing, which a reused screen would otherwise keep
        // after the banner has gone.
        rectFooter->anchoredPosition = def_AnchorPos_Footer;
    }
}

engine::GameObject* BaseUI::FindChild(std::string_view name) const {
    engine::Transform* t = TransformUltil::FindTransformRecursive(transform(), name);
    return t ? t->gameObject() : nullptr;
}

engine::Button* BaseUI::FindButton(std::string_view name) const {
    engine::GameObject* g = FindChild(name);
    return g ? g->GetComponent<engine::Button>() : nullptr;
}

engine::GameObject* BaseUI::RequireChild(std::string_view name) const {
    engine::Transform* t = TransformUltil::RequireTransformRecursive(transform(), name);
    return t ? t->gameObject() : nullptr;
}

engine::Button* BaseUI::RequireButton(std::string_view name) const {
    engine::GameObject* g = RequireChild(name);
    engine::Button* button = g ? g->GetComponent<engine::Button>() : nullptr;
    // Reports only an object that exists but has no Button; a missing object was already handled
    // by RequireChild, so one miss is not logged twice.
    if (g && !button)
        TransformUltil::ReportMissing("Button on " + std::string(name),
                                      "below '" + TransformUltil::PathOf(transform()) + "'");
    return button;
}

void BaseUI::DespawnSelf() { SimplePool::Despawn(gameObject()); }

bool BaseUI::IsInterReady() {
    GameMgr* gm = GameMgr::instance.Get();
    if (!gm || !gm->remoteConfigMgr || !gm->generalVariables || !gm->adsMgr || !world()) return false;
    const ModelConfigGameServer& config = gm->remoteConfigMgr->Android_config;
    if (config.adnet_show_inter != 1) return false;
    const float now = static_cast<float>(world()->time.time);
    // The exact delay counts as passed: with a delay of 30 and the last ad marked at 100, time 125
    // is refused and time 130 goes on to the loaded check.
    if (now - gm->generalVariables->markTimeLastShowInter < static_cast<float>(config.inter_delay)) return false;
    return gm->adsMgr->CheckAdsLoaded(AdsNetwork::Mediation, AdsType::Interstitial, AdditionAdsType::General);
}

void BaseUI::ShowRewardedOrNotice(std::function<void()> reward, CanvasType noticeCanvas) {
    GameMgr* gm = GameMgr::instance.Get();
    AdsMgr* ads = gm ? gm->adsMgr.get() : nullptr;
    if (ads && ads->CheckAdsLoaded(AdsNetwork::Mediation, AdsType::RewardVideo, AdditionAdsType::General)) {
        // The reward is handed over to the ad here; on the notice path below it is dropped without
        // being called.
        ads->ShowAds(AdsNetwork::Mediation, AdsType::RewardVideo, AdditionAdsType::General, std::move(reward));
    } else if (PopupMgr* popups = gm ? gm->popupMgr.get() : nullptr) {
        popups->ShowPopup(PopupName::PopupVideoNotAvailable, noticeCanvas);
    }
}

void BaseUI::ChooseWeapon(std::vector<DataWeapon> GameDataMgr::*list, int index, engine::GameObject* item, bool hadWeapon,
                          std::function<void(BaseUI&)> select) {
    GameMgr* gm = GameMgr::instance.Get();
    GameDataMgr* data = gm ? gm->gameDataMgr.get() : nullptr;
    // A bad index or missing game data ends the tap without calling select.
    if (!data || index < 0 || index >= static_cast<int>((data->*list).size())) return;
    engine::Ref<BaseUI> self(this);
    // The list arrives as a pointer to member, not as a reference, so the reward callback can
    // apply it to whichever GameDataMgr exists when the video ends.
    if ((data->*list)[static_cast<size_t>(index)].isUnlockByAds) {
        engine::Ref<engine::GameObject> badgeOwner(item);
        ShowRewardedOrNotice(
            [self, list, index, badgeOwner, select] {
                // The catalogue is looked up again: the video ends frames later.
                if (GameMgr* g = GameMgr::instance.Get(); g && g->gameDataMgr && index < static_cast<int>((g->gameDataMgr.get()->*list).size()))
                    (g->gameDataMgr.get()->*list)[static_cast<size_t>(index)].isUnlockByAds = false;
                // The unlock above is kept even if the screen has gone by now; only the badge and
                // the selection need a live screen.
                BaseUI* screen = self.Get();
                if (!screen) return;
                if (engine::GameObject* i = badgeOwner.Get())
                    if (engine::Transform* badge = TransformUltil::FindTransformRecursive(&i->transform(), "go_ads"))
                        badge->gameObject()->SetActive(false);
                select(*screen);
            },
            CanvasType::CanvasPopupGeneral);
        // The rest of the work belongs to the reward callback; falling through would select a
        // weapon that is still locked.
        return;
    }
    // With hadWeapon false nothing is being replaced, so the choice is made without asking, even
    // when an interstitial is ready.
    if (IsInterReady() && hadWeapon) {
        PopupMgr* popups = gm->popupMgr.get();
        engine::GameObject* obj = popups ? popups->ShowPopup(PopupName::PopupChangeWeapon, CanvasType::CanvasPopupGeneral) : nullptr;
        if (auto* popup = obj ? obj->GetComponent<PopupChangeWeapon>() : nullptr) {
            // Set after every show, because a pooled popup may still hold the callback of an
            // earlier choice.
            popup->callbackButtonOk = [self, select] {
                if (BaseUI* screen = self.Get()) select(*screen);
            };
            return;
        }
        // No confirmation to ask with: change at once rather than lose the tap.
    }
    select(*this);
}
