// Fades and switches a whole subtree of UI: alpha multiplies every graphic below, and with
// interactable or blocksRaycasts off the subtree ignores clicks or the pointer altogether.
#pragma once

#include "engine/anim/AnimatedProperties.h"
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component, public AnimatedProperties {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    bool SetAnimatedProperty(std::string_view name, const float* values, int count) override {
        if (name != "alpha" || count < 1) return false;
        alpha = values[0];
        return true;
    }
};

// Children of an element with a RectMask2D draw only inside its rect and are hit only there.
class RectMask2D : public Component {};

}  // namespace engine
