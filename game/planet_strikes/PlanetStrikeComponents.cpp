/*
 * Ties the strike classes to the names that templates use, then gives the planet input loop two
 * start calls. Each registration pairs a type name with the members a template may set, and a Base
 * link adds the fields of an already registered parent. That makes the order matter: the effects
 * module and the two abstract bases come first, and the types built on them follow. State that
 * belongs to a single run is left out and is set by the components themselves.
 */
#include "game/planet_strikes/PlanetStrikeComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/fx/FxComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_strikes/AsteroidController.h"
#include "game/planet_strikes/AsteroidExplosionController.h"
#include "game/planet_strikes/BaseBullet.h"
#include "game/planet_strikes/BaseEffectController.h"
#include "game/planet_strikes/BaseWeaponController.h"
#include "game/planet_strikes/BigRocketController.h"
#include "game/planet_strikes/BlackholeController.h"
#include "game/planet_strikes/DebrisController.h"
#include "game/planet_strikes/ElectricBomb.h"
#include "game/planet_strikes/ElectricExplosionEffect.h"
#include "game/planet_strikes/LaserController.h"
#include "game/planet_strikes/LightningEmitter.h"
#include "game/planet_strikes/MissileFollow.h"
#include "game/planet_strikes/Nuclear_bomb.h"
#include "game/planet_strikes/NukeBomb.h"
#include "game/planet_strikes/RocketController.h"
#include "game/planet_strikes/ShockWave.h"
#include "game/planet_strikes/ShockwaveEffect.h"

void RegisterPlanetStrikeComponents() {
    using namespace Orbivex;
    // Comes first because LightningEmitter below names the engine's emitter as its base and takes
    // its fields.
    engine::RegisterFxComponents();
    auto& r = engine::ComponentRegistry::Get();
    // Has no fields of its own here; it is registered so that the weapons below can name it as
    // their base.
    r.RegisterAbstract<BaseWeaponController>("BaseWeaponController");
    // Declared once on the base, so the effects below that name this base don't list
    // isClearSurface again.
    r.RegisterAbstract<BaseEffectController>("BaseEffectController")
        .Field("isClearSurface", &BaseEffectController::isClearSurface);
    // The strings are what templates must spell, so renaming one breaks the templates that use it,
    // even if the C++ member keeps its name.
    r.Register<BaseBullet>("BaseBullet")
        .Field("speed", &BaseBullet::speed)
        .Field("explosionEffect", &BaseBullet::explosionEffect)
        .Field("power", &BaseBullet::power)
        .Field("radiusHole", &BaseBullet::radiusHole)
        .Field("radiusSurface", &BaseBullet::radiusSurface);
    // The effect field is called explosionPrefab here and in RocketController, but explosionEffect
    // in BaseBullet and ElectricBomb and prefabExplosion in BigRocketController; a template must
    // use the spelling of its own type.
    r.Register<AsteroidController>("AsteroidController")
        .Base<BaseWeaponController>()
        .Field("power", &AsteroidController::power)
        .Field("radiusHole", &AsteroidController::radiusHole)
        .Field("radiusSurface", &AsteroidController::radiusSurface)
        .Field("explosionPrefab", &AsteroidController::explosionPrefab)
        .Field("speed", &AsteroidController::speed);
    r.Register<AsteroidExplosionController>("AsteroidExplosionController")
        .Base<BaseEffectController>()
        .Field("maxRadiusClear", &AsteroidExplosionController::maxRadiusClear)
        .Field("timeClear", &AsteroidExplosionController::timeClear);
    r.Register<DebrisController>("DebrisController")
        .Base<BaseWeaponController>()
        .Field("speedMove", &DebrisController::speedMove);
    // linesRender and endLaser are not template fields: FindParts fills them from the object's own
    // tree.
    r.Register<LaserController>("LaserController")
        .Field("isLookTotarget", &LaserController::isLookTotarget)
        .Field("flicker", &LaserController::flicker);
    // The target is not a template field, so code has to set it on the live object; until then the
    // body is left alone.
    r.Register<MissileFollow>("MissileFollow")
        .Base<BaseWeaponController>()
        .Field("speed", &MissileFollow::speed)
        .Field("rotateSpeed", &MissileFollow::rotateSpeed);
    r.Register<ShockwaveEffect>("ShockwaveEffect")
        .Base<BaseEffectController>()
        .Field("maxRadiusClear", &ShockwaveEffect::maxRadiusClear)
        .Field("timeClear", &ShockwaveEffect::timeClear);
    // Adds no fields of its own; the bolt settings all come through the base link.
    r.Register<LightningEmitter>("LightningEmitter").Base<engine::LightningBoltEmitter>();
    r.Register<BigRocketController>("BigRocketController")
        .Base<BaseWeaponController>()
        .Field("power", &BigRocketController::power)
        .Field("radiusHole", &BigRocketController::radiusHole)
        .Field("radiusSurface", &BigRocketController::radiusSurface)
        .Field("prefabExplosion", &BigRocketController::prefabExplosion);
    // Only the tuning is exposed. The start, waypoint and end of the curve are written by each
    // FlyToTarget call.
    r.Register<RocketController>("RocketController")
        .Base<BaseWeaponController>()
        .Field("speed", &RocketController::speed)
        .Field("explosionPrefab", &RocketController::explosionPrefab)
        .Field("power", &RocketController::power)
        .Field("radiusHole", &RocketController::radiusHole)
        .Field("radiusSurface", &RocketController::radiusSurface);
    r.Register<BlackholeController>("BlackholeController")
        .Base<BaseWeaponController>()
        .Field("startScale", &BlackholeController::startScale)
        .Field("endScale", &BlackholeController::endScale)
        .Field("timeAttack", &BlackholeController::timeAttack)
        .Field("timeAppear", &BlackholeController::timeAppear);
    // The delay before detonation is a compile-time constant, so a template can choose the effect
    // but not the time.
    r.Register<ElectricBomb>("ElectricBomb")
        .Base<BaseWeaponController>()
        .Field("explosionEffect", &ElectricBomb::explosionEffect);
    // These two values set the particles as well as the carved ball, so a template that changes
    // them keeps both in step. The arc interval is a constant and can't be set here.
    r.Register<ElectricExplosionEffect>("ElectricExplosionEffect")
        .Base<BaseEffectController>()
        .Field("radiusExplosion", &ElectricExplosionEffect::radiusExplosion)
        .Field("timeExplosion", &ElectricExplosionEffect::timeExplosion);
    // Parts such as ShockWave and BlastLight are found by name in Awake, so a template supplies
    // them as children, not as fields.
    r.Register<Nuclear_bomb>("Nuclear_bomb")
        .Field("NukeDuration", &Nuclear_bomb::NukeDuration)
        .Field("SizeCurve", &Nuclear_bomb::SizeCurve)
        .Field("SizeCurve_multiply", &Nuclear_bomb::SizeCurve_multiply)
        .Field("LightRadius", &Nuclear_bomb::LightRadius)
        .Field("LightRadius_curve", &Nuclear_bomb::LightRadius_curve)
        .Field("LightPower", &Nuclear_bomb::LightPower)
        .Field("LightPower_curve", &Nuclear_bomb::LightPower_curve)
        .Field("sizeSpeed", &Nuclear_bomb::sizeSpeed)
        .Field("Emmis_mush", &Nuclear_bomb::Emmis_mush)
        .Field("Emmis_steam", &Nuclear_bomb::Emmis_steam)
        .Field("Mat_SizeCurve", &Nuclear_bomb::Mat_SizeCurve)
        .Field("_mat_SizeCurve_multiply", &Nuclear_bomb::_mat_SizeCurve_multiply);
    r.Register<NukeBomb>("NukeBomb").Field("Prefab", &NukeBomb::Prefab);
    // A different type from ShockwaveEffect above, with a name that is easy to confuse; it exposes
    // no fields.
    r.Register<ShockWave>("ShockWave");

    // The start calls of the weapons the input loop spawns but cannot aim itself.
    PlanetMgr::SetWeaponStarter(PrefabName::SmallRocket, [](engine::GameObject& obj, const PlanetMgr::WeaponLaunch& l) {
        // The rocket needs two values: the aim point and the offset that bends its path. An object
        // without a RocketController is left as it was spawned.
        if (auto* rocket = obj.GetComponent<RocketController>()) rocket->FlyToTarget(l.target, l.curveOffset);
    });
    PlanetMgr::SetWeaponStarter(PrefabName::ElectricBomb, [](engine::GameObject& obj, const PlanetMgr::WeaponLaunch& l) {
        // The bomb is thrown at the launch's hit point, where the rocket takes its target.
        if (auto* bomb = obj.GetComponent<ElectricBomb>()) bomb->FlyToTarget(l.hit);
    });
}
