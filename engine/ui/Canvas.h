// The root of a screen-space UI: everything below it is laid out on a surface 2500 canvas
// units high (as wide as the screen's aspect gives) and drawn over the 3D picture. Higher
// sortingOrder draws on top; at equal order, a canvas later in the hierarchy draws on top.
//
//   { "name": "CanvasGameplay", "components": [ {"type": "Canvas", "sortingOrder": 0},
//                                               {"type": "RectTransform"} ], "children": [...] }
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Component {
public:
    static constexpr float kReferenceHeight = 2500.0f;

    int sortingOrder = 0;

    // Screen pixels per canvas unit: screen height / 2500.
    static float ScaleFactor();
    // The canvas surface in canvas units (width follows the screen's aspect).
    static Vector2 ReferenceSize();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
