/*
 * Reads the live planet controller, the gameplay screen's widgets and the scene's ships, and
 * stores what it finds as one object in the caller's JSON. The controller must belong to the world
 * passed in, otherwise the JSON stays untouched. Where the screen, the laser object or the target
 * planet is absent, an empty or neutral value takes its place, so the object keeps the same keys.
 */
#include "game/planet/PlanetReport.h"

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/ui/Image.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/UIGameplay.h"
#include "game/planet_craft/ShipShieldController.h"
#include "game/shell/GameMgr.h"
#include "game/shell/TransformUltil.h"
#include "game/ui/UIMgr.h"

namespace {

nlohmann::json Vec(const engine::Vector3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// The fill of each weapon button's cool-down overlay, item order; empty without the screen.
nlohmann::json Cooldowns() {
    nlohmann::json fills = nlohmann::json::array();
    GameMgr* gm = GameMgr::instance.Get();
    auto* screen = gm && gm->uiMgr ? dynamic_cast<UIGameplay*>(gm->uiMgr->uiGameplay.Get()) : nullptr;
    if (!screen) return fills;
    // No count is asked for: the loop ends at the first index for which WeaponItem gives null.
    for (int i = 0; engine::GameObject* item = screen->WeaponItem(i); ++i) {
        engine::Transform* t = TransformUltil::FindTransformRecursive(&item->transform(), "img_overlay");
        const auto* overlay = t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
        // An item without an overlay image still adds a 0, so the later fills keep the index of
        // their own button.
        fills.push_back(overlay ? overlay->fillAmount : 0.0f);
    }
    return fills;
}

}  // namespace

void WritePlanetReport(engine::World& world, nlohmann::json& report) {
    PlanetMgr* mgr = PlanetMgr::instance.Get();
    // The instance is global while the report covers one world, so a controller living in another
    // world is turned away.
    if (!mgr || !mgr->gameObject() || mgr->gameObject()->world() != &world) return;
    int64_t painted = 0;
    if (engine::GameObject* shell = mgr->Shell(static_cast<int>(mgr->currentPlanet)))
        for (engine::PaintableTexture* p : shell->GetComponentsInChildren<engine::PaintableTexture>(true))
            painted += p->paintedTexels();
    nlohmann::json unavailable = nlohmann::json::array();
    // Walks the enum's integer values from Laser to SpaceWorm, both included; the list holds those
    // numbers, not names.
    for (int w = static_cast<int>(WeaponType::Laser); w <= static_cast<int>(WeaponType::SpaceWorm); ++w)
        if (!mgr->CanLaunch(static_cast<WeaponType>(w))) unavailable.push_back(w);
    const bool laserOn = mgr->laserWeapon && mgr->laserWeapon->activeSelf();
    // Without a target planet, endRadius is measured from the world origin.
    const engine::Vector3 centre = mgr->targetPlanet ? mgr->targetPlanet->position() : engine::Vector3(0.0f);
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
        {"unavailable", std::move(unavailable)},
        {"launchMarks", mgr->last_mark_spawns},
        {"cooldowns", Cooldowns()},
        {"laser",
         {{"on", laserOn},
          {"end", Vec(mgr->targetMousePos)},
          {"endRadius", glm::length(mgr->targetMousePos - centre)}}},
        {"shieldHealth", shields},
    };
}
