/*
 * Registers five ships under their type names with the fields a template may set, and gives four
 * of them a start call that hands over the tapped point. The registrations serve the loading of
 * templates, the start calls serve the launch. At launch the spawned object is searched for its
 * controller, and if that is absent nothing is started.
 */
#include "game/planet_craft/PlanetCraftShipComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/LaserShip1Controller.h"
#include "game/planet_craft/LaserShipDestroyPlanetController.h"
#include "game/planet_craft/ShipLaser2.h"
#include "game/planet_craft/ShipShieldController.h"
#include "game/planet_craft/Warship1Controller.h"

void RegisterPlanetCraftShipComponents() {
    using namespace Orbivex;
    auto& r = engine::ComponentRegistry::Get();
    r.Register<Warship1Controller>("Warship1Controller")
        .Base<BaseWeaponController>()
        .Field("bulletPrefab", &Warship1Controller::bulletPrefab)
        .Field("fireRate", &Warship1Controller::fireRate);
    // No fields are offered: the orbit heights, times and steps are constants or random draws in
    // the controller's code.
    r.Register<LaserShip1Controller>("LaserShip1Controller").Base<BaseWeaponController>();
    // This ship offers its shockwave as a field, whereas the planet destroyer asks the game root's
    // prefab manager for one.
    r.Register<ShipLaser2>("ShipLaser2")
        .Base<BaseWeaponController>()
        .Field("radiusHole", &ShipLaser2::radiusHole)
        .Field("radiusSurface", &ShipLaser2::radiusSurface)
        .Field("radiusWave", &ShipLaser2::radiusWave)
        .Field("timeConvergent", &ShipLaser2::timeConvergent)
        .Field("speed", &ShipLaser2::speed)
        .Field("shockwaveEffect", &ShipLaser2::shockwaveEffect)
        .Field("rotateSpeed", &ShipLaser2::rotateSpeed);
    // targetRotate must stay a whole turn, or the looping spin jumps when it restarts. Together
    // with rotateSpeed it also sets how long a turn lasts: at 90 degrees a second it takes 4
    // seconds, longer than both the default 2.5 second charge and the 2 second wait after the
    // beam.
    r.Register<LaserShipDestroyPlanetController>("LaserShipDestroyPlanetController")
        .Base<BaseWeaponController>()
        .Field("radiusHole", &LaserShipDestroyPlanetController::radiusHole)
        .Field("radiusSurface", &LaserShipDestroyPlanetController::radiusSurface)
        .Field("radiusWave", &LaserShipDestroyPlanetController::radiusWave)
        .Field("timeConvergent", &LaserShipDestroyPlanetController::timeConvergent)
        .Field("speed", &LaserShipDestroyPlanetController::speed)
        .Field("rotateSpeed", &LaserShipDestroyPlanetController::rotateSpeed)
        .Field("targetRotate", &LaserShipDestroyPlanetController::targetRotate);
    r.Register<ShipShieldController>("ShipShieldController")
        .Base<BaseWeaponController>()
        .Field("speed", &ShipShieldController::speed)
        .Field("colorShield_Off", &ShipShieldController::colorShield_Off)
        .Field("colorStart", &ShipShieldController::colorStart)
        .Field("colorBreak", &ShipShieldController::colorBreak);

    // Laser ship 1 starts itself when enabled; the others are aimed at the tapped point.
    PlanetMgr::SetWeaponStarter(PrefabName::Warship1, [](engine::GameObject& obj, const PlanetMgr::WeaponLaunch& l) {
        if (auto* ship = obj.GetComponent<Warship1Controller>()) ship->StartMove(l.hit);
    });
    PlanetMgr::SetWeaponStarter(PrefabName::LaserShip2, [](engine::GameObject& obj, const PlanetMgr::WeaponLaunch& l) {
        if (auto* ship = obj.GetComponent<ShipLaser2>()) ship->FlyToTarget(l.hit);
    });
    PlanetMgr::SetWeaponStarter(PrefabName::LaserShipDestroyPlanet,
                                [](engine::GameObject& obj, const PlanetMgr::WeaponLaunch& l) {
                                    // This one call sets off the whole attack; the controller
                                    // carries on through its own tween callbacks and routine, so
                                    // the launch has nothing to follow up.
                                    if (auto* ship = obj.GetComponent<LaserShipDestroyPlanetController>())
                                        ship->FlyToTarget(l.hit);
                                });
    PlanetMgr::SetWeaponStarter(PrefabName::ShipShield, [](engine::GameObject& obj, const PlanetMgr::WeaponLaunch& l) {
        if (auto* ship = obj.GetComponent<ShipShieldController>()) ship->FlyToTarget(l.hit);
    });
}
