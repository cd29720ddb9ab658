#include "game/city_attackers/CityAttackerComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_attackers/BomberController.h"
#include "game/city_attackers/HelicopterController.h"

void RegisterCityAttackerComponents() {
    [[maybe_unused]] auto& r = engine::ComponentRegistry::Get();

    // The fire dragon and its flames.

    // The rhino and the tornado.

    // The helicopter, the bomber and their bullets.
    {
        using namespace Urbivex;
        r.Register<HelicopterController>("HelicopterController")
            .Base<BaseWeaponController>()
            .Field("bulletPrefab", &HelicopterController::bulletPrefab)
            .Field("pointSpawnBullet", &HelicopterController::pointSpawnBulletNames)
            .Field("fireRate", &HelicopterController::fireRate)
            .Field("speed", &HelicopterController::speed);
        r.Register<BomberController>("BomberController")
            .Base<BaseWeaponController>()
            .Field("speed", &BomberController::speed)
            .Field("bombPrefab", &BomberController::bombPrefab);
        UrbivexMgr::SetWeaponStarter(WeaponUrbivex::Helicopter, [](engine::GameObject& obj, const engine::Vector3& hit) {
            if (auto* heli = obj.GetComponent<HelicopterController>()) heli->StartFly(hit);
        });
        UrbivexMgr::SetWeaponStarter(WeaponUrbivex::Bomber, [](engine::GameObject& obj, const engine::Vector3& hit) {
            if (auto* bomber = obj.GetComponent<BomberController>()) bomber->StartFly(hit);
        });
    }
}
