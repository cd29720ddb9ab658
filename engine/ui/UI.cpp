/*
 * Answers from the touch count and overUI, which UISystem sets in Phase::Input.
 */
#include "engine/ui/UI.h"

namespace engine {

bool UI::PointerMayActOnWorld(const Input& input) {
    if (input.isTouchDevice) return input.touchCount == 1 && !input.overUI;
    return !input.overUI;
}

}  // namespace engine
