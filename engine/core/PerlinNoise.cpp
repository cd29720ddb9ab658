#include "engine/core/PerlinNoise.h"

#include <immintrin.h>

#include <cstdint>

#include "engine/core/CpuFeatures.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

// Every float operation here must stay as written and in this order, and none may be fused
// into a multiply-add: the results are compared bit for bit with the maps drawn before.
// (The project builds for plain x86-64, and the AVX2 kernel asks for "avx2" alone, which
// has no fused multiply-add, so the compiler cannot contract a product and a sum.)

namespace engine {
namespace {

// The lattice is stb_perlin's own (its permutation and each corner's gradient index, both
// 512 long: the second half repeats the first, so a sum of two entries needs no mask). This
// file is where the engine compiles that library, so there is one copy of its tables.
const unsigned char* const kPerm8 = stb__perlin_randtab;
const unsigned char* const kGrad8 = stb__perlin_randtab_grad_idx;

// The same as 32-bit entries, for the AVX2 gathers.
struct WideTables {
    alignas(64) int32_t perm[512];
    alignas(64) int32_t grad[512];
    WideTables() {
        for (int i = 0; i < 512; ++i) perm[i] = kPerm8[i], grad[i] = kGrad8[i];
    }
};
const WideTables kWide;

// The twelve gradients, by component.
alignas(32) constexpr float kGradX[16] = {1, -1, 1, -1, 1, -1, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
alignas(32) constexpr float kGradY[16] = {1, 1, -1, -1, 0, 0, 0, 0, 1, -1, 1, -1, 0, 0, 0, 0};
alignas(32) constexpr float kGradZ[16] = {0, 0, 0, 0, 1, 1, -1, -1, 1, 1, -1, -1, 0, 0, 0, 0};

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

inline int FastFloor(float a) {
    const int ai = static_cast<int>(a);
    return (a < ai) ? ai - 1 : ai;
}

inline float Ease(float a) { return ((a * 6 - 15) * a + 10) * a * a * a; }

inline float Grad(int index, float x, float y, float z) { return kGradX[index] * x + kGradY[index] * y + kGradZ[index] * z; }

inline unsigned Mask(int wrap) { return static_cast<unsigned>(wrap - 1) & 255u; }

// A lattice cell and the gradient index of each of its eight corners (z fastest, then y, x).
struct Cell {
    int px, py, pz;
    uint8_t corner[8];
};

inline void LookUp(Cell& c, unsigned xMask, unsigned yMask, unsigned zMask) {
    const int x0 = static_cast<int>(c.px & xMask), x1 = static_cast<int>((c.px + 1) & xMask);
    const int y0 = static_cast<int>(c.py & yMask), y1 = static_cast<int>((c.py + 1) & yMask);
    const int z0 = static_cast<int>(c.pz & zMask), z1 = static_cast<int>((c.pz + 1) & zMask);
    const int r0 = kPerm8[x0], r1 = kPerm8[x1];
    const int r00 = kPerm8[r0 + y0], r01 = kPerm8[r0 + y1], r10 = kPerm8[r1 + y0], r11 = kPerm8[r1 + y1];
    const int rows[4] = {r00, r01, r10, r11};
    for (int k = 0; k < 4; ++k) c.corner[2 * k] = kGrad8[rows[k] + z0], c.corner[2 * k + 1] = kGrad8[rows[k] + z1];
}

// The noise at (x, y, z) in `c`, the cell FastFloor gives for it.
inline float Blend(const Cell& c, float x, float y, float z) {
    x -= c.px;
    const float u = Ease(x);
    y -= c.py;
    const float v = Ease(y);
    z -= c.pz;
    const float w = Ease(z);
    const float n000 = Grad(c.corner[0], x, y, z);
    const float n001 = Grad(c.corner[1], x, y, z - 1);
    const float n010 = Grad(c.corner[2], x, y - 1, z);
    const float n011 = Grad(c.corner[3], x, y - 1, z - 1);
    const float n100 = Grad(c.corner[4], x - 1, y, z);
    const float n101 = Grad(c.corner[5], x - 1, y, z - 1);
    const float n110 = Grad(c.corner[6], x - 1, y - 1, z);
    const float n111 = Grad(c.corner[7], x - 1, y - 1, z - 1);
    const float n00 = Lerp(n000, n001, w), n01 = Lerp(n010, n011, w);
    const float n10 = Lerp(n100, n101, w), n11 = Lerp(n110, n111, w);
    const float n0 = Lerp(n00, n01, v), n1 = Lerp(n10, n11, v);
    return Lerp(n0, n1, u);
}

// Eight lanes of the same steps as LookUp and Blend above.
[[gnu::target("avx2")]] inline __m256 LerpAvx2(__m256 a, __m256 b, __m256 t) {
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), t));
}

[[gnu::target("avx2")]] inline __m256 EaseAvx2(__m256 a) {
    __m256 e = _mm256_sub_ps(_mm256_mul_ps(a, _mm256_set1_ps(6)), _mm256_set1_ps(15));
    e = _mm256_add_ps(_mm256_mul_ps(e, a), _mm256_set1_ps(10));
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(e, a), a), a);
}

// One gradient component of twelve by index: lanes 0-7 from the low half, 8-11 from the high.
[[gnu::target("avx2")]] inline __m256 PickAvx2(const float* table, __m256i index, __m256 high) {
    const __m256 lo = _mm256_permutevar8x32_ps(_mm256_load_ps(table), index);
    const __m256 hi = _mm256_permutevar8x32_ps(_mm256_load_ps(table + 8), index);
    return _mm256_blendv_ps(lo, hi, high);
}

[[gnu::target("avx2")]] inline __m256 GradAvx2(__m256i corner, __m256 x, __m256 y, __m256 z) {
    const __m256i index = _mm256_i32gather_epi32(kWide.grad, corner, 4);
    const __m256 high = _mm256_castsi256_ps(_mm256_cmpgt_epi32(index, _mm256_set1_epi32(7)));
    const __m256 gx = PickAvx2(kGradX, index, high), gy = PickAvx2(kGradY, index, high), gz = PickAvx2(kGradZ, index, high);
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(gx, x), _mm256_mul_ps(gy, y)), _mm256_mul_ps(gz, z));
}

// The same for one gradient in every lane.
[[gnu::target("avx2")]] inline __m256 GradOneAvx2(int index, __m256 x, __m256 y, __m256 z) {
    const __m256 gx = _mm256_set1_ps(kGradX[index]), gy = _mm256_set1_ps(kGradY[index]), gz = _mm256_set1_ps(kGradZ[index]);
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(gx, x), _mm256_mul_ps(gy, y)), _mm256_mul_ps(gz, z));
}

[[gnu::target("avx2")]] inline __m256i FloorAvx2(__m256 a) {
    const __m256i ai = _mm256_cvttps_epi32(a);
    const __m256 below = _mm256_cmp_ps(a, _mm256_cvtepi32_ps(ai), _CMP_LT_OQ);
    return _mm256_add_epi32(ai, _mm256_castps_si256(below));  // all ones is -1
}

[[gnu::target("avx2")]] inline __m256 NoiseAvx2(__m256 x, __m256 y, __m256 z, __m256i xMask, __m256i yMask, __m256i zMask) {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i px = FloorAvx2(x), py = FloorAvx2(y), pz = FloorAvx2(z);
    const __m256i x0 = _mm256_and_si256(px, xMask), x1 = _mm256_and_si256(_mm256_add_epi32(px, one), xMask);
    const __m256i y0 = _mm256_and_si256(py, yMask), y1 = _mm256_and_si256(_mm256_add_epi32(py, one), yMask);
    const __m256i z0 = _mm256_and_si256(pz, zMask), z1 = _mm256_and_si256(_mm256_add_epi32(pz, one), zMask);
    x = _mm256_sub_ps(x, _mm256_cvtepi32_ps(px));
    y = _mm256_sub_ps(y, _mm256_cvtepi32_ps(py));
    z = _mm256_sub_ps(z, _mm256_cvtepi32_ps(pz));
    const __m256 u = EaseAvx2(x), v = EaseAvx2(y), w = EaseAvx2(z);
    const __m256 k1 = _mm256_set1_ps(1);
    const __m256 xm = _mm256_sub_ps(x, k1), ym = _mm256_sub_ps(y, k1), zm = _mm256_sub_ps(z, k1);
    __m256 n000, n001, n010, n011, n100, n101, n110, n111;
    // Neighbouring points mostly share their lattice cell: then its corners' gradients are
    // looked up once, for all eight lanes, instead of gathered lane by lane.
    const __m256i sameX = _mm256_cmpeq_epi32(px, _mm256_permutevar8x32_epi32(px, _mm256_setzero_si256()));
    const __m256i sameY = _mm256_cmpeq_epi32(py, _mm256_permutevar8x32_epi32(py, _mm256_setzero_si256()));
    const __m256i sameZ = _mm256_cmpeq_epi32(pz, _mm256_permutevar8x32_epi32(pz, _mm256_setzero_si256()));
    if (_mm256_movemask_epi8(_mm256_and_si256(_mm256_and_si256(sameX, sameY), sameZ)) == -1) {
        Cell c{_mm256_cvtsi256_si32(px), _mm256_cvtsi256_si32(py), _mm256_cvtsi256_si32(pz), {}};
        LookUp(c, static_cast<unsigned>(_mm256_cvtsi256_si32(xMask)), static_cast<unsigned>(_mm256_cvtsi256_si32(yMask)),
               static_cast<unsigned>(_mm256_cvtsi256_si32(zMask)));
        n000 = GradOneAvx2(c.corner[0], x, y, z);
        n001 = GradOneAvx2(c.corner[1], x, y, zm);
        n010 = GradOneAvx2(c.corner[2], x, ym, z);
        n011 = GradOneAvx2(c.corner[3], x, ym, zm);
        n100 = GradOneAvx2(c.corner[4], xm, y, z);
        n101 = GradOneAvx2(c.corner[5], xm, y, zm);
        n110 = GradOneAvx2(c.corner[6], xm, ym, z);
        n111 = GradOneAvx2(c.corner[7], xm, ym, zm);
    } else {
        const int* perm = kWide.perm;
        const __m256i r0 = _mm256_i32gather_epi32(perm, x0, 4), r1 = _mm256_i32gather_epi32(perm, x1, 4);
        const __m256i r00 = _mm256_i32gather_epi32(perm, _mm256_add_epi32(r0, y0), 4);
        const __m256i r01 = _mm256_i32gather_epi32(perm, _mm256_add_epi32(r0, y1), 4);
        const __m256i r10 = _mm256_i32gather_epi32(perm, _mm256_add_epi32(r1, y0), 4);
        const __m256i r11 = _mm256_i32gather_epi32(perm, _mm256_add_epi32(r1, y1), 4);
        n000 = GradAvx2(_mm256_add_epi32(r00, z0), x, y, z);
        n001 = GradAvx2(_mm256_add_epi32(r00, z1), x, y, zm);
        n010 = GradAvx2(_mm256_add_epi32(r01, z0), x, ym, z);
        n011 = GradAvx2(_mm256_add_epi32(r01, z1), x, ym, zm);
        n100 = GradAvx2(_mm256_add_epi32(r10, z0), xm, y, z);
        n101 = GradAvx2(_mm256_add_epi32(r10, z1), xm, y, zm);
        n110 = GradAvx2(_mm256_add_epi32(r11, z0), xm, ym, z);
        n111 = GradAvx2(_mm256_add_epi32(r11, z1), xm, ym, zm);
    }
    const __m256 n00 = LerpAvx2(n000, n001, w), n01 = LerpAvx2(n010, n011, w);
    const __m256 n10 = LerpAvx2(n100, n101, w), n11 = LerpAvx2(n110, n111, w);
    const __m256 n0 = LerpAvx2(n00, n01, v), n1 = LerpAvx2(n10, n11, v);
    return LerpAvx2(n0, n1, u);
}

}  // namespace

float PerlinNoise3(float x, float y, float z, int xWrap, int yWrap, int zWrap) {
    Cell c{FastFloor(x), FastFloor(y), FastFloor(z), {}};
    LookUp(c, Mask(xWrap), Mask(yWrap), Mask(zWrap));
    return Blend(c, x, y, z);
}

void PerlinNoise3RowPlain(const float* x, const float* y, const float* z, float* out, size_t count, int xWrap,
                          int yWrap, int zWrap) {
    const unsigned xm = Mask(xWrap), ym = Mask(yWrap), zm = Mask(zWrap);
    // Neighbouring points mostly share their cell: its corners are looked up once.
    Cell c{0, 0, 0, {}};
    bool known = false;
    for (size_t i = 0; i < count; ++i) {
        const int px = FastFloor(x[i]), py = FastFloor(y[i]), pz = FastFloor(z[i]);
        if (!known || px != c.px || py != c.py || pz != c.pz) {
            c.px = px, c.py = py, c.pz = pz;
            LookUp(c, xm, ym, zm);
            known = true;
        }
        out[i] = Blend(c, x[i], y[i], z[i]);
    }
}

[[gnu::target("avx2")]] void PerlinNoise3RowAvx2(const float* x, const float* y, const float* z, float* out,
                                                 size_t count, int xWrap, int yWrap, int zWrap) {
    const __m256i xm = _mm256_set1_epi32(static_cast<int>(Mask(xWrap)));
    const __m256i ym = _mm256_set1_epi32(static_cast<int>(Mask(yWrap)));
    const __m256i zm = _mm256_set1_epi32(static_cast<int>(Mask(zWrap)));
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, NoiseAvx2(_mm256_loadu_ps(x + i), _mm256_loadu_ps(y + i), _mm256_loadu_ps(z + i), xm, ym, zm));
    if (i < count) {
        // The last few through a padded group, so every point takes the same eight-lane path.
        alignas(32) float tx[8] = {}, ty[8] = {}, tz[8] = {}, to[8];
        const size_t n = count - i;
        for (size_t k = 0; k < n; ++k) tx[k] = x[i + k], ty[k] = y[i + k], tz[k] = z[i + k];
        _mm256_store_ps(to, NoiseAvx2(_mm256_load_ps(tx), _mm256_load_ps(ty), _mm256_load_ps(tz), xm, ym, zm));
        for (size_t k = 0; k < n; ++k) out[i + k] = to[k];
    }
}

void PerlinNoise3(const float* x, const float* y, const float* z, float* out, size_t count, int xWrap, int yWrap,
                  int zWrap) {
    (HasAvx2() ? PerlinNoise3RowAvx2 : PerlinNoise3RowPlain)(x, y, z, out, count, xWrap, yWrap, zWrap);
}

}  // namespace engine
