// Our gradient noise gives exactly the bits of stb_perlin_noise3, one point at a time and a
// row at a time on either kernel: on the lattice and just off it, negative, far from the
// origin (past the lattice's period), at the scales and offsets the planet maps use, and
// with the wraps the textures pass.
#include <stb/stb_perlin.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/CpuFeatures.h"
#include "engine/core/PerlinNoise.h"

namespace {

struct Points {
    std::vector<float> x, y, z;
    void Add(float a, float b, float c) { x.push_back(a), y.push_back(b), z.push_back(c); }
    size_t size() const { return x.size(); }
};

Points Sample() {
    Points p;
    std::mt19937 rng(7);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    // Around the origin, far out (the lattice repeats every 256), and in between.
    for (const float reach : {2.0f, 40.0f, 300.0f, 5000.0f, 1.0e6f})
        for (int i = 0; i < 4000; ++i) p.Add(uniform(-reach, reach), uniform(-reach, reach), uniform(-reach, reach));
    // On the lattice, a float either side of it, and halfway, in every combination of axes.
    for (int a = -3; a <= 3; ++a)
        for (int b = -2; b <= 2; ++b)
            for (const float off : {0.0f, 0.5f, -0.5f, 1e-7f}) {
                const float ia = static_cast<float>(a), ib = static_cast<float>(b);
                for (const float v : {ia, std::nextafter(ia, -10.0f), std::nextafter(ia, 10.0f)}) {
                    p.Add(v, ib + off, ia);
                    p.Add(ib + off, v, -ia);
                    p.Add(ia, -ib, v + off);
                    p.Add(v, v, v);
                }
            }
    p.Add(-0.0f, -0.0f, -0.0f);
    p.Add(255.99998f, -256.0f, 256.0f);
    // Unit-sphere directions at the maps' scales, their doublings per octave, and their
    // seed offsets along z.
    for (int i = 0; i < 3000; ++i) {
        const float t = uniform(0, 3.14159265f), f = uniform(0, 6.2831853f);
        float scale = uniform(1.2f, 17.0f);
        const float seed = static_cast<float>(static_cast<int>(uniform(0, 120))) + 7.31f * static_cast<float>(i % 6);
        for (int octave = 0; octave < 6; ++octave, scale *= 2.03f)
            p.Add(std::sin(t) * std::cos(f) * scale, std::sin(t) * std::sin(f) * scale, std::cos(t) * scale + seed);
    }
    // Rows of a map: neighbouring texels, so that most groups of eight share their lattice
    // cell and some straddle a cell face.
    for (int row = 0; row < 24; ++row) {
        const float t = 0.13f * static_cast<float>(row) + 0.05f, scale = 1.2f * std::pow(2.03f, static_cast<float>(row % 6));
        for (int x = 0; x < 1024; ++x) {
            const float f = 6.2831853f * (static_cast<float>(x) + 0.5f) / 1024;
            p.Add(std::sin(t) * std::cos(f) * scale, std::sin(t) * std::sin(f) * scale, std::cos(t) * scale + 41.0f);
        }
    }
    return p;
}

// How many groups of eight (as the row form takes them) lie in one lattice cell, and how many do not.
std::pair<int, int> SharedAndMixedGroups(const Points& p) {
    int shared = 0, mixed = 0;
    for (size_t g = 0; g + 8 <= p.size(); g += 8) {
        bool same = true;
        for (size_t i = g + 1; i < g + 8; ++i)
            same = same && std::floor(p.x[i]) == std::floor(p.x[g]) && std::floor(p.y[i]) == std::floor(p.y[g]) &&
                   std::floor(p.z[i]) == std::floor(p.z[g]);
        ++(same ? shared : mixed);
    }
    return {shared, mixed};
}

struct Wrap {
    int x, y, z;
};

}  // namespace

TEST(PerlinNoise, EveryPointHasTheBitsOfTheReference) {
    const Points p = Sample();
    // The point count is not a multiple of eight, so the rows end in a part group.
    ASSERT_NE(p.size() % 8, 0u);
    // Both ways through the AVX2 kernel: lanes in one cell, and lanes in several.
    const auto [shared, mixed] = SharedAndMixedGroups(p);
    ASSERT_GT(shared, 1000);
    ASSERT_GT(mixed, 1000);
    const Wrap wraps[] = {{0, 0, 0}, {4, 4, 0}, {16, 32, 64}, {256, 256, 256}, {1, 2, 128}};
    std::vector<float> plain(p.size()), avx2(p.size()), picked(p.size());
    for (const Wrap& w : wraps) {
        engine::PerlinNoise3RowPlain(p.x.data(), p.y.data(), p.z.data(), plain.data(), p.size(), w.x, w.y, w.z);
        if (engine::HasAvx2())
            engine::PerlinNoise3RowAvx2(p.x.data(), p.y.data(), p.z.data(), avx2.data(), p.size(), w.x, w.y, w.z);
        engine::PerlinNoise3(p.x.data(), p.y.data(), p.z.data(), picked.data(), p.size(), w.x, w.y, w.z);
        int wrong = 0;
        for (size_t i = 0; i < p.size() && wrong < 10; ++i) {
            const uint32_t want = std::bit_cast<uint32_t>(stb_perlin_noise3(p.x[i], p.y[i], p.z[i], w.x, w.y, w.z));
            const uint32_t one = std::bit_cast<uint32_t>(engine::PerlinNoise3(p.x[i], p.y[i], p.z[i], w.x, w.y, w.z));
            const bool same = one == want && std::bit_cast<uint32_t>(plain[i]) == want &&
                              std::bit_cast<uint32_t>(picked[i]) == want &&
                              (!engine::HasAvx2() || std::bit_cast<uint32_t>(avx2[i]) == want);
            if (!same) ++wrong;
            EXPECT_TRUE(same) << "at (" << p.x[i] << ", " << p.y[i] << ", " << p.z[i] << ") wraps " << w.x << " " << w.y
                              << " " << w.z << ": reference " << std::bit_cast<float>(want) << ", point "
                              << std::bit_cast<float>(one) << ", plain row " << plain[i] << ", avx2 row " << avx2[i];
        }
    }
}

// A row shorter than one group, and an empty one, touch nothing past their end.
TEST(PerlinNoise, ShortRowsWriteOnlyTheirOwnPoints) {
    const float x[5] = {0.3f, -1.7f, 2.5f, 100.25f, -0.01f}, y[5] = {1.1f, 0.2f, -3.3f, 7.0f, 0.5f},
                z[5] = {-0.4f, 9.9f, 0.0f, -2.2f, 1.5f};
    for (size_t count = 0; count <= 5; ++count) {
        std::vector<float> out(8, 42.0f);
        engine::PerlinNoise3(x, y, z, out.data(), count);
        for (size_t i = 0; i < 8; ++i) {
            if (i < count)
                EXPECT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(stb_perlin_noise3(x[i], y[i], z[i], 0, 0, 0)));
            else
                EXPECT_EQ(out[i], 42.0f) << "count " << count << " wrote " << i;
        }
    }
}
