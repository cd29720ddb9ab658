/*
 * Ties the strings used in scene and template data to the C++ component classes and to the members
 * that data may set. RegisterCityComponents covers the city's own parts and the strike bases, then
 * calls RegisterCityPlayComponents for the screens and the launched strikes, so one call registers
 * both groups. Both work on the same shared registry and keep no state of their own.
 */
#include "game/city/CityComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityCameraFrame.h"
#include "game/city/GroupFractionController.h"
#include "game/city/TowerController.h"
#include "game/city/UIChooseCity.h"
#include "game/city/UIGameplayUrbivex.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_strikes/AsteroidUVXController.h"
#include "game/city_strikes/BaseBulletController.h"
#include "game/city_strikes/BlackHoleControllerUVX.h"
#include "game/city_strikes/BombController.h"
#include "game/city_strikes/NuclearBombController.h"
#include "game/city_strikes/RocketController.h"
#include "game/city_strikes/BaseEffectControllerUVX.h"
#include "game/city_strikes/BaseWeaponController.h"
#include "game/city_strikes/FireEffectController.h"

void RegisterCityComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<UrbivexMgr>("UrbivexMgr");
    // Each Field pairs a data name with a member pointer. The compiler checks the pointer but not
    // the string, so renaming a string here means changing the data that uses it as well.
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
    // Only speed is offered to data, with 6 as its default in the class. The car's other public
    // members are run-time state that Awake and the drive fill in.
    r.Register<BaseCarController>("BaseCarController").Field("speed", &BaseCarController::speed);
    // This string keeps the namespace, while BaseBulletController below is registered without it.
    // Data has to follow the string, not the C++ name.
    r.RegisterAbstract<Urbivex::BaseWeaponController>("Urbivex::BaseWeaponController");
    r.Register<Urbivex::BaseBulletController>("BaseBulletController")
        .Field("speed", &Urbivex::BaseBulletController::speed)
        .Field("explosionEffect", &Urbivex::BaseBulletController::explosionEffect)
        .Field("damage", &Urbivex::BaseBulletController::damage);
    // No fields are registered, so data can name this component but has no member of it to set.
    r.Register<Urbivex::BaseEffectControllerUVX>("BaseEffectControllerUVX");
    r.Register<Urbivex::FireEffectController>("FireEffectController")
        .Field("minLifeTime", &Urbivex::FireEffectController::minLifeTime)
        .Field("maxLifeTime", &Urbivex::FireEffectController::maxLifeTime);
    // Keeps callers from having to know about the second group.
    RegisterCityPlayComponents();
}

// The city's screens and the strikes the player launches.
void RegisterCityPlayComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<UIChooseCity>("UIChooseCity")
        .Field("pos_city_center", &UIChooseCity::pos_city_center)
        .Field("pos_city_left", &UIChooseCity::pos_city_left)
        .Field("pos_city_right", &UIChooseCity::pos_city_right)
        .Field("scalePlanetLeftRight", &UIChooseCity::scalePlanetLeftRight)
        .Field("scalePlanetCenter", &UIChooseCity::scalePlanetCenter);
    r.Register<UIGameplayUrbivex>("UIGameplayUrbivex")
        .Field("spacing_item_weapon", &UIGameplayUrbivex::spacing_item_weapon)
        .Field("spacing_item_city", &UIGameplayUrbivex::spacing_item_city)
        .Field("colorActive", &UIGameplayUrbivex::colorActive)
        .Field("colorDefault", &UIGameplayUrbivex::colorDefault);
    using namespace Urbivex;
    // The using directive above shortens only the C++ names from here on; the registered strings
    // are unaffected by it.
    r.Register<AsteroidUVXController>("AsteroidUVXController")
        .Field("damage", &AsteroidUVXController::damage)
        .Field("radius", &AsteroidUVXController::radius)
        .Field("speed", &AsteroidUVXController::speed)
        .Field("prefab_explosion", &AsteroidUVXController::prefab_explosion);
    // Here the string does carry the namespace, unlike those of the other strikes in this
    // function.
    r.Register<RocketController>("Urbivex::RocketController")
        .Field("damage", &RocketController::damage)
        .Field("radius", &RocketController::radius)
        .Field("speed", &RocketController::speed)
        .Field("prefab_explosion", &RocketController::prefab_explosion);
    // Unlike the asteroid and the rocket, this strike has no speed field registered.
    r.Register<BombController>("BombController")
        .Field("damage", &BombController::damage)
        .Field("radius", &BombController::radius)
        .Field("prefab_explosion", &BombController::prefab_explosion);
    // A pointer to an inherited member has the type of the class that declares it, here
    // BombController or one of its bases. The casts restate it as a member of
    // NuclearBombController, the type being registered.
    r.Register<NuclearBombController>("NuclearBombController")
        .Field("damage", static_cast<float NuclearBombController::*>(&BombController::damage))
        .Field("radius", static_cast<float NuclearBombController::*>(&BombController::radius))
        .Field("prefab_explosion", static_cast<engine::TemplateRef NuclearBombController::*>(&BombController::prefab_explosion));
    // Neither damage nor an explosion prefab is registered for this one.
    r.Register<BlackHoleControllerUVX>("BlackHoleControllerUVX")
        .Field("radius", &BlackHoleControllerUVX::radius)
        .Field("durationScale", &BlackHoleControllerUVX::durationScale)
        .Field("timeActive", &BlackHoleControllerUVX::timeActive);
}
