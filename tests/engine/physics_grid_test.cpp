// The triangle grid under mesh colliders: built over shared arrays it answers as a grid
// that copied them, and never writes them; built on the background worker it answers as one
// built on its first query, whichever thread gets there first.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/physics/internal/TriangleGrid.h"
#include "support/BackgroundWorkerHold.h"
#include "support/SameTriangleGrid.h"

using namespace engine;
using detail::TriangleGrid;

namespace {

struct Sheet {
    std::shared_ptr<std::vector<Vector3>> vertices = std::make_shared<std::vector<Vector3>>();
    std::shared_ptr<std::vector<uint32_t>> indices = std::make_shared<std::vector<uint32_t>>();
};

// A bumpy n x n sheet; `degenerate` slips a zero-area triangle in every seventh quad.
Sheet BumpySheet(int n, float phase, bool degenerate) {
    Sheet s;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            s.vertices->emplace_back(x * 0.1f, 0.2f * std::sin(x * 0.7f + phase) * std::cos(z * 0.5f), z * 0.1f);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            s.indices->insert(s.indices->end(), {a, c, b, b, c, d});
            if (degenerate && (z * n + x) % 7 == 3) s.indices->insert(s.indices->end(), {a, b, b});
        }
    return s;
}

struct SharedCase {
    const char* name;
    Vector3 scale;
    bool degenerate;
};

class TriangleGridShared : public testing::TestWithParam<SharedCase> {};

TEST_P(TriangleGridShared, AnswersAsACopyingGridAndNeverWritesTheArrays) {
    const SharedCase& c = GetParam();
    const Sheet sheet = BumpySheet(24, 0.4f, c.degenerate);
    const std::vector<Vector3> vertices = *sheet.vertices;
    const std::vector<uint32_t> indices = *sheet.indices;
    TriangleGrid copied, shared;
    std::string error;
    ASSERT_TRUE(copied.Build(vertices, c.scale, indices, error)) << error;
    ASSERT_TRUE(shared.Build(sheet.vertices, c.scale, sheet.indices, error)) << error;
    EXPECT_EQ(shared.triangleCount(), 24u * 24u * 2u);
    ExpectSameGrid(shared, copied);
    // Dropping degenerate triangles and laying out cells happened beside the arrays.
    EXPECT_EQ(*sheet.vertices, vertices);
    EXPECT_EQ(*sheet.indices, indices);
    // Let go, the arrays are their owner's alone again (free to refill).
    shared.Release();
    EXPECT_EQ(sheet.vertices.use_count(), 1);
    EXPECT_EQ(sheet.indices.use_count(), 1);
    EXPECT_FALSE(shared.mayHaveTriangles());
}

INSTANTIATE_TEST_SUITE_P(Cases, TriangleGridShared,
                         testing::Values(SharedCase{"unscaled", Vector3(1), false},
                                         SharedCase{"scaled", Vector3(5.51f), false},
                                         SharedCase{"unevenlyScaledWithDegenerates", Vector3(2, 0.5f, 3), true},
                                         SharedCase{"unscaledWithDegenerates", Vector3(1), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TriangleGridShared, RefusesBadArraysAndHoldsNone) {
    Sheet sheet = BumpySheet(4, 0, false);
    sheet.indices->push_back(static_cast<uint32_t>(sheet.vertices->size()));  // out of range, and not 3 a triangle
    TriangleGrid grid;
    std::string error;
    EXPECT_FALSE(grid.Build(sheet.vertices, Vector3(1), sheet.indices, error));
    EXPECT_FALSE(error.empty());
    sheet.indices->insert(sheet.indices->end(), {0, 1});
    EXPECT_FALSE(grid.Build(sheet.vertices, Vector3(1), sheet.indices, error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    EXPECT_FALSE(grid.mayHaveTriangles());
    EXPECT_EQ(sheet.vertices.use_count(), 1);
    EXPECT_EQ(sheet.indices.use_count(), 1);
}

// Many grids handed to the background worker at once, asked at once (the asking thread does
// the ones the worker has not begun, and waits for the one it is on), later, or rebuilt before
// anyone asks.
TEST(TriangleGridBackground, AnswersAsAGridBuiltOnItsFirstQuery) {
    constexpr int kGrids = 48;
    std::vector<Sheet> sheets;
    std::vector<std::shared_ptr<TriangleGrid>> grids;
    std::string error;
    for (int i = 0; i < kGrids; ++i) {
        sheets.push_back(BumpySheet(20 + i % 5, 0.1f * i, i % 3 == 0));
        grids.push_back(std::make_shared<TriangleGrid>());
        ASSERT_TRUE(grids.back()->Build(sheets.back().vertices, Vector3(1.5f), sheets.back().indices, error)) << error;
        TriangleGrid::BuildInBackground(grids.back());
    }
    auto lazy = [&](int i) {
        auto g = std::make_unique<TriangleGrid>();
        EXPECT_TRUE(g->Build(*sheets[i].vertices, Vector3(1.5f), *sheets[i].indices, error));
        return g;
    };
    for (int i = 0; i < kGrids; i += 3) {
        SCOPED_TRACE(i);
        ExpectSameGrid(*grids[i], *lazy(i));
    }
    // Rebuilt from another sheet while its background build may still be queued or running.
    for (int i = 1; i < kGrids; i += 3) {
        ASSERT_TRUE(grids[i]->Build(sheets[i - 1].vertices, Vector3(1.5f), sheets[i - 1].indices, error));
        SCOPED_TRACE(i);
        ExpectSameGrid(*grids[i], *lazy(i - 1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 2; i < kGrids; i += 3) {
        SCOPED_TRACE(i);
        ExpectSameGrid(*grids[i], *lazy(i));
    }
}

// Dropped while its build is still queued: the queue does not keep the grid, nor the arrays
// under it, from their owner. The background worker is held busy, so none of the builds can
// begin while the owner lets go.
TEST(TriangleGridBackground, AQueuedBuildKeepsNoDroppedGrid) {
    BackgroundWorkerHold hold;
    const Sheet sheet = BumpySheet(30, 2, false);
    std::string error;
    for (int i = 0; i < 8; ++i) {
        auto grid = std::make_shared<TriangleGrid>();
        ASSERT_TRUE(grid->Build(sheet.vertices, Vector3(2), sheet.indices, error)) << error;
        TriangleGrid::BuildInBackground(grid);
        const std::weak_ptr<TriangleGrid> left = grid;
        grid.reset();
        EXPECT_TRUE(left.expired());
        EXPECT_EQ(sheet.vertices.use_count(), 1);
        EXPECT_EQ(sheet.indices.use_count(), 1);
    }
}

}  // namespace
