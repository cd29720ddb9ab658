/*
 * Ties the type, field and method names that content uses to C++ classes and member pointers.
 * Register starts an entry for one component type, and the chained Field and Method calls add to
 * that entry.
 */
#include "game/shell/ShellComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/shell/AnimationTriggerBaseEvent.h"
#include "game/shell/AutoDeSpawn.h"
#include "game/shell/AutoDisable.h"
#include "game/shell/DontDestroyGameobject.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LoadingMgr.h"
#include "game/shell/MovingObjectDirection.h"
#include "game/shell/PoolMember.h"
#include "game/shell/SpawnOnceGameobject.h"
#include "game/shell/AutoClearTrail.h"
#include "game/shell/EngineDemoButton.h"
#include "game/shell/MyParticle.h"
#include "game/shell/MySpawnParticle.h"

// The strings are the contract with content and the member pointers are the contract with the
// code. A C++ member can be renamed freely while its string stays, but changing a string cuts off
// the templates that still use the old one.
void RegisterShellComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<GameMgr>("GameMgr");
    r.Register<PoolMember>("PoolMember");
    // Spellings such as "probalityNoDespawn" here and "minEmision" below are the keys as
    // registered, so templates have to spell them the same way.
    r.Register<AutoDeSpawn>("AutoDeSpawn")
        .Field("timeDelay", &AutoDeSpawn::timeDelay)
        .Field("ignoreTimescale", &AutoDeSpawn::ignoreTimescale)
        .Field("probalityNoDespawn", &AutoDeSpawn::probalityNoDespawn);
    r.Register<AutoDisable>("AutoDisable")
        .Field("timeDelay", &AutoDisable::timeDelay)
        .Field("ignoreTimescale", &AutoDisable::ignoreTimescale);
    // Only prefabs is exposed. The static isSpawned flag belongs to the whole run, not to one
    // instance, so it has no template field.
    r.Register<SpawnOnceGameobject>("SpawnOnceGameobject").Field("prefabs", &SpawnOnceGameobject::prefabs);
    r.Register<DontDestroyGameobject>("DontDestroyGameobject");
    r.Register<LoadingMgr>("LoadingMgr")
        .Field("timeFakeLoading", &LoadingMgr::timeFakeLoading)
        .Field("percentFakeLoading", &LoadingMgr::percentFakeLoading);
    // These are actions rather than data, so they are registered with Method, which lets them be
    // found by name.
    r.Register<AnimationTriggerBaseEvent>("AnimationTriggerBaseEvent")
        .Method("DisableSelf", &AnimationTriggerBaseEvent::DisableSelf)
        .Method("DespawnSelf", &AnimationTriggerBaseEvent::DespawnSelf)
        .Method("DestroySelf", &AnimationTriggerBaseEvent::DestroySelf)
        .Method("ShowInterAds", &AnimationTriggerBaseEvent::ShowInterAds);
    r.Register<MovingObjectDirection>("MovingObjectDirection").Field("speed", &MovingObjectDirection::speed);
    r.Register<AutoClearTrail>("AutoClearTrail");
    r.Register<MyParticle>("MyParticle")
        .Field("minSpeed", &MyParticle::minSpeed)
        .Field("maxSpeed", &MyParticle::maxSpeed)
        .Field("curveMove", &MyParticle::curveMove);
    r.Register<MySpawnParticle>("MySpawnParticle")
        .Field("particlePrefab", &MySpawnParticle::particlePrefab)
        .Field("minEmision", &MySpawnParticle::minEmision)
        .Field("maxEmision", &MySpawnParticle::maxEmision)
        .Field("isLoop", &MySpawnParticle::isLoop);
    r.Register<EngineDemoButton>("EngineDemoButton")
        .Field("label", &EngineDemoButton::label)
        .Field("powerBar", &EngineDemoButton::powerBar)
        .Field("lightning", &EngineDemoButton::lightning);
}
