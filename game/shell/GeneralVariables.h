// Run-time state shared by the screens and both play modes (pause flag, visible world
// size, selected city weapon, ad pacing mark, top safe-area strip, selected city).
// Owned by GameMgr as generalVariables.
#pragma once

#include "game/shell/WeaponUrbivex.h"

class GameMgr;

class GeneralVariables {
public:
    explicit GeneralVariables(GameMgr* gameMgr);

    // Height of the unsafe strip at the top, in units of the 2500-unit reference canvas.
    void Init();

    GameMgr* gameMgr = nullptr;
    bool isInSceneHome = false;
    bool isPauseGame = false;
    float screenWidth = 0;
    float screenHeight = 0;
    WeaponUrbivex weaponUrbivexSelected = WeaponUrbivex::None;
    // -1000 so the first interstitial is never held back by the interval check.
    float markTimeLastShowInter = -1000;
    float topSafeAreaUI = 0;
    int currentCity = 0;
};
