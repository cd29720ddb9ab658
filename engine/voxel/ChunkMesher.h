// Marching cubes over one 16-cell chunk of a dense sample grid. Cells whose eight corners
// are all solid or all empty are skipped a row at a time from per-row sign masks, so cost
// follows the surface, not the chunk. Vertices are shared within the chunk; a vertex on a
// chunk border is computed from the same two samples, the same way, by both chunks, so
// neighbours meet exactly. Normals are the interpolated central-difference gradient.
// Each mesh keeps where its rows of cells start, so a small edit re-meshes only the rows it
// reached. Safe to run on many threads at once (each thread keeps its own scratch).
#pragma once

#include "engine/voxel/ChunkMesh.h"

namespace engine {

struct DensityGrid {
    const float* density = nullptr;  // samples x fastest, then y, then z
    int samplesPerAxis = 0;
    float voxelSize = 1.0f;
    Vector3 origin{0.0f};            // local position of sample (0, 0, 0)
    float isoLevel = 7.5f;           // below it is solid
};

class ChunkMesher {
public:
    static constexpr int kCells = 16;

    // Meshes cells [c * 16, c * 16 + 16) on each axis into `out` (cleared first).
    static void Mesh(const DensityGrid& grid, ChunkCoord c, ChunkMesh& out);
    // The mesh Mesh would make, byte for byte, for a chunk whose samples changed only where
    // they reach cells lo..hi (chunk-local, inclusive, may reach past the chunk: a sample
    // feeds the cells around it and its neighbours' gradients). `out` holds the chunk's mesh from before the change;
    // its rows of cells the change did not reach are copied instead of meshed again.
    static void Remesh(const DensityGrid& grid, ChunkCoord c, glm::ivec3 lo, glm::ivec3 hi, ChunkMesh& out);
};

}  // namespace engine
