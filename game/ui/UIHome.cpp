#include "game/ui/UIHome.h"

#include "engine/ui/Button.h"
#include "game/shell/GameMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/ui/PopupMgr.h"

void UIHome::SetUIEvents() {
    BaseUI::SetUIEvents();
    if (engine::Button* b = FindButton("bt_astrivex"))
        b->onClick.AddListener([] {
            if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->sceneMgr) gm->sceneMgr->LoadSceneAstrivex();
        });
    if (engine::Button* b = FindButton("bt_city_destroy"))
        b->onClick.AddListener([this] {
            GameMgr* gm = GameMgr::instance.Get();
            if (!gm || !gm->popupMgr) return;
            gm->popupMgr->ShowPopup(PopupName::PopupChooseCity, CanvasType::CanvasMainHome);
            DespawnSelf();
        });
    if (engine::Button* b = FindButton("bt_setting"))
        b->onClick.AddListener([] {
            if (GameMgr* gm = GameMgr::instance.Get(); gm && gm->popupMgr)
                gm->popupMgr->ShowPopup(PopupName::PopupSettingHome, CanvasType::CanvasPopupGeneral);
        });
}
