// Base of what a UI element draws (Image, Text): a colour, and whether the pointer can hit
// it. A raycast target that `blocksPointer` keeps taps from reaching the world even when it
// is no control, which is what a popup's backdrop wants.
#pragma once

#include <vector>

#include "engine/anim/AnimatedProperties.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Overlay2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Graphic : public Component, public AnimatedProperties {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    bool blocksPointer = false;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    bool SetAnimatedProperty(std::string_view name, const float* values, int count) override;

    // Appends this graphic's quads for a rect in pixels; `tint` multiplies the colour (button
    // states, canvas group alpha); `pixelsPerUnit` converts canvas units to pixels.
    struct DrawArgs {
        UIRect pixels;
        Color tint{1, 1, 1, 1};
        float pixelsPerUnit = 1;
        int layer = 0;
    };
    virtual void Draw(const DrawArgs& args, std::vector<OverlayQuad>& out) const = 0;
};

}  // namespace engine
