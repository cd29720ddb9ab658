#include "game/shell/GameMgr.h"

#include "game/shell/GameDataMgr.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/PrefsMgr.h"
#include "game/shell/TutorialMgr.h"

GameMgr::GameMgr() = default;

// A copy of the root (a template clone) starts without managers: they are created at start-up.
GameMgr::GameMgr(const GameMgr& other) : engine::Component(other) {}

GameMgr::~GameMgr() = default;
