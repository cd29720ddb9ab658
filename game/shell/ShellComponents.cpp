#include "game/shell/ShellComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/shell/AutoDeSpawn.h"
#include "game/shell/AutoDisable.h"
#include "game/shell/DontDestroyGameobject.h"
#include "game/shell/GameMgr.h"
#include "game/shell/MovingObjectDirection.h"
#include "game/shell/PoolMember.h"
#include "game/shell/SpawnOnceGameobject.h"

void RegisterShellComponents() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<GameMgr>("GameMgr");
    r.Register<PoolMember>("PoolMember");
    r.Register<AutoDeSpawn>("AutoDeSpawn")
        .Field("timeDelay", &AutoDeSpawn::timeDelay)
        .Field("ignoreTimescale", &AutoDeSpawn::ignoreTimescale)
        .Field("probalityNoDespawn", &AutoDeSpawn::probalityNoDespawn);
    r.Register<AutoDisable>("AutoDisable")
        .Field("timeDelay", &AutoDisable::timeDelay)
        .Field("ignoreTimescale", &AutoDisable::ignoreTimescale);
    r.Register<SpawnOnceGameobject>("SpawnOnceGameobject").Field("prefabs", &SpawnOnceGameobject::prefabs);
    r.Register<DontDestroyGameobject>("DontDestroyGameobject");
    r.Register<MovingObjectDirection>("MovingObjectDirection").Field("speed", &MovingObjectDirection::speed);
}
