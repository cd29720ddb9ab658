#include "engine/voxel/VoxelGenerator.h"

#include <algorithm>
#include <bit>

#include <stb/stb_perlin.h>

namespace engine {

float PlanetGenerator::Sample(const Vector3& local, float voxelSize) const {
    const float r = glm::length(local);
    // Far from the shell the noise cannot matter: skip it, which keeps a regenerate cheap.
    const float band = std::abs(noiseAmplitude) + 2 * voxelSize;
    if (r < radius - band) return 0.0f;
    if (r > radius + band) return 15.0f;
    float n = 0, amp = 1, freq = noiseFrequency, norm = 0;
    const Vector3 offset(seed * 17.31f, seed * -7.77f, seed * 3.13f);
    for (int i = 0; i < std::max(1, octaves); ++i) {
        const Vector3 q = local * freq + offset;
        n += amp * stb_perlin_noise3(q.x, q.y, q.z, 0, 0, 0);
        norm += amp;
        amp *= 0.5f;
        freq *= 2.0f;
    }
    const float surface = radius + noiseAmplitude * n / norm;
    // Signed distance in voxels mapped so the iso level 7.5 sits on the surface.
    return std::clamp(7.5f + 7.5f * (r - surface) / voxelSize, 0.0f, 15.0f);
}

uint64_t PlanetGenerator::Fingerprint() const {
    // FNV-1a over the settings; the type tag keeps other generators' fingerprints apart.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    mix(0x504c4e54u);  // "PLNT"
    mix(std::bit_cast<uint32_t>(radius));
    mix(std::bit_cast<uint32_t>(noiseAmplitude));
    mix(std::bit_cast<uint32_t>(noiseFrequency));
    mix(static_cast<uint32_t>(octaves));
    mix(static_cast<uint32_t>(seed));
    return h == 0 ? 1 : h;
}

}  // namespace engine
