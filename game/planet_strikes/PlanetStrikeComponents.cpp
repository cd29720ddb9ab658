#include "game/planet_strikes/PlanetStrikeComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/fx/FxComponents.h"
#include "game/planet_strikes/AsteroidController.h"
#include "game/planet_strikes/AsteroidExplosionController.h"
#include "game/planet_strikes/BaseBullet.h"
#include "game/planet_strikes/BaseEffectController.h"
#include "game/planet_strikes/BaseWeaponController.h"
#include "game/planet_strikes/DebrisController.h"
#include "game/planet_strikes/LaserController.h"
#include "game/planet_strikes/LightningEmitter.h"
#include "game/planet_strikes/MissileFollow.h"
#include "game/planet_strikes/ShockwaveEffect.h"

void RegisterPlanetStrikeComponents() {
    using namespace Orbivex;
    engine::RegisterFxComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.RegisterAbstract<BaseWeaponController>("BaseWeaponController");
    r.RegisterAbstract<BaseEffectController>("BaseEffectController")
        .Field("isClearSurface", &BaseEffectController::isClearSurface);
    r.Register<BaseBullet>("BaseBullet")
        .Field("speed", &BaseBullet::speed)
        .Field("explosionEffect", &BaseBullet::explosionEffect)
        .Field("power", &BaseBullet::power)
        .Field("radiusHole", &BaseBullet::radiusHole)
        .Field("radiusSurface", &BaseBullet::radiusSurface);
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
    r.Register<LaserController>("LaserController")
        .Field("isLookTotarget", &LaserController::isLookTotarget)
        .Field("flicker", &LaserController::flicker);
    r.Register<MissileFollow>("MissileFollow")
        .Base<BaseWeaponController>()
        .Field("speed", &MissileFollow::speed)
        .Field("rotateSpeed", &MissileFollow::rotateSpeed);
    r.Register<ShockwaveEffect>("ShockwaveEffect")
        .Base<BaseEffectController>()
        .Field("maxRadiusClear", &ShockwaveEffect::maxRadiusClear)
        .Field("timeClear", &ShockwaveEffect::timeClear);
    r.Register<LightningEmitter>("LightningEmitter").Base<engine::LightningBoltEmitter>();
}
