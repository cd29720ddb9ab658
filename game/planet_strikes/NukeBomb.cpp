/*
 * Checks the pointer every frame; a press while Prefab yields no template makes nothing.
 */
#include "game/planet_strikes/NukeBomb.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Orbivex {

void NukeBomb::Update() {
    if (!world()->input.pointerDown) return;
    if (const engine::Template* t = Prefab.Get())
        world()->Instantiate(*t, transform()->position(), transform()->rotation());
}

}  // namespace Orbivex
