#include "game/planet/PlanetReport.h"

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/ShipShieldController.h"

void WritePlanetReport(engine::World& world, nlohmann::json& report) {
    PlanetMgr* mgr = PlanetMgr::instance.Get();
    if (!mgr || !mgr->gameObject() || mgr->gameObject()->world() != &world) return;
    int64_t painted = 0;
    if (engine::GameObject* shell = mgr->Shell(static_cast<int>(mgr->currentPlanet)))
        for (engine::PaintableTexture* p : shell->GetComponentsInChildren<engine::PaintableTexture>(true))
            painted += p->paintedTexels();
    // The shield ships out in play, in the order the scene holds them.
    nlohmann::json shields = nlohmann::json::array();
    for (engine::GameObject* root : world.rootObjects())
        if (root->activeInHierarchy())
            for (auto* ship : root->GetComponentsInChildren<Orbivex::ShipShieldController>())
                shields.push_back(ship->Health());
    report["planet"] = {
        {"current", static_cast<int>(mgr->currentPlanet)},
        {"state", mgr->corouUsingWeapon ? "gameplay" : "select"},
        {"weaponSelected", static_cast<int>(mgr->weaponSelected)},
        {"solidVoxels", mgr->targetVoxelGenerator ? mgr->targetVoxelGenerator->solidVoxelCount() : 0},
        {"paintedTexels", painted},
        {"isHeating", mgr->isHeating},
        {"shieldHealth", shields},
    };
}
