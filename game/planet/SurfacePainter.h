// The two brushes that mark a planet shell. Each hit paints twice: a wide, soft darkening
// (the scorched ground around a hole) and then the brush itself, which by default erases
// the shell's alpha so the carved voxel body shows through. The planet controller only
// changes `radius` and `hardness`; the rest is scene set-up:
//
//   { "type": "SurfaceDecalPainter", "blendMode": 2, "scorchScale": 1.5,
//     "scorchColor": [0.16, 0.09, 0.05], "shapeSeed": 3 }
//
// The planet controller points both painters at the current shell's textures (the shell
// and its rings or clouds) whenever the planet changes.
#pragma once

#include "engine/paint/DecalPainter.h"
#include "engine/paint/SpherePainter.h"

#include <memory>

// Settings of the scorch dab that goes under every paint.
struct SurfaceScorch {
    engine::Color scorchColor{0.16f, 0.09f, 0.05f, 1.0f};
    float scorchScale = 1.5f;    // scorch radius over the brush radius; 0 disables it
    float scorchOpacity = 0.9f;
    float scorchHardness = 1.6f;
};

class SurfaceSpherePainter : public engine::SpherePainter, public SurfaceScorch {
public:
    int64_t Paint(const engine::Vector3& position, const engine::Quaternion& rotation, bool preview = false,
                  int priority = 0, float pressure = 0, int seed = 0);
};

class SurfaceDecalPainter : public engine::DecalPainter, public SurfaceScorch {
public:
    // Builds the ragged crater outline from `shapeSeed` the first time it wakes without one.
    int shapeSeed = 1;
    void Awake() override;
    int64_t Paint(const engine::Vector3& position, const engine::Quaternion& rotation, bool preview = false,
                  int priority = 0, float pressure = 0, int seed = 0);

    // A round mask with a noisy rim and a few spatter lobes, 0..255.
    static std::shared_ptr<const engine::PaintMask> CraterMask(int seed, int size = 64);
};
