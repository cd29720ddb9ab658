/*
 * Computes the top strip once at construction; Init must run again if the screen changes.
 */
#include "game/shell/GeneralVariables.h"

#include "engine/platform/Screen.h"

GeneralVariables::GeneralVariables(GameMgr* gm) : gameMgr(gm) {
    markTimeLastShowInter = -1000;
    Init();
}

void GeneralVariables::Init() {
    const float height = static_cast<float>(engine::Screen::height());
    const engine::SafeArea safe = engine::Screen::safeArea();
    const float topEdge = safe.y + safe.height;
    // With height 2400 and topEdge 2304, 96 * 2500 / 2400 gives 100.
    topSafeAreaUI = height > 0 ? (height - topEdge) * 2500.0f / height : 0.0f;
}
