// The settings popup, in two templates with the same four buttons: "UI/PopupSetttingHome"
// from the home screen and "UI/PopupSettting" from the gameplay screens. While it is open
// the game is paused (time scale 0); "bt_sound" and "bt_vibrator" switch the stored sound
// and vibration and show their state through their "active" child.
#pragma once

#include "game/ui/BaseUI.h"

class PopupSetting : public BaseUI {
public:
    void GetAllComponents() override;
    void OnEnable() override;

    void UpdateSound();
    void UpdateVibrator();

    engine::Button* bt_sound = nullptr;
    engine::Button* bt_vibrator = nullptr;
    engine::Animator* m_animator = nullptr;

private:
    void OnClose();
    void OnSound();
    void OnVibrator();
    void OnHome();
};
