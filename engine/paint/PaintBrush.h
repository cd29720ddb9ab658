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

#include <algorithm>
#include <array>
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
    // Bilinear at (u, v) in [0, 1]; 0 outside, and everywhere for a mask without values.
    float Sample(float u, float v) const { return usable() ? SampleUsable(u, v) : 0.0f; }
    bool usable() const { return width > 0 && height > 0 && values.size() >= static_cast<size_t>(width) * height; }
    // Sample for a mask known to be usable: a dab checks once, then samples every texel.
    float SampleUsable(float u, float v) const {
        if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return 0.0f;
        const float x = std::clamp(u * width - 0.5f, 0.0f, width - 1.0f);
        const float y = std::clamp(v * height - 0.5f, 0.0f, height - 1.0f);
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
        const float fx = x - x0, fy = y - y0;
        const uint8_t* const row0 = values.data() + static_cast<size_t>(y0) * width;
        const uint8_t* const row1 = values.data() + static_cast<size_t>(y1) * width;
        const float a00 = kUnit[row0[x0]], a10 = kUnit[row0[x1]], a01 = kUnit[row1[x0]], a11 = kUnit[row1[x1]];
        const float a = a00 + (a10 - a00) * fx;
        const float b = a01 + (a11 - a01) * fx;
        return a + (b - a) * fy;
    }

private:
    // v / 255 for every byte v, so sampling divides nothing.
    static constexpr std::array<float, 256> kUnit = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
        return t;
    }();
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
