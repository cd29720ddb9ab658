// The notice that no rewarded video is ready, shown instead of the video for a locked
// entry; "bt_ok" plays the hide animation, which gives the popup back.
#pragma once

#include "game/ui/BaseUI.h"

class PopupVideoNotAvaiable : public BaseUI {
public:
    void OnEnable() override;
    void GetAllComponents() override;
    void SetUIEvents() override;

    engine::Animator* m_animator = nullptr;
};
