// One dab of paint as the painters hand it to a PaintableTexture: where (a world point and
// rotation), how big, how soft, and how it mixes with the texels it lands on.
//
// Strength at a texel falls from 1 at the centre to 0 at `radius`: 1 - d^hardness with d
// the distance over the radius, so hardness 1 is a linear cone, larger values keep the
// middle solid and sharpen the edge, smaller ones soften it. The mixing factor is
// strength x opacity (x colour alpha for AlphaBlend).
//   Sphere   every texel whose surface point lies within `radius` of the centre
//   Decal    texels inside the box +-radius along the rotation's x, y and z; x and y index
//            the optional mask (its value scales the strength), z is the projection depth
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class PaintBlendMode {
    AlphaBlend,  // towards the colour, opening alpha towards opaque
    Multiply,    // darkens by the colour (scorch marks); alpha kept
    EraseAlpha,  // lowers alpha, keeps colour: opens the shell onto the body below
    Replace,     // towards the colour in all four channels
};

enum class PaintShape { Sphere, Decal };

// A small greyscale image giving a decal its outline; row 0 is the bottom (v = 0).
struct PaintMask {
    int width = 0, height = 0;
    std::vector<uint8_t> values;
    // Bilinear at (u, v) in [0, 1]; 0 outside.
    float Sample(float u, float v) const;
};

struct PaintBrush {
    PaintShape shape = PaintShape::Sphere;
    Vector3 position{0.0f};
    Quaternion rotation{1, 0, 0, 0};
    float radius = 0.1f;
    float hardness = 1.0f;
    float opacity = 1.0f;
    Color color{0, 0, 0, 1};
    PaintBlendMode blendMode = PaintBlendMode::AlphaBlend;
    std::shared_ptr<const PaintMask> mask;  // decals only; none paints a round decal
};

}  // namespace engine
