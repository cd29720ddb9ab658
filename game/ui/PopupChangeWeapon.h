// Asks before a weapon change: "bt_ok" runs the opener's change action, asks for an
// interstitial and closes at once; "bt_cancel" plays the hide animation. The gameplay
// screens open it on CanvasPopupGeneral and set callbackButtonOk:
//
//   auto* obj = popupMgr->ShowPopup(PopupName::PopupChangeWeapon, CanvasType::CanvasPopupGeneral);
//   obj->GetComponent<PopupChangeWeapon>()->callbackButtonOk = [this] { ChangeWeapon(); };
#pragma once

#include <functional>

#include "game/ui/BaseUI.h"

class PopupChangeWeapon : public BaseUI {
public:
    void Awake() override;
    void OnEnable() override;
    void GetAllComponents() override;
    void SetUIEvents() override;

    engine::Animator* m_animator = nullptr;
    std::function<void()> callbackButtonOk;
};
