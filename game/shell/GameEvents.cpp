/*
 * Installs the default handlers during construction, so they run ahead of handlers added later.
 * They look up generalVariables when the event is raised and do nothing to it if it is null.
 */
#include "game/shell/GameEvents.h"

#include "engine/core/World.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"

GameEvents::GameEvents(GameMgr* gm) : gameMgr(gm) { AddDefaulEvent(); }

void GameEvents::AddDefaulEvent() {
    onRestart.Add(this, [this] {
        if (gameMgr && gameMgr->generalVariables) gameMgr->generalVariables->isPauseGame = false;
        if (engine::World* w = engine::World::Current()) w->time.timeScale = 1;
    });
    onPauseGame.Add(this, [this] {
        if (gameMgr && gameMgr->generalVariables) gameMgr->generalVariables->isPauseGame = true;
    });
}
