/*
 * Turns one hit on a planet's surface into two paint passes: a dab made by Scorch and multiplied
 * onto the targets, then the brush as MakeBrush set it up. Both painters return the change counts
 * of the two passes added together, and a preview paints nothing and returns 0. The decal painter
 * also needs a mask, which Awake builds from shapeSeed unless one is already set.
 */
#include "game/planet/SurfacePainter.h"

#include <algorithm>
#include <cmath>

#include <stb/stb_perlin.h>

using engine::PaintBlendMode;
using engine::PaintBrush;
using engine::PaintShape;

namespace {

// Works on a by-value copy, so the caller's brush stays as it was for the second pass. With
// scorchScale 1.5 a radius of 2 becomes 3.
PaintBrush Scorch(const SurfaceScorch& s, PaintBrush b) {
    b.radius *= s.scorchScale;
    b.hardness = s.scorchHardness;
    b.opacity = s.scorchOpacity;
    b.color = s.scorchColor;
    b.blendMode = PaintBlendMode::Multiply;
    b.mask = nullptr;  // the scorch is a soft halo, not the crater's outline
    return b;
}

}  // namespace

int64_t SurfaceSpherePainter::Paint(const engine::Vector3& position, const engine::Quaternion& rotation, bool preview,
                                    int, float, int) {
    if (preview) return 0;
    const PaintBrush brush = MakeBrush(PaintShape::Sphere, position, rotation);
    int64_t changed = scorchScale > 0 ? PaintTargets(Scorch(*this, brush)) : 0;
    return changed + PaintTargets(brush);
}

void SurfaceDecalPainter::Awake() {
    if (!shape) shape = CraterMask(shapeSeed);
}

int64_t SurfaceDecalPainter::Paint(const engine::Vector3& position, const engine::Quaternion& rotation, bool preview,
                                   int, float, int) {
    if (preview) return 0;
    PaintBrush brush = MakeBrush(PaintShape::Decal, position, rotation);
    brush.mask = shape;
    // The scorch is a sphere so it darkens the ground evenly whatever the decal's depth.
    PaintBrush scorch = Scorch(*this, brush);
    scorch.shape = PaintShape::Sphere;
    int64_t changed = scorchScale > 0 ? PaintTargets(scorch) : 0;
    return changed + PaintTargets(brush);
}

std::shared_ptr<const engine::PaintMask> SurfaceDecalPainter::CraterMask(int seed, int size) {
    auto mask = std::make_shared<engine::PaintMask>();
    // Clamped before the resize, so the divisions by size below never meet zero.
    size = std::clamp(size, 8, 512);
    mask->width = mask->height = size;
    mask->values.resize(static_cast<size_t>(size) * size);
    const float s = static_cast<float>(seed) * 3.17f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            // The rim noise is sampled on a circle, through the cosine and sine of this angle, so
            // the outline closes without a seam where atan2 jumps from pi to -pi.
            const float a = std::atan2(v, u);
            // A rim that wanders by about a fifth of the radius, plus finer chips.
            const float rim = 0.78f + 0.14f * stb_perlin_noise3(std::cos(a) * 1.8f, std::sin(a) * 1.8f, s, 0, 0, 0) +
                              0.06f * stb_perlin_noise3(std::cos(a) * 6.0f, std::sin(a) * 6.0f, s + 5, 0, 0, 0);
            // The edge fades over 0.08: with the rim at 0.78, r = 0.74 gives 0.5.
            float m = std::clamp((rim - r) / 0.08f, 0.0f, 1.0f);
            // Spatter: small blobs just outside the rim.
            const float blob = stb_perlin_noise3(u * 5.0f, v * 5.0f, s + 11, 0, 0, 0);
            // Spatter fades out towards r = 1: a blob of 0.5 at r = 0.9 gives 1 * 0.1 * 3 = 0.3.
            if (r > rim && r < 1.0f) m = std::max(m, std::clamp((blob - 0.25f) * 4.0f, 0.0f, 1.0f) * (1.0f - r) * 3.0f);
            mask->values[static_cast<size_t>(y) * size + x] = static_cast<uint8_t>(std::clamp(m, 0.0f, 1.0f) * 255.0f);
        }
    return mask;
}
