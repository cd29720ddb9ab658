// Smooth gradient noise on the integer lattice (about -1 .. 1), one point or a whole row of
// points at once. It gives exactly the bits of stb_perlin_noise3 (same permutation and
// gradient tables, the same float operations in the same order), so anything drawn with
// that function before - the planet maps cached on players' disks - keeps its pixels.
// The row form evaluates eight points at a time where the processor has AVX2.
//
//   float n = engine::PerlinNoise3(p.x, p.y, p.z);
//   engine::PerlinNoise3(xs, ys, zs, out, count);          // out[i] = PerlinNoise3(xs[i], ys[i], zs[i])
//
// Wraps are powers of two (0: the lattice's own period of 256), as for stb_perlin_noise3.
#pragma once

#include <cstddef>

namespace engine {

float PerlinNoise3(float x, float y, float z, int xWrap = 0, int yWrap = 0, int zWrap = 0);

void PerlinNoise3(const float* x, const float* y, const float* z, float* out, size_t count, int xWrap = 0,
                  int yWrap = 0, int zWrap = 0);

// The two ways the row form can run, for the tests and benches that compare them; the row
// form above picks one for the processor.
void PerlinNoise3RowPlain(const float* x, const float* y, const float* z, float* out, size_t count, int xWrap,
                          int yWrap, int zWrap);
void PerlinNoise3RowAvx2(const float* x, const float* y, const float* z, float* out, size_t count, int xWrap,
                         int yWrap, int zWrap);

}  // namespace engine
