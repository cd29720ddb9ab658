/*
 * Scales runs of points and sums Perlin noise over them, one call per octave for the whole run.
 * Fbm and Ridged both go through Noise, then rescale their own copy of the points before the next
 * octave.
 */
#include "game/planet/LookPoints.h"

#include <cmath>

#include "engine/core/PerlinNoise.h"

LookPoints LookPoints::Scaled(float k) const {
    LookPoints p;
    p.count = count;
    for (int i = 0; i < count; ++i) p.x[i] = x[i] * k, p.y[i] = y[i] * k, p.z[i] = z[i] * k;
    return p;
}

LookPoints LookPoints::ScaledPlus(float k, const float* offset) const {
    LookPoints p;
    p.count = count;
    for (int i = 0; i < count; ++i) {
        const float o = offset[i];
        p.x[i] = x[i] * k + o, p.y[i] = y[i] * k + o, p.z[i] = z[i] * k + o;
    }
    return p;
}

void LookPoints::Noise(const LookPoints& p, float seed, float* out) {
    float z[kMax];
    // The seed goes into a copy of z because p is const and may be sampled again with another
    // seed.
    for (int i = 0; i < p.count; ++i) z[i] = p.z[i] + seed;
    engine::PerlinNoise3(p.x, p.y, z, out, static_cast<size_t>(p.count));
}

namespace {
void Times(LookPoints& p, float k) {
    for (int i = 0; i < p.count; ++i) p.x[i] *= k, p.y[i] *= k, p.z[i] *= k;
}
}  // namespace

void LookPoints::Fbm(LookPoints p, int octaves, float seed, float* out) {
    float noise[kMax];
    float amp = 0.5f, norm = 0;
    for (int i = 0; i < p.count; ++i) out[i] = 0;
    for (int o = 0; o < octaves; ++o) {
        Noise(p, seed + o * 7.31f, noise);
        for (int i = 0; i < p.count; ++i) out[i] += amp * noise[i];
        norm += amp;
        Times(p, 2.03f);
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the range steady: two octaves weigh 0.5 + 0.25 = 0.75.
    // At least one octave is needed, or norm is zero.
    for (int i = 0; i < p.count; ++i) out[i] /= norm;
}

void LookPoints::Ridged(LookPoints p, int octaves, float seed, float* out) {
    float noise[kMax];
    float amp = 0.5f;
    for (int i = 0; i < p.count; ++i) out[i] = 0;
    for (int o = 0; o < octaves; ++o) {
        Noise(p, seed + o * 3.9f, noise);
        // Noise of 0 adds the full weight and noise of 1 or -1 adds none. The sum is not
        // normalised, so three octaves can reach 0.875.
        for (int i = 0; i < p.count; ++i) out[i] += amp * (1.0f - std::abs(noise[i]));
        Times(p, 2.1f);
        amp *= 0.5f;
    }
}
