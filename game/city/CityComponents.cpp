#include "game/city/CityComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityCameraFrame.h"
#include "game/city/GroupFractionController.h"
#include "game/city/TowerController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_strikes/BaseBulletController.h"
#include "game/city_strikes/BaseEffectControllerUVX.h"
#include "game/city_strikes/BaseWeaponController.h"
#include "game/city_strikes/FireEffectController.h"

void RegisterCityComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<UrbivexMgr>("UrbivexMgr");
    r.Register<CityCameraFrame>("CityCameraFrame")
        .Field("focus", &CityCameraFrame::focus)
        .Field("radius", &CityCameraFrame::radius)
        .Field("radiusVertical", &CityCameraFrame::radiusVertical)
        .Field("margin", &CityCameraFrame::margin);
    r.Register<TowerController>("TowerController")
        .Field("tower_name", &TowerController::tower_name)
        .Field("minFloor", &TowerController::minFloor)
        .Field("maxFloor", &TowerController::maxFloor)
        .Field("isGroundFloor", &TowerController::isGroundFloor);
    r.Register<GroupFractionController>("GroupFractionController")
        .Field("DamageBreakTower", &GroupFractionController::DamageBreakTower)
        .Field("isGround", &GroupFractionController::isGround)
        .Field("isTree", &GroupFractionController::isTree);
    r.Register<BaseCarController>("BaseCarController").Field("speed", &BaseCarController::speed);
    r.RegisterAbstract<Urbivex::BaseWeaponController>("Urbivex::BaseWeaponController");
    r.Register<Urbivex::BaseBulletController>("BaseBulletController")
        .Field("speed", &Urbivex::BaseBulletController::speed)
        .Field("explosionEffect", &Urbivex::BaseBulletController::explosionEffect)
        .Field("damage", &Urbivex::BaseBulletController::damage);
    r.Register<Urbivex::BaseEffectControllerUVX>("BaseEffectControllerUVX");
    r.Register<Urbivex::FireEffectController>("FireEffectController")
        .Field("minLifeTime", &Urbivex::FireEffectController::minLifeTime)
        .Field("maxLifeTime", &Urbivex::FireEffectController::maxLifeTime);
}
