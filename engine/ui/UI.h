// Questions game code asks about the pointer and the UI.
//
//   if (engine::UI::PointerMayActOnWorld(world.input)) FireWeapon();
//
// On a touch device the pointer may act on the world exactly when one finger is down and
// it is not over a control (no finger, two fingers and controls all say no); with a mouse,
// whenever the pointer is not over a control.
#pragma once

#include "engine/core/Input.h"

namespace engine {

struct UI {
    static bool PointerMayActOnWorld(const Input& input);
};

}  // namespace engine
