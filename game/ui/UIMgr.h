// References to the live mode screens so the mode controllers can reach them. Each screen
// stores itself here when it is first created; the fields are never cleared, and being
// handles they read null once a screen's object is gone.
//
//   if (auto* gameplay = GameMgr::instance->uiMgr->uiGameplay.Get()) gameplay->...;
#pragma once

#include "engine/core/Object.h"

class GameMgr;
class BaseUI;
class PopupChangeWeapon;

class UIMgr {
public:
    explicit UIMgr(GameMgr* gameMgr) : gameMgr(gameMgr) {}

    GameMgr* gameMgr = nullptr;
    // The mode screens are typed by the modes that define them; they store themselves as BaseUI.
    engine::Ref<BaseUI> uiChoosePlanet;
    engine::Ref<PopupChangeWeapon> popupChangeWeapon;
    engine::Ref<BaseUI> uiGameplay;
    engine::Ref<BaseUI> uiGameplayUrbivex;
    engine::Ref<BaseUI> uiChooseCity;
};
