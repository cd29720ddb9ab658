/*
 * Makes the city attackers known by name to the component registry and exposes the fields and
 * methods that can be reached through it. For the dragon, rhino, helicopter and bomber it also
 * stores a starter in UrbivexMgr's shared table. UrbivexMgr::UseWeapon looks that starter up after
 * spawning the weapon and passes it the tap point, so registration has to happen before the first
 * such launch.
 */
#include "game/city_attackers/CityAttackerComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_attackers/BomberController.h"
#include "game/city_attackers/FireDragonAnimEvent.h"
#include "game/city_attackers/FireDragonController.h"
#include "game/city_attackers/FlameDragonParticleController.h"
#include "game/city_attackers/HelicopterController.h"
#include "game/city_attackers/RhinoController.h"
#include "game/city_attackers/TornadoController.h"
#include "game/city_strikes/BaseWeaponController.h"
#include "game/shell/MyParticle.h"

void RegisterCityAttackerComponents() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::Get();

    // The fire dragon and its flames.
    {
        using namespace Urbivex;
        // The quoted names are the registry's keys and may differ from the members:
        // "flameParticle" fills flameParticlePath and "trContainTails" fills trContainTailsPath. A
        // member can be renamed freely, but a changed string no longer matches data that uses the
        // old one.
        r.Register<FireDragonController>("FireDragonController")
            .Base<BaseWeaponController>()
            .Field("cuverMove", &FireDragonController::cuverMove)
            .Field("speed", &FireDragonController::speed)
            .Field("maxMoveRandom", &FireDragonController::maxMoveRandom)
            .Field("flameParticle", &FireDragonController::flameParticlePath)
            .Field("trContainTails", &FireDragonController::trContainTailsPath);
        // The methods are registered by name as well, so a caller that holds just the string can
        // reach them; renaming a string breaks such a call without a compile error.
        r.Register<FireDragonAnimEvent>("FireDragonAnimEvent")
            .Field("soundWingFlap", &FireDragonAnimEvent::soundWingFlapPath)
            .Field("soundFlameThrower", &FireDragonAnimEvent::soundFlameThrowerPath)
            .Method("EndFlyAnim", &FireDragonAnimEvent::EndFlyAnim)
            .Method("PlayParticleEvent", &FireDragonAnimEvent::PlayParticleEvent)
            .Method("StopParticleEvent", &FireDragonAnimEvent::StopParticleEvent)
            .Method("PlaySoundWingflap", &FireDragonAnimEvent::PlaySoundWingflap)
            .Method("PlaySoundFlameThrower", &FireDragonAnimEvent::PlaySoundFlameThrower)
            .Method("StopSoundFlameThrower", &FireDragonAnimEvent::StopSoundFlameThrower);
        r.Register<FlameDragonParticleController>("FlameDragonParticleController")
            .Base<MyParticle>()
            .Field("damage", &FlameDragonParticleController::damage);
        // The starter captures nothing, so it can stay in the static table after any scene or
        // object is gone.
        UrbivexMgr::SetWeaponStarter(WeaponUrbivex::Dragon, [](engine::GameObject& obj, const engine::Vector3& hit) {
            // The component is looked up on the spawned object itself. If it is missing, the
            // object gets no start call, yet UseWeapon still records the launch and starts the
            // countdown.
            if (auto* dragon = obj.GetComponent<FireDragonController>()) dragon->Apear(hit);
        });
    }

    // The rhino and the tornado.
    r.Register<Urbivex::RhinoController>("RhinoController")
        .Base<Urbivex::BaseWeaponController>()
        .Field("maxAttack", &Urbivex::RhinoController::maxAttack)
        .Field("speedRun", &Urbivex::RhinoController::speedRun);
    // With no starter in the table, the tornado is not told the tap point. What it gets is its
    // spawn place, which already has the tap's x and z at height 0.
    r.Register<Urbivex::TornadoController>("TornadoController")
        .Base<Urbivex::BaseWeaponController>()
        .Field("curveMove", &Urbivex::TornadoController::curveMove)
        .Field("speed", &Urbivex::TornadoController::speed)
        .Field("timeActive", &Urbivex::TornadoController::timeActive);
    // The tornado starts itself when it is enabled.
    UrbivexMgr::SetWeaponStarter(WeaponUrbivex::Rhino, [](engine::GameObject& obj, const engine::Vector3& hit) {
        if (auto* rhino = obj.GetComponent<Urbivex::RhinoController>()) rhino->StartRun(hit);
    });

    // The helicopter, the bomber and their bullets.
    {
        using namespace Urbivex;
        // "pointSpawnBullet" is bound to pointSpawnBulletNames, so the registered value is the
        // names of the points and not the points themselves.
        r.Register<HelicopterController>("HelicopterController")
            .Base<BaseWeaponController>()
            .Field("bulletPrefab", &HelicopterController::bulletPrefab)
            .Field("pointSpawnBullet", &HelicopterController::pointSpawnBulletNames)
            .Field("fireRate", &HelicopterController::fireRate)
            .Field("speed", &HelicopterController::speed);
        // The fire point is not registered, because Awake finds it by name among the bomber's
        // descendants.
        r.Register<BomberController>("BomberController")
            .Base<BaseWeaponController>()
            .Field("speed", &BomberController::speed)
            .Field("bombPrefab", &BomberController::bombPrefab);
        UrbivexMgr::SetWeaponStarter(WeaponUrbivex::Helicopter, [](engine::GameObject& obj, const engine::Vector3& hit) {
            if (auto* heli = obj.GetComponent<HelicopterController>()) heli->StartFly(hit);
        });
        // StartFly stops earlier routines and tweens and resets the bomb count, so the same
        // starter serves a new bomber and one reused from the pool.
        UrbivexMgr::SetWeaponStarter(WeaponUrbivex::Bomber, [](engine::GameObject& obj, const engine::Vector3& hit) {
            if (auto* bomber = obj.GetComponent<BomberController>()) bomber->StartFly(hit);
        });
    }
}
