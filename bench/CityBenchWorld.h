// What the city benchmarks share: a world with the game root's event hub, template registry
// and shared state, as the city scene has when it is entered from the game, on the real
// content and a fixed seed. Load the scene with `world.LoadSceneNow("CityDestroy")`.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"

struct CityWorld {
    engine::World world;
    GameMgr* root = nullptr;
    explicit CityWorld(int city = 0) {
        engine::Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
        engine::Layers::Load();
        RegisterGameComponents();
        SimplePool::Reset();
        engine::Random::InitState(5);
        world.MakeCurrent();
        root = world.CreateGameObject("GameMgr")->AddComponent<GameMgr>();
        world.DontDestroyOnLoad(root->gameObject());
        root->gameEvents = std::make_unique<GameEvents>(root);
        root->prefabMgr = std::make_unique<PrefabsMgr>(root);
        root->generalVariables = std::make_unique<GeneralVariables>(root);
        root->generalVariables->currentCity = city;
        GameMgr::instance = root;
    }
    ~CityWorld() {
        SimplePool::Reset();
        GameMgr::instance = nullptr;
        UrbivexMgr::instance = nullptr;
    }
    CityWorld(const CityWorld&) = delete;
    CityWorld& operator=(const CityWorld&) = delete;
    std::vector<GroupFractionController*> Buildings() {
        return UrbivexMgr::instance->map_obj->GetComponentsInChildren<GroupFractionController>();
    }
};
