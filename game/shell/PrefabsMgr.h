// The template registry: turns a PrefabName or a city weapon into its object template,
// loading each template the first time it is asked for and keeping it for the run. Pass
// the template to SimplePool::Spawn to get an instance. Owned by GameMgr as prefabMgr.
//
//   const engine::Template* t = GameMgr::instance->prefabMgr->GetWeaponUrbivex(WeaponUrbivex::Rocket);
//   SimplePool::Spawn(t, pos, engine::math::identity);
#pragma once

#include <map>
#include <vector>

#include "game/shell/PrefabInfo.h"
#include "game/shell/PrefabName.h"
#include "game/shell/WeaponUrbivex.h"

class GameMgr;

class PrefabsMgr {
public:
    explicit PrefabsMgr(GameMgr* gameMgr);
    // The lists point into the maps.
    PrefabsMgr(const PrefabsMgr&) = delete;
    PrefabsMgr& operator=(const PrefabsMgr&) = delete;

    void SetPrefabInfo();
    // Null, logged, for a name without an entry or a template that cannot be loaded.
    const engine::Template* GetPrefab(PrefabName _name);
    const engine::Template* GetRandomAsteroid();
    const engine::Template* GetRandomSmallMeteorite();
    // EarthQuake, Thunder and None have no template here.
    const engine::Template* GetWeaponUrbivex(WeaponUrbivex weaponType);
    // Loads the templates planet play cannot do without, logging (once) each that fails.
    void PreLoadGamePlayPrefabs();
    static const std::vector<PrefabName>& RequiredPrefabs();

    GameMgr* gameMgr = nullptr;
    bool isPreLoaded = false;
    std::map<PrefabName, PrefabInfo> dictPrefabs;
    // The same records as in dictPrefabs, so a template loaded through one is loaded for both.
    std::vector<PrefabInfo*> listAsteroid;
    std::vector<PrefabInfo*> listSmallMeteorites;
    std::map<WeaponUrbivex, PrefabInfo> dictWeaponsUrbivex;
};
