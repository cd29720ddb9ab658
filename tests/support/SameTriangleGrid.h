// One check shared by the grid tests: a triangle grid holds and answers exactly what
// another does (the same triangles in order, the same rays, box walks (what Bullet's
// processAllTriangles is handed, also checked against every triangle whose box meets the
// query's) and closest points).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/physics/internal/TriangleGrid.h"

namespace engine {

inline void ExpectSameGrid(const detail::TriangleGrid& g, const detail::TriangleGrid& fresh) {
    ASSERT_EQ(g.boundsMin(), fresh.boundsMin());
    ASSERT_EQ(g.boundsMax(), fresh.boundsMax());
    // Asked first, as the first query after a carve usually is: a ray.
    const Vector3 lo = fresh.boundsMin(), hi = fresh.boundsMax(), centre = (lo + hi) * 0.5f, size = hi - lo;
    for (const Vector3 dir : {Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(0, 0, -1), Vector3(-1, 0.7f, 0.4f),
                              Vector3(0.3f, 0.9f, -0.6f)})
        for (const Vector3 offset : {Vector3(0), Vector3(0.3f, 0.2f, -0.25f), Vector3(-0.35f, 0.1f, 0.3f)}) {
            const Vector3 from = centre + offset * size - dir * glm::length(size);
            float t1 = 0, t2 = 0;
            Vector3 n1(0), n2(0);
            uint32_t tri1 = 0, tri2 = 0;
            const bool hit = g.Raycast(from, dir, 100, t1, n1, tri1);
            ASSERT_EQ(hit, fresh.Raycast(from, dir, 100, t2, n2, tri2));
            if (hit) {
                EXPECT_EQ(t1, t2);
                EXPECT_EQ(n1, n2);
                EXPECT_EQ(tri1, tri2);
            }
        }
    ASSERT_EQ(g.triangleCount(), fresh.triangleCount());
    for (uint32_t t = 0; t < g.triangleCount(); ++t) {
        Vector3 a1, b1, c1, a2, b2, c2;
        g.Triangle(t, a1, b1, c1);
        fresh.Triangle(t, a2, b2, c2);
        ASSERT_TRUE(a1 == a2 && b1 == b2 && c1 == c2) << "triangle " << t;
    }
    for (int i = 0; i < 27; ++i) {
        const Vector3 cell(i % 3, i / 3 % 3, i / 9);
        const Vector3 from = lo + size * cell / 3.0f, to = from + size * 0.45f;
        std::vector<uint32_t> seen1, seen2, overlapping;
        g.ForEachInBox(from, to, [&](uint32_t t, const Vector3&, const Vector3&, const Vector3&) { seen1.push_back(t); });
        fresh.ForEachInBox(from, to, [&](uint32_t t, const Vector3&, const Vector3&, const Vector3&) { seen2.push_back(t); });
        EXPECT_EQ(seen1, seen2);
        // And that is every triangle whose box meets the query's, each once.
        for (uint32_t t = 0; t < fresh.triangleCount(); ++t) {
            Vector3 a, b, c;
            fresh.Triangle(t, a, b, c);
            const Vector3 tlo = glm::min(a, glm::min(b, c)), thi = glm::max(a, glm::max(b, c));
            if (glm::all(glm::lessThanEqual(tlo, to)) && glm::all(glm::lessThanEqual(from, thi))) overlapping.push_back(t);
        }
        std::sort(seen1.begin(), seen1.end());
        EXPECT_EQ(seen1, overlapping);
        const Vector3 p = centre + (cell - Vector3(1)) * size * 0.8f;
        EXPECT_EQ(g.ClosestPoint(p), fresh.ClosestPoint(p));
    }
}

}  // namespace engine
