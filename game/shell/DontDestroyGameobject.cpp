/*
 * Marks the object as persistent when it awakes, if it has a world.
 */
#include "game/shell/DontDestroyGameobject.h"

#include "engine/core/World.h"

void DontDestroyGameobject::Awake() {
    if (engine::World* w = world()) w->DontDestroyOnLoad(gameObject());
}
