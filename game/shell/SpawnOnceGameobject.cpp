/*
 * Guards the spawning with one static flag, set before instantiating, so a SpawnOnceGameobject
 * inside a prefab creates nothing.
 */
#include "game/shell/SpawnOnceGameobject.h"

#include "engine/core/World.h"

void SpawnOnceGameobject::Start() {
    if (isSpawned) return;
    isSpawned = true;
    engine::World* w = world();
    if (!w) return;
    for (const engine::TemplateRef& p : prefabs)
        if (const engine::Template* t = p.Get()) w->Instantiate(*t);
}
