#include "engine/voxel/ChunkMesher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/voxel/MarchingCubesTable.h"

namespace engine {
namespace {

constexpr int kS = ChunkMesher::kCells + 1;  // samples per chunk axis
constexpr uint32_t kFullRow = (1u << kS) - 1;

struct Scratch {
    uint32_t rows[kS][kS];  // [z][y] bit x: sample is solid
    struct Slot {
        uint32_t stamp = 0;
        uint32_t index = 0;
    };
    std::vector<Slot> vertexOfEdge = std::vector<Slot>(kS * kS * kS * 3);
    uint32_t stamp = 0;
};

Scratch& LocalScratch() {
    thread_local Scratch scratch;
    return scratch;
}

struct Sampler {
    const float* d;
    int s;
    float at(int x, int y, int z) const { return d[(static_cast<size_t>(z) * s + y) * s + x]; }
    Vector3 Gradient(int x, int y, int z) const {
        const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, s - 1);
        const int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, s - 1);
        const int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, s - 1);
        return Vector3((at(x1, y, z) - at(x0, y, z)) / float(x1 - x0), (at(x, y1, z) - at(x, y0, z)) / float(y1 - y0),
                       (at(x, y, z1) - at(x, y, z0)) / float(z1 - z0));
    }
};

}  // namespace

void ChunkMesher::Mesh(const DensityGrid& grid, ChunkCoord c, ChunkMesh& out) {
    out.Clear();
    const int S = grid.samplesPerAxis;
    const int bx = c.x * kCells, by = c.y * kCells, bz = c.z * kCells;
    const int nx = std::min(kCells, S - 1 - bx), ny = std::min(kCells, S - 1 - by), nz = std::min(kCells, S - 1 - bz);
    if (nx <= 0 || ny <= 0 || nz <= 0) return;
    const Sampler smp{grid.density, S};
    const float iso = grid.isoLevel;

    Scratch& sc = LocalScratch();
    uint32_t any = 0, all = kFullRow;
    const uint32_t rowMask = (1u << (nx + 1)) - 1;
    for (int z = 0; z <= nz; ++z)
        for (int y = 0; y <= ny; ++y) {
            const float* row = grid.density + (static_cast<size_t>(bz + z) * S + by + y) * S + bx;
            uint32_t bits = 0;
            for (int x = 0; x <= nx; ++x) bits |= uint32_t(row[x] < iso) << x;
            sc.rows[z][y] = bits;
            any |= bits;
            all &= bits | ~rowMask;
        }
    if (any == 0 || (all & rowMask) == rowMask) return;

    if (++sc.stamp == 0) {
        for (auto& slot : sc.vertexOfEdge) slot.stamp = 0;
        sc.stamp = 1;
    }
    const uint32_t stamp = sc.stamp;
    const MarchingCubesTable& table = MarchingCubesTable::Get();
    static constexpr int cornerOffset[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                               {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

    auto vertex = [&](int x, int y, int z, int axis) -> uint32_t {
        Scratch::Slot& slot = sc.vertexOfEdge[((z * kS + y) * kS + x) * 3 + axis];
        if (slot.stamp == stamp) return slot.index;
        const int gx = bx + x, gy = by + y, gz = bz + z;
        const int hx = gx + (axis == 0), hy = gy + (axis == 1), hz = gz + (axis == 2);
        const float d0 = smp.at(gx, gy, gz), d1 = smp.at(hx, hy, hz);
        // Never exactly on a sample: coincident vertices would make degenerate triangles.
        const float t = std::clamp((iso - d0) / (d1 - d0), 0.001f, 0.999f);
        Vector3 p(static_cast<float>(gx), static_cast<float>(gy), static_cast<float>(gz));
        p[axis] += t;
        const Vector3 g = glm::mix(smp.Gradient(gx, gy, gz), smp.Gradient(hx, hy, hz), t);
        const float len2 = glm::dot(g, g);
        Vector3 n(0.0f);
        if (len2 > 1e-12f) {
            n = g / std::sqrt(len2);
        } else {
            n[axis] = d1 > d0 ? 1.0f : -1.0f;
        }
        slot.stamp = stamp;
        slot.index = static_cast<uint32_t>(out.positions.size());
        out.positions.push_back(grid.origin + p * grid.voxelSize);
        out.normals.push_back(n);
        return slot.index;
    };

    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y) {
            const uint32_t r0 = sc.rows[z][y], r1 = sc.rows[z][y + 1];
            const uint32_t r2 = sc.rows[z + 1][y], r3 = sc.rows[z + 1][y + 1];
            if ((r0 | r1 | r2 | r3) == 0) continue;
            if ((r0 & r1 & r2 & r3 & rowMask) == rowMask) continue;
            for (int x = 0; x < nx; ++x) {
                const int cs = ((r0 >> x) & 3) | (((r1 >> x) & 3) << 2) | (((r2 >> x) & 3) << 4) | (((r3 >> x) & 3) << 6);
                if (cs == 0 || cs == 255) continue;
                const MarchingCubesTable::Case& cell = table[cs];
                for (int i = 0; i < cell.triangleCount * 3; ++i) {
                    const int e = cell.edges[i];
                    const int* o = cornerOffset[table.edgeCorners[e][0]];
                    out.indices.push_back(vertex(x + o[0], y + o[1], z + o[2], table.edgeAxis[e]));
                }
            }
        }
}

}  // namespace engine
