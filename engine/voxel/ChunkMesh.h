// The surface of one chunk of a VoxelVolume, in the volume object's local space, as flat
// arrays ready for a GPU mesh or a triangle collider. Chunks share their border samples, so
// the meshes of neighbouring chunks meet edge to edge without cracks. An empty mesh means
// the chunk has no surface (any mesh shown for it should go away).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct ChunkCoord {
    int x = 0, y = 0, z = 0;
    bool operator==(const ChunkCoord&) const = default;
};

struct ChunkMesh {
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // unit, pointing out of the solid
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside
    // Where each row of cells (y fastest, then z) starts in `positions` and `indices`, and one
    // more entry for the end: a re-mesh after a small edit keeps the rows it did not reach.
    std::vector<uint32_t> rowVertexStart;
    std::vector<uint32_t> rowIndexStart;

    bool empty() const { return indices.empty(); }
    size_t triangleCount() const { return indices.size() / 3; }
    void Clear() {
        positions.clear();
        normals.clear();
        indices.clear();
        rowVertexStart.clear();
        rowIndexStart.clear();
    }
};

}  // namespace engine
