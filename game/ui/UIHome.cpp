#include "game/ui/UIHome.h"

#include "engine/ui/Button.h"
#include "game/shell/GameMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/ui/ControlAvailability.h"
#include "game/ui/PopupMgr.h"

void UIHome::OnEnable() {
    BaseUI::OnEnable();
    GameMgr* gm = GameMgr::instance.Get();
    if (gm && gm->popupMgr) ControlAvailability::Set(FindChild("bt_city_destroy"), gm->popupMgr->CanShow(PopupName::PopupChooseCity));
}

void UIHome::SetUIEvents() {
    BaseUI::SetUIEvents();
    if (engine::Button* b = RequireButton("bt_astrivex"))
        b->onClick.AddListener([] {
            if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->sceneMgr) gm->sceneMgr->LoadSceneAstrivex();
        });
    if (engine::Button* b = RequireButton("bt_city_destroy"))
        b->onClick.AddListener([this] {
            GameMgr* gm = GameMgr::instance.Get();
            if (!gm || !gm->popupMgr) return;
            // The home screen goes back to the pool only once the city select screen stands in
            // its place: without one it is the only way on, and the player keeps it.
            if (gm->popupMgr->ShowPopup(PopupName::PopupChooseCity, CanvasType::CanvasMainHome)) DespawnSelf();
        });
    if (engine::Button* b = RequireButton("bt_setting"))
        b->onClick.AddListener([] {
            if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->popupMgr)
                gm->popupMgr->ShowPopup(PopupName::PopupSettingHome, CanvasType::CanvasPopupGeneral);
        });
}
