/*
 * Lets an animation set the colour or alpha by name; a three-value colour keeps the current alpha.
 */
#include "engine/ui/Graphic.h"

namespace engine {

bool Graphic::SetAnimatedProperty(std::string_view name, const float* v, int count) {
    if (name == "alpha") {
        color.a = v[0];
        return true;
    }
    if (name == "color" && count >= 3) {
        color = Color(v[0], v[1], v[2], count > 3 ? v[3] : color.a);
        return true;
    }
    return false;
}

}  // namespace engine
