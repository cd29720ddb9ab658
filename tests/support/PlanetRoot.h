// The smallest game root a planet-mode test needs: a "GameMgr" object that survives scene
// loads, with the event hub and the template registry, published as GameMgr::instance.
// Reset GameMgr::instance to null in TearDown.
#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"

inline GameMgr* MakePlanetRoot(engine::World& world) {
    engine::GameObject* rootObject = world.CreateGameObject("GameMgr");
    world.DontDestroyOnLoad(rootObject);
    GameMgr* root = rootObject->AddComponent<GameMgr>();
    root->gameEvents = std::make_unique<GameEvents>(root);
    root->prefabMgr = std::make_unique<PrefabsMgr>(root);
    GameMgr::instance = root;
    return root;
}
