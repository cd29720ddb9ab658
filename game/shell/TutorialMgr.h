// Holds the tutorial state. A fresh installation (neither the first-play nor the tutorial
// mark stored) sets _isRunTutClassic. Owned by GameMgr as tutorialMgr; needs its prefsMgr.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class GameMgr;

class TutorialMgr {
public:
    explicit TutorialMgr(GameMgr* gameMgr);

    GameMgr* gameMgr = nullptr;
    bool _isRunTutClassic = false;
    engine::Ref<engine::GameObject> tutGobj;
    engine::Ref<engine::GameObject> handTutGobj;
    int currentStep = -1;
};
