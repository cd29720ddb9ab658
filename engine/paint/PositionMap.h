// Where each texel of a painted texture lies on its mesh, grouped by a grid of cells: what a
// brush tests texels against. A texel's point is kept as three bytes, its offset inside its
// cell in 1/255ths of the cell (a thousandth of a world unit on a planet shell), one array
// per axis so a cell's texels are tested in a straight vector loop. Within a cell texels run
// in rows; each run of neighbours along x is stored once, so the texture is walked in order
// and no texel carries its own address.
//
// Building one for a 1024x512 texture takes tens of milliseconds, and every planet shell
// wears the same sphere at the same size: `PositionMap::Shared` keeps the last few maps
// built, each with the exact mesh and size it came from, so a shell waking mid-play shares
// one instead of rasterising its mesh again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct PaintMesh;

struct PositionMap {
    struct Run {
        uint16_t x, y, length;
    };
    // Past the last texel each array holds kPointPadding more bytes (zeros), so a loop may
    // read a cell's points in whole blocks of that many.
    static constexpr uint32_t kPointPadding = 32;
    std::vector<uint8_t> qx, qy, qz;
    std::vector<uint32_t> cellStart;    // texels of cell i: [cellStart[i], cellStart[i + 1])
    // One bit per cell, set when it holds texels, rows of cells along x packed in 64-bit
    // words: a brush finds its cells in this small map instead of the large table above.
    std::vector<uint64_t> occupied;
    int occupiedWords = 0;              // words per row of cells
    std::vector<Run> runs;
    std::vector<uint32_t> runStart;     // runs of cell i: [runStart[i], runStart[i + 1])
    glm::ivec3 gridDim{0};
    Vector3 gridMin{0.0f};
    float cellSize = 1.0f;

    // Rasterises `mesh`'s triangles at the texel centres of a width x height texture.
    static PositionMap Build(const PaintMesh& mesh, int width, int height);
    // The map of `mesh` at width x height: one built before for the same mesh (compared in
    // full, not by a hash) and size, else a new one, which is then kept. Thread-safe; the
    // few most recent maps are kept (a map in use lives as long as its users).
    static std::shared_ptr<const PositionMap> Shared(const PaintMesh& mesh, int width, int height);
    // Forgets every kept map.
    static void ClearShared();
};

}  // namespace engine
