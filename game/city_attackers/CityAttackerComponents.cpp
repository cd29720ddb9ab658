#include "game/city_attackers/CityAttackerComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_attackers/RhinoController.h"
#include "game/city_attackers/TornadoController.h"

void RegisterCityAttackerComponents() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::Get();

    // The fire dragon and its flames.

    // The rhino and the tornado.
    r.Register<Urbivex::RhinoController>("RhinoController")
        .Base<Urbivex::BaseWeaponController>()
        .Field("maxAttack", &Urbivex::RhinoController::maxAttack)
        .Field("speedRun", &Urbivex::RhinoController::speedRun);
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
}
