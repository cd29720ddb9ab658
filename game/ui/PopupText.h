// The transient text popup: a short message over a canvas, shown by
// PopupMgr::ShowPopupText and taken away after a moment of real time.
#pragma once

#include <string>

#include "game/ui/BaseUI.h"

namespace engine {
class Text;
}

class PopupText : public BaseUI {
public:
    void GetAllComponents() override;
    void SetContent(const std::string& _content);
    void Despawn();

    engine::Text* txt_content = nullptr;
    // Counts showings, so a removal timer left from an earlier message leaves a newer one be.
    int showCount = 0;
};
