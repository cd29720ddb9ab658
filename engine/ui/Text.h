// A label in DejaVu Sans: a UTF-8 string laid out inside the element's rect at a font size
// in canvas units, aligned like a TextAnchor (0 upper left ... 4 middle centre ... 8 lower
// right). Long lines wrap at spaces; bestFit shrinks the size until the text fits.
//
//   { "type": "Text", "text": "PLAY", "fontSize": 90, "alignment": 4, "color": "#FFFFFF" }
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 60;  // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool bestFit = false;
    bool shadow = false;  // a soft dark copy below, for labels over the 3D picture

    void Draw(const DrawArgs& args, std::vector<OverlayQuad>& out) const override;
};

}  // namespace engine
