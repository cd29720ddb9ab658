// What fills a VoxelVolume when it is (re)generated. A generator answers the voxel value
// (0 solid .. 15 empty) at a point of the volume's local space; the volume asks it for every
// sample, from several threads at once, so Sample must not change the generator.
//
//   auto planet = std::make_shared<PlanetGenerator>();   // noisy sphere, radius 10
//   volume.SetGenerator(planet);
//   volume.Regenerate();
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

class VoxelGenerator {
public:
    virtual ~VoxelGenerator() = default;
    // `voxelSize` is the sample spacing, for generators that shape a one-voxel falloff.
    virtual float Sample(const Vector3& local, float voxelSize) const = 0;
    // Names the field this generator makes (equal fingerprints, equal fields), so a volume
    // regenerated from it can restore only what was damaged since instead of sampling and
    // meshing everything again. 0, the default, means "unknown": every generation samples.
    virtual uint64_t Fingerprint() const { return 0; }
};

// A rocky ball around the local origin: radius `radius` displaced by fractal Perlin noise
// of up to `noiseAmplitude` units.
class PlanetGenerator : public VoxelGenerator {
public:
    float radius = 10.0f;
    float noiseAmplitude = 0.35f;
    float noiseFrequency = 0.3f;  // per world unit
    int octaves = 4;
    int seed = 0;

    float Sample(const Vector3& local, float voxelSize) const override;
    uint64_t Fingerprint() const override;
};

}  // namespace engine
