// The root of the game: an engine component on an object of the first scene that owns
// every manager of the shell and is reachable everywhere as GameMgr::instance. Managers
// take the GameMgr in their constructor and reach each other through it:
//
//   GameMgr::instance->prefsMgr->SoundOn(false);
//   GameMgr::instance->gameEvents->onSwitchPlanet.Invoke();
//
// Tests build a bare GameMgr and fill in only the managers they need.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class GeneralVariables;
class PrefsMgr;
class GameEvents;
class TutorialMgr;
class GameDataMgr;
class PrefabsMgr;

class GameMgr : public engine::Component {
public:
    GameMgr();
    GameMgr(const GameMgr& other);
    ~GameMgr() override;

    // A handle, so code running after the root is gone sees null rather than freed memory.
    static inline engine::Ref<GameMgr> instance;

    std::unique_ptr<GeneralVariables> generalVariables;
    std::unique_ptr<PrefsMgr> prefsMgr;
    std::unique_ptr<GameEvents> gameEvents;
    std::unique_ptr<TutorialMgr> tutorialMgr;
    std::unique_ptr<GameDataMgr> gameDataMgr;
    std::unique_ptr<PrefabsMgr> prefabMgr;
};
