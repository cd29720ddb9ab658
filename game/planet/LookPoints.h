// A run of up to 256 points (a stretch of a map's row, as three arrays) and the noise sums
// the planet looks are painted with, taken over the whole run at once so the noise goes
// eight points at a time. Each point's sum takes the same float operations in the same
// order however long the run, so a texel's colour depends on its place alone.
//
//   LookPoints n;                          // a row's directions
//   for (int x = 0; x < w; ++x) n.Add(TexelDirection(x, y, w, h));
//   float h[LookPoints::kMax];
//   LookPoints::Fbm(n.Scaled(1.7f), 6, 2.0f, h);     // h[i] = Fbm(n[i] * 1.7, 6 octaves, seed 2)
#pragma once

#include "engine/core/Math.h"

struct LookPoints {
    static constexpr int kMax = 256;
    int count = 0;
    float x[kMax], y[kMax], z[kMax];

    void Add(const engine::Vector3& p) { x[count] = p.x, y[count] = p.y, z[count] = p.z, ++count; }
    engine::Vector3 operator[](int i) const { return {x[i], y[i], z[i]}; }

    // Every point times `k`, as a vector times a scalar.
    LookPoints Scaled(float k) const;
    // Point i times `k`, plus `offset[i]` on every axis.
    LookPoints ScaledPlus(float k, const float* offset) const;

    // out[i]: the noise at point i with `seed` added to its z.
    static void Noise(const LookPoints& p, float seed, float* out);
    // Octaves at 2.03 times the frequency and half the weight, each with its own seed,
    // normalised by the weights: about -0.7 .. 0.7.
    static void Fbm(LookPoints p, int octaves, float seed, float* out);
    // Sharp valleys where the noise crosses zero: cracks, ridges and crater rims.
    static void Ridged(LookPoints p, int octaves, float seed, float* out);
};
