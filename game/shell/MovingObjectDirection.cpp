/*
 * Scales each step by the frame's time, so a speed of 2 over a 0.5 s frame moves 1 unit.
 */
#include "game/shell/MovingObjectDirection.h"

#include "engine/core/World.h"

void MovingObjectDirection::Update() {
    engine::Transform* t = transform();
    t->SetPosition(t->position() + t->up() * (speed * world()->time.deltaTime));
}
