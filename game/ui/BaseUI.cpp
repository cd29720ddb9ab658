#include "game/ui/BaseUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdsMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/SimplePool.h"
#include "game/shell/TransformUltil.h"

namespace {

engine::RectTransform* RectOf(engine::Transform* t) {
    return t ? t->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

void BaseUI::Awake() {
    if (engine::World* w = world()) w->DontDestroyOnLoad(gameObject());
    LoadPrefab();
    GetAllComponents();
    SetUIEvents();
    AddDelegateEvent();
    AlignHeaderWithSafeArea();
}

void BaseUI::Start() {
    for (engine::Button* button : gameObject()->GetComponentsInChildren<engine::Button>(true))
        button->onClick.AddListener([this] { ButtonOnclickDefaultEvent(); });
}

void BaseUI::OnEnable() { AlignFooterWithBanner(); }
void BaseUI::OnDisable() {}
void BaseUI::OnDestroy() { RemoveDelegateEvent(); }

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
            roofAnchorPosY = roofRect->anchoredPosition.y;
            heightPopup = roofAnchorPosY - floorRect->anchoredPosition.y;
        }
    }
    rectHeader = RectOf(TransformUltil::FindTransformRecursive(self, "header"));
    rectFooter = RectOf(TransformUltil::FindTransformRecursive(self, "footer"));
    if (rectFooter) def_AnchorPos_Footer = rectFooter->anchoredPosition;
}

void BaseUI::AlignHeaderWithSafeArea() {
    if (!rectHeader) return;
    GameMgr* gm = GameMgr::instance.Get();
    const float top = gm && gm->generalVariables ? gm->generalVariables->topSafeAreaUI : 0.0f;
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
        const float lift = screenHeight > 0 ? (banner + bottom) * canvasHeight / screenHeight + 5.0f : 5.0f;
        rectFooter->anchoredPosition = {def_AnchorPos_Footer.x, def_AnchorPos_Footer.y + lift};
    } else {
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
    if (g && !button)
        TransformUltil::ReportMissing("Button on " + std::string(name),
                                      "below '" + TransformUltil::PathOf(transform()) + "'");
    return button;
}

void BaseUI::DespawnSelf() { SimplePool::Despawn(gameObject()); }
