// A filled rectangle, optionally textured by a sprite (a texture and a sub-rectangle of it),
// with rounded corners, a soft drop shadow and a fill amount for progress bars and
// cool-down overlays:
//
//   { "type": "Image", "color": "#2B3A55", "cornerRadius": 40, "shadow": 24 }
//   { "type": "Image", "sprite": "texture:circle?size=128", "preserveAspect": true }
//   image->fillMethod = FillMethod::Radial360; image->fillAmount = 0.25f;
//
// Horizontal fill grows from the left (fillOrigin 0) or right (1); Vertical from the bottom
// (0) or top (1); Radial360 sweeps from 12 o'clock, clockwise unless fillClockwise is false.
#pragma once

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

class Image : public Graphic {
public:
    TextureRef sprite;
    Vector4 spriteRect{0, 0, 0, 0};  // x, y, width, height in texture pixels; zero size = whole
    bool preserveAspect = false;
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float cornerRadius = 0;  // canvas units
    float shadow = 0;        // canvas units of soft shadow below the image; 0 = none

    bool SetAnimatedProperty(std::string_view name, const float* values, int count) override;
    void Draw(const DrawArgs& args, std::vector<OverlayQuad>& out) const override;

private:
    // The quads of the last draw and everything they were made from: an image whose look
    // and rect stay the same is copied out instead of cut again (a radial fill's fan costs
    // trigonometry per corner).
    struct Look {
        UIRect pixels;
        Color color;  // tinted
        float pixelsPerUnit = 0;
        int layer = 0;
        const Texture* texture = nullptr;
        int textureWidth = 0, textureHeight = 0;
        Vector4 spriteRect{0, 0, 0, 0};
        bool preserveAspect = false;
        float fillAmount = 0;
        FillMethod fillMethod = FillMethod::Horizontal;
        int fillOrigin = 0;
        bool fillClockwise = true;
        float cornerRadius = 0, shadow = 0;
        bool operator==(const Look&) const = default;
    };
    void Cut(const DrawArgs& args, const Color& c, const std::shared_ptr<Texture>& tex, std::vector<OverlayQuad>& out) const;
    mutable Look drawnLook_;
    mutable std::vector<OverlayQuad> drawnQuads_;
    mutable bool drawnValid_ = false;
};

}  // namespace engine
