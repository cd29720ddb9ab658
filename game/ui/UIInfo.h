// One row of PopupMgr's screen table: where a screen's template lives and, once it has
// been shown, the loaded template.
#pragma once

#include <string>

#include "engine/core/Template.h"

struct UIInfo {
    const engine::Template* uiPrefab = nullptr;
    std::string uiResoucePath;
};
