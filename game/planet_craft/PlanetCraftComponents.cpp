/*
 * Makes the dragon and the worm known by name, with the fields a template may set, and gives the
 * weapon input a start call for both. A start call looks up the controller on the spawned object,
 * and an object without it is left as it is.
 */
#include "game/planet_craft/PlanetCraftComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/SpaceWormController.h"
#include "game/planet_craft/TwinDragonController.h"
#include "game/planet_strikes/BaseWeaponController.h"

void RegisterPlanetCraftComponents() {
    using namespace Orbivex;
    auto& r = engine::ComponentRegistry::Get();
    // The four attack methods are registered under strings as well, so renaming one here breaks
    // whatever calls it by name.
    r.Register<TwinDragonController>("TwinDragonController")
        .Base<BaseWeaponController>()
        .Field("cuverMove", &TwinDragonController::cuverMove)
        .Method("HeadLeftAttack", &TwinDragonController::HeadLeftAttack)
        .Method("StopLaserHeadLeft", &TwinDragonController::StopLaserHeadLeft)
        .Method("HeadRightAttack", &TwinDragonController::HeadRightAttack)
        .Method("StopLaserHeadRight", &TwinDragonController::StopLaserHeadRight);
    // The key "pointDigs" fills the member pointDigNames; the names differ, and templates depend
    // on the key.
    r.Register<SpaceWormController>("SpaceWormController")
        .Base<BaseWeaponController>()
        .Field("speedMove", &SpaceWormController::speedMove)
        .Field("radiusDig", &SpaceWormController::radiusDig)
        .Field("radiusClearSurface", &SpaceWormController::radiusClearSurface)
        .Field("pointDigs", &SpaceWormController::pointDigNames);

    PlanetMgr::SetWeaponStarter(PrefabName::MachineDragon, [](engine::GameObject& obj, const PlanetMgr::WeaponLaunch& launch) {
        if (auto* dragon = obj.GetComponent<TwinDragonController>()) dragon->StartMove(launch.hit);
    });
    // The worm's route does not use the tapped point.
    PlanetMgr::SetWeaponStarter(PrefabName::SpaceWorm, [](engine::GameObject& obj, const PlanetMgr::WeaponLaunch&) {
        if (auto* worm = obj.GetComponent<SpaceWormController>()) worm->StartMove();
    });
}
