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

private:
    // The glyph quads of the last draw and everything they were laid out from: a label
    // whose text, look and rect stay the same is copied out instead of laid out again.
    struct Look {
        float fontSize = 0;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = false, bestFit = false, shadow = false;
        UIRect pixels;
        Color color;
        float pixelsPerUnit = 0;
        int layer = 0;
        bool operator==(const Look&) const = default;
    };
    struct Laid {
        std::string text;
        Look look;
        std::vector<OverlayQuad> quads;
        bool valid = false;
    };
    void LayOut(const DrawArgs& args, const Color& c, std::vector<OverlayQuad>& out) const;
    mutable Laid laid_;
};

}  // namespace engine
