#include "engine/voxel/ChunkMesher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <emmintrin.h>

#include "engine/voxel/MarchingCubesTable.h"

namespace engine {
namespace {

constexpr int kS = ChunkMesher::kCells + 1;  // samples per chunk axis
constexpr int kB = kS + 2;                   // with a one-sample margin for gradients
constexpr uint32_t kFullRow = (1u << kS) - 1;

// Lanes x, y, z of `v` into `to`.
void Store3(__m128 v, Vector3& to) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&to.x), v);
    to.z = _mm_cvtss_f32(_mm_movehl_ps(v, v));
}

// What every vertex of a chunk shares: the grid's placement and level, in SSE lanes.
struct VertexFrame {
    __m128 origin, voxelSize;
    float isoLevel;
    __m128 lane[3];  // all bits of lane a set, the others clear
    explicit VertexFrame(const DensityGrid& grid)
        : origin(_mm_setr_ps(grid.origin.x, grid.origin.y, grid.origin.z, 0.0f)),
          voxelSize(_mm_set1_ps(grid.voxelSize)),
          isoLevel(grid.isoLevel),
          lane{_mm_castsi128_ps(_mm_setr_epi32(-1, 0, 0, 0)), _mm_castsi128_ps(_mm_setr_epi32(0, -1, 0, 0)),
               _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, 0))} {}
};

struct Scratch {
    // The chunk's samples and their neighbours, copied once so the gradients read L1.
    float d[kB][kB][kB];
    uint32_t rows[kS][kS];  // [z][y] bit x: sample is solid
    // Where each row of cells starts in the mesh being written, one more at the end.
    uint32_t rowVertexStart[kS * kS];
    uint32_t rowIndexStart[kS * kS];
    // The vertex on each edge of two sample layers: cells of layer z use the edges of
    // layers z and z + 1 only, so layer z + 2 reuses layer z's slots. Small enough for L1.
    // A slot is read only after the first cell holding its edge wrote it in the same pass.
    uint32_t vertexOfEdge[2][kS][kS][3];
    // The mesh is written here through plain pointers, then copied out once: cheaper
    // than growing three vectors a vertex at a time. (A re-mesh in place leaves the rows
    // before and after the meshed ones in the output and moves only what must move.)
    static constexpr size_t kMaxVertices = size_t(kS) * kS * kS * 3;
    static constexpr size_t kMaxIndices = size_t(kS - 1) * (kS - 1) * (kS - 1) * MarchingCubesTable::kMaxTriangles * 3;
    std::unique_ptr<Vector3[]> positions{new Vector3[kMaxVertices]};
    std::unique_ptr<Vector3[]> normals{new Vector3[kMaxVertices]};
    std::unique_ptr<uint32_t[]> indices{new uint32_t[kMaxIndices]};

    // The central-difference gradient at the copied sample `s` in lanes x, y, z (lane 3 is
    // zero): each lane is half the difference of its two neighbours, as a scalar sum gives.
    static __m128 Gradient(const float* s) {
        const __m128 ahead = _mm_setr_ps(s[1], s[kB], s[kB * kB], 0.0f);
        const __m128 behind = _mm_setr_ps(s[-1], s[-kB], s[-kB * kB], 0.0f);
        return _mm_mul_ps(_mm_set1_ps(0.5f), _mm_sub_ps(ahead, behind));
    }

    // The vertex where the surface crosses the edge from local sample (x, y, z) along
    // `axis`; `corner` is that sample's cell position in the volume (lane 3 zero). Position
    // and normal take their three components through each SSE operation; every lane does
    // what the scalar formula does, in the same order, so the bits are the same.
    void EdgeVertex(const VertexFrame& frame, int axis, int x, int y, int z, __m128 corner, Vector3& position,
                    Vector3& normal) const {
        static constexpr int kStride[3] = {1, kB, kB * kB};
        const float* const s0 = &d[z + 1][y + 1][x + 1];  // local sample coordinates run -1 .. kS
        const float* const s1 = s0 + kStride[axis];
        const float d0 = *s0, d1 = *s1;
        // Never exactly on a sample: coincident vertices would make degenerate triangles.
        const float t = std::clamp((frame.isoLevel - d0) / (d1 - d0), 0.001f, 0.999f);
        // corner[axis] += t, without writing one lane through memory: t in the edge's lane,
        // +0 in the others, which leaves their whole numbers as they are.
        const __m128 cell = _mm_add_ps(corner, _mm_and_ps(_mm_set1_ps(t), frame.lane[axis]));
        Store3(_mm_add_ps(frame.origin, _mm_mul_ps(cell, frame.voxelSize)), position);
        // g0 * (1 - t) + g1 * t
        const __m128 g =
            _mm_add_ps(_mm_mul_ps(Gradient(s0), _mm_set1_ps(1.0f - t)), _mm_mul_ps(Gradient(s1), _mm_set1_ps(t)));
        // Its squared length summed x, then y, then z.
        const __m128 g2 = _mm_mul_ps(g, g);
        const float len2 =
            _mm_cvtss_f32(g2) + _mm_cvtss_f32(_mm_shuffle_ps(g2, g2, 1)) + _mm_cvtss_f32(_mm_movehl_ps(g2, g2));
        if (len2 > 1e-12f) {
            Store3(_mm_div_ps(g, _mm_set1_ps(std::sqrt(len2))), normal);
        } else {
            normal = Vector3(0.0f);
            normal[axis] = d1 > d0 ? 1.0f : -1.0f;
        }
    }
};

// Each case's triangles as corners of its distinct edges, the edges in the order the
// triangles first use them, so a cell looks up each of its vertices once.
struct CellCases {
    struct Edge {
        uint8_t dx, dy, dz, axis;  // the edge's lower corner in the cell, and its axis
    };
    struct Case {
        uint8_t edgeCount = 0, indexCount = 0;
        Edge edges[12];
        uint8_t corners[MarchingCubesTable::kMaxTriangles * 3];  // into edges
        // Each edge's slot from the cell's own (x, y) slot, for cell layers of even and odd z:
        // the slot layers alternate (Scratch::vertexOfEdge).
        uint16_t slotOffset[2][12] = {};
        // Bit i: the cell makes edge i's vertex, being the first in meshing order to hold it.
        // Indexed by the cell being first along x (bit 0), y (bit 1), z (bit 2). Every cell
        // holding an edge the surface crosses uses it, so the first one holding it makes it:
        // an edge on the cell's low face across an axis is held by the cell before it along
        // that axis too, unless there is none.
        uint16_t makes[8] = {};
    };
    Case cases[256];

    CellCases() {
        const MarchingCubesTable& table = MarchingCubesTable::Get();
        for (int cs = 0; cs < 256; ++cs) {
            const MarchingCubesTable::Case& from = table[cs];
            Case& to = cases[cs];
            int slotOf[12];
            std::fill(std::begin(slotOf), std::end(slotOf), -1);
            to.indexCount = static_cast<uint8_t>(from.triangleCount * 3);
            for (int i = 0; i < to.indexCount; ++i) {
                const int e = from.edges[i];
                if (slotOf[e] < 0) {
                    const int c = table.edgeCorners[e][0];
                    slotOf[e] = to.edgeCount;
                    const uint8_t axis = table.edgeAxis[e];
                    const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
                    const unsigned lowFaces = unsigned((dx ? 0 : 1) | (dy ? 0 : 2) | (dz ? 0 : 4)) & ~(1u << axis);
                    for (unsigned firstOn = 0; firstOn < 8; ++firstOn)
                        if ((lowFaces & ~firstOn) == 0) to.makes[firstOn] |= uint16_t(1u << to.edgeCount);
                    for (int odd = 0; odd < 2; ++odd)
                        to.slotOffset[odd][to.edgeCount] = uint16_t((((odd ^ dz) * kS + dy) * kS + dx) * 3 + axis);
                    to.edges[to.edgeCount++] = {uint8_t(dx), uint8_t(dy), uint8_t(dz), axis};
                }
                to.corners[i] = static_cast<uint8_t>(slotOf[e]);
            }
        }
    }
};

const CellCases& Cases() {
    static const CellCases cases;
    return cases;
}

Scratch& LocalScratch() {
    thread_local Scratch scratch;
    return scratch;
}

// Rows of cells (chunk-local, inclusive) meshed afresh; every other row is taken from the
// chunk's previous mesh. Inside them only the changed cells work their vertices out.
struct RowBox {
    int y0, y1, z0, z1;
    glm::ivec3 changedLo, changedHi;  // the cells whose vertices may have changed
    bool Holds(int y, int z) const { return y >= y0 && y <= y1 && z >= z0 && z <= z1; }
};

// Every edge's slot into `at`, two at a time: the case's edge lists are padded to an even
// length with slot offset 0, whose read lands in `at`'s unused end.
void ReadSlots(const CellCases::Case& cell, const uint32_t* slots, const uint16_t* offset, uint32_t* at) {
    for (int i = 0; i < cell.edgeCount; i += 2) {
        at[i] = slots[offset[i]];
        at[i + 1] = slots[offset[i + 1]];
    }
}

// The edges the cell at (x, y) of cell layer z makes the vertices of (CellCases::Case::makes).
unsigned MadeEdges(const CellCases::Case& cell, int x, int y, int z) {
    return cell.makes[unsigned(x == 0) | unsigned(y == 0) << 1 | unsigned(z == 0) << 2];
}

// Meshes chunk `c` into `out`. With `old` (the chunk's mesh before a change that reached
// only the rows in `box`), the rows outside the box are copied from it with their vertex
// indices moved, instead of meshed; `old` may be `out` itself.
void MeshChunk(const DensityGrid& grid, ChunkCoord c, const ChunkMesh* old, RowBox box, ChunkMesh& out) {
    const int S = grid.samplesPerAxis;
    const int bx = c.x * ChunkMesher::kCells, by = c.y * ChunkMesher::kCells, bz = c.z * ChunkMesher::kCells;
    const int nx = std::min(ChunkMesher::kCells, S - 1 - bx), ny = std::min(ChunkMesher::kCells, S - 1 - by),
              nz = std::min(ChunkMesher::kCells, S - 1 - bz);
    if (nx <= 0 || ny <= 0 || nz <= 0) return out.Clear();
    const float iso = grid.isoLevel;
    const size_t rowCount = static_cast<size_t>(ny) * nz;
    // The previous mesh's rows; a mesh without surface has every row empty.
    static const uint32_t kNoRows[kS * kS + 1] = {};
    const uint32_t* oldVertexStart = kNoRows;
    const uint32_t* oldIndexStart = kNoRows;
    if (old && !old->empty()) {
        if (old->rowVertexStart.size() == rowCount + 1 && old->rowIndexStart.size() == rowCount + 1 &&
            old->rowVertexStart.back() == old->positions.size() && old->rowIndexStart.back() == old->indices.size()) {
            oldVertexStart = old->rowVertexStart.data();
            oldIndexStart = old->rowIndexStart.data();
        } else {
            old = nullptr;  // not laid out in rows: mesh every row
        }
    }

    Scratch& sc = LocalScratch();
    // Sample rows whose signs are needed (the meshed rows and the rows just before them,
    // whose vertex slots are replayed), and the samples their vertices read, with margin.
    const int sy0 = old ? std::max(0, box.y0 - 1) : 0, sy1 = old ? std::min(ny, box.y1 + 1) : ny;
    const int sz0 = old ? std::max(0, box.z0 - 1) : 0, sz1 = old ? std::min(nz, box.z1 + 1) : nz;
    // Bit x of sc.rows[z][y]: sample (x, y, z) is solid, for the sample rows above, from
    // `rowAt(y, z)` (the row's sample 0). Gives whether the chunk is all one side of the surface.
    const uint32_t rowMask = (1u << (nx + 1)) - 1;
    auto signs = [&](auto rowAt) {
        uint32_t any = 0, all = kFullRow;
        const __m128 isoV = _mm_set1_ps(iso);
        for (int z = sz0; z <= sz1; ++z)
            for (int y = sy0; y <= sy1; ++y) {
                const float* row = rowAt(y, z);
                uint32_t bits = uint32_t(_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(row), isoV))) |
                                uint32_t(_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(row + 4), isoV))) << 4 |
                                uint32_t(_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(row + 8), isoV))) << 8 |
                                uint32_t(_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(row + 12), isoV))) << 12 |
                                uint32_t(row[16] < iso) << 16;
                bits &= rowMask;
                sc.rows[z][y] = bits;
                any |= bits;
                all &= bits | ~rowMask;
            }
        return any == 0 || (all & rowMask) == rowMask;
    };
    // A chunk all one side of the surface has none (known only when every row was looked at).
    // Most chunks of a body are: a whole chunk's signs come straight from the grid (its own
    // samples are all inside it), before the copy with margins that only a surface needs.
    const bool whole = nx == ChunkMesher::kCells && ny == ChunkMesher::kCells && nz == ChunkMesher::kCells;
    if (!old && whole &&
        signs([&](int y, int z) { return grid.density + (static_cast<size_t>(bz + z) * S + (by + y)) * S + bx; }))
        return out.Clear();
    // Outside the grid the nearest sample stands in: gradients at the volume's faces
    // become one-sided, and no chunk border depends on them.
    // Along x the samples inside the grid are one run; the clamped ones repeat its ends.
    const int i0 = std::max(0, 1 - bx), i1 = std::min(kB, S + 1 - bx);  // [i0, i1) inside
    for (int z = sz0; z <= sz1 + 2; ++z) {
        const int gz = std::clamp(bz + z - 1, 0, S - 1);
        for (int y = sy0; y <= sy1 + 2; ++y) {
            const int gy = std::clamp(by + y - 1, 0, S - 1);
            const float* row = grid.density + (static_cast<size_t>(gz) * S + gy) * S;
            float* dst = sc.d[z][y];
            if (i0 == 0 && i1 == kB) {
                // memcpy of a fixed size is inlined (a copy_n of floats becomes a call to memmove).
                std::memcpy(dst, row + bx - 1, sizeof(sc.d[z][y]));
                continue;
            }
            for (int i = i0; i < i1; ++i) dst[i] = row[bx + i - 1];
            for (int i = 0; i < i0; ++i) dst[i] = row[0];
            for (int i = i1; i < kB; ++i) dst[i] = row[S - 1];
        }
    }
    if (old || !whole) {
        const bool oneSide = signs([&](int y, int z) { return &sc.d[z + 1][y + 1][1]; });
        if (!old && oneSide) return out.Clear();
    }

    const CellCases& cases = Cases();

    Vector3* const positions = sc.positions.get();
    Vector3* const normals = sc.normals.get();
    uint32_t* const indices = sc.indices.get();
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    const VertexFrame frame(grid);
    // A new vertex on the edge of `e` from local sample (ex, ey, ez), noted in its slot. Kept
    // out of line: the cell loops stay small, and most look-ups find a vertex already made.
    auto makeVertex = [&](const CellCases::Edge& e, int ex, int ey, int ez,
                          uint32_t& slot) __attribute__((noinline)) -> uint32_t {
        const __m128 corner = _mm_cvtepi32_ps(_mm_setr_epi32(bx + ex, by + ey, bz + ez, 0));
        sc.EdgeVertex(frame, e.axis, ex, ey, ez, corner, positions[vertexCount], normals[vertexCount]);
        slot = vertexCount;
        return vertexCount++;
    };
    // The slots of the cell at (x, y) of a cell layer: the case's slot offsets lead from here.
    uint32_t* const slotBase = &sc.vertexOfEdge[0][0][0][0];
    auto slotsOf = [&](int x, int y) { return slotBase + (y * kS + x) * 3; };
    // The vertices of the cell at (x, y, z) into `at`: every edge's slot is read (branch-free),
    // then the edges the cell is first to hold get vertices from `make`, in edge order, over
    // their slots.
    auto cellVerticesBy = [&](const CellCases::Case& cell, int x, int y, int z, uint32_t* at, auto&& make) {
        uint32_t* const slots = slotsOf(x, y);
        const uint16_t* const offset = cell.slotOffset[z & 1];
        ReadSlots(cell, slots, offset, at);
        for (unsigned m = MadeEdges(cell, x, y, z); m; m &= m - 1) {
            const int i = std::countr_zero(m);
            const CellCases::Edge& e = cell.edges[i];
            at[i] = make(e, x + e.dx, y + e.dy, z + e.dz, slots[offset[i]]);
        }
    };
    auto cellVertices = [&](const CellCases::Case& cell, int x, int y, int z, uint32_t* at) {
        cellVerticesBy(cell, x, y, z, at, makeVertex);
    };
    // The same for a cell the change did not reach: a vertex it makes is the old mesh's
    // vertex at `from`, the next one in the order the old row made them.
    auto keptCellVertices = [&](const CellCases::Case& cell, int x, int y, int z, uint32_t* at, uint32_t& from) {
        cellVerticesBy(cell, x, y, z, at, [&](const CellCases::Edge&, int, int, int, uint32_t& slot) {
            positions[vertexCount] = old->positions[from];
            normals[vertexCount] = old->normals[from];
            ++from;
            slot = vertexCount;
            return vertexCount++;
        });
    };
    // The cell's triangles, from its vertices.
    auto cellTriangles = [&](const CellCases::Case& cell, const uint32_t* at) {
        uint32_t* to = indices + indexCount;
        for (const uint8_t *c = cell.corners, *end = c + cell.indexCount; c != end; c += 3, to += 3) {
            to[0] = at[c[0]];
            to[1] = at[c[1]];
            to[2] = at[c[2]];
        }
        indexCount += cell.indexCount;
    };
    // Cells of the row at (y, z) whose corners are not all on one side of the surface.
    auto mixedCells = [&](int y, int z, uint32_t& r0, uint32_t& r1, uint32_t& r2, uint32_t& r3) -> uint32_t {
        r0 = sc.rows[z][y], r1 = sc.rows[z][y + 1], r2 = sc.rows[z + 1][y], r3 = sc.rows[z + 1][y + 1];
        if ((r0 | r1 | r2 | r3) == 0) return 0;
        if ((r0 & r1 & r2 & r3 & rowMask) == rowMask) return 0;
        // A cell is all solid when both its x samples are solid in all four rows, all
        // empty when they are empty in all four: only the other cells are visited.
        const uint32_t allSolid = r0 & r1 & r2 & r3, allEmpty = ~(r0 | r1 | r2 | r3);
        return ~((allSolid & (allSolid >> 1)) | (allEmpty & (allEmpty >> 1))) & ((1u << nx) - 1);
    };
    auto caseOf = [](int x, uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3) {
        return ((r0 >> x) & 3) | (((r1 >> x) & 3) << 2) | (((r2 >> x) & 3) << 4) | (((r3 >> x) & 3) << 6);
    };

    uint32_t* const rowVertexStart = sc.rowVertexStart;
    uint32_t* const rowIndexStart = sc.rowIndexStart;
    // Re-meshing in place, the rows before the first meshed one stay where they are in `out`,
    // unmoved: they are neither copied here nor back. The rows after the last meshed one
    // (the tail) are moved within `out` by what the rows before them grew or shrank.
    const bool inPlace = old == &out && oldVertexStart != kNoRows;
    const int inPlaceRows = inPlace ? box.z0 * ny + box.y0 : 0;
    const int tailRow = inPlace ? std::min(box.z1, nz - 1) * ny + std::min(box.y1, ny - 1) + 1 : static_cast<int>(rowCount);
    // Kept row (y, z)'s indices from the old mesh's numbering to the new one: a triangle's
    // vertex is in this row or one of the three before it, each moved by its own amount.
    // `to` may be `from` itself.
    auto renumberRow = [&](int row, int y, int z, const uint32_t* from, const uint32_t* end, uint32_t* to) {
        auto shift = [&](int r) { return rowVertexStart[r] - oldVertexStart[r]; };  // modulo 2^32
        const uint32_t self = shift(row);
        const uint32_t prevY = y > 0 ? shift(row - 1) : self;
        const uint32_t prevZ = z > 0 ? shift(row - ny) : self;
        const uint32_t prevZY = z > 0 && y > 0 ? shift(row - ny - 1) : self;
        if (prevY == self && prevZ == self && prevZY == self) {
            if (self == 0 && from == to) return;
            for (; from != end; ++from) *to++ = *from + self;
            return;
        }
        const uint32_t v0 = oldVertexStart[row];
        for (; from != end; ++from) {
            const uint32_t i = *from;
            *to++ = i + (i >= v0                                 ? self
                         : y > 0 && i >= oldVertexStart[row - 1] ? prevY
                         : i >= oldVertexStart[row - ny]         ? prevZ
                                                                 : prevZY);
        }
    };
    // Copied rows follow one another in both meshes: their vertices go over in one run.
    struct {
        uint32_t from, to, count;
    } keptRun{0, 0, 0};
    auto copyKeptRun = [&] {
        if (keptRun.count == 0) return;
        std::copy_n(old->positions.data() + keptRun.from, keptRun.count, positions + keptRun.to);
        std::copy_n(old->normals.data() + keptRun.from, keptRun.count, normals + keptRun.to);
        keptRun.count = 0;
    };
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y) {
            const int row = z * ny + y;
            rowVertexStart[row] = vertexCount;
            rowIndexStart[row] = indexCount;
            uint32_t r0, r1, r2, r3;
            if (old && !box.Holds(y, z)) {
                // Untouched: the row's vertices are the old ones, made in the same order; its
                // triangles use those and the vertices of the three rows before it.
                const uint32_t v0 = oldVertexStart[row], v1 = oldVertexStart[row + 1];
                vertexCount += v1 - v0;
                if (row < inPlaceRows || row >= tailRow) {
                    indexCount += oldIndexStart[row + 1] - oldIndexStart[row];
                } else {
                    if (keptRun.count == 0) keptRun = {v0, vertexCount - (v1 - v0), 0};
                    keptRun.count += v1 - v0;
                    const uint32_t* const from = old->indices.data() + oldIndexStart[row];
                    const uint32_t* const end = old->indices.data() + oldIndexStart[row + 1];
                    renumberRow(row, y, z, from, end, indices + indexCount);
                    indexCount += static_cast<uint32_t>(end - from);
                }
                // A meshed row after it looks its vertices up: give their edges the new indices.
                if (z >= box.z0 - 1 && z <= box.z1 && y >= box.y0 - 1 && y <= box.y1) {
                    uint32_t next = rowVertexStart[row];
                    for (uint32_t mixed = mixedCells(y, z, r0, r1, r2, r3); mixed; mixed &= mixed - 1) {
                        const int x = std::countr_zero(mixed);
                        const CellCases::Case& cell = cases.cases[caseOf(x, r0, r1, r2, r3)];
                        uint32_t* const slots = slotsOf(x, y);
                        for (unsigned made = MadeEdges(cell, x, y, z); made; made &= made - 1)
                            slots[cell.slotOffset[z & 1][std::countr_zero(made)]] = next++;
                    }
                }
                continue;
            }
            copyKeptRun();
            const uint32_t mixed = mixedCells(y, z, r0, r1, r2, r3);
            if (!old) {
                for (uint32_t m = mixed; m; m &= m - 1) {
                    const int x = std::countr_zero(m);
                    const CellCases::Case& cell = cases.cases[caseOf(x, r0, r1, r2, r3)];
                    uint32_t at[12];
                    cellVertices(cell, x, y, z, at);
                    cellTriangles(cell, at);
                }
                continue;
            }
            // Cells before the changed ones make the old row's first vertices, in order; cells
            // after them its last ones, as many as they make.
            const bool rowChanged = y >= box.changedLo.y && y <= box.changedHi.y && z >= box.changedLo.z &&
                                    z <= box.changedHi.z;
            const int changedLo = rowChanged ? box.changedLo.x : nx, changedHi = rowChanged ? box.changedHi.x : nx - 1;
            uint32_t fromStart = oldVertexStart[row], fromEnd = oldVertexStart[row + 1];
            const uint32_t after = mixed & ~((2u << changedHi) - 1);
            for (uint32_t m = after; m; m &= m - 1) {
                const int x = std::countr_zero(m);
                const CellCases::Case& cell = cases.cases[caseOf(x, r0, r1, r2, r3)];
                fromEnd -= std::popcount(MadeEdges(cell, x, y, z));
            }
            for (uint32_t m = mixed; m; m &= m - 1) {
                const int x = std::countr_zero(m);
                const CellCases::Case& cell = cases.cases[caseOf(x, r0, r1, r2, r3)];
                uint32_t at[12];
                if (x >= changedLo && x <= changedHi) {
                    cellVertices(cell, x, y, z, at);
                } else {
                    keptCellVertices(cell, x, y, z, at, x < changedLo ? fromStart : fromEnd);
                }
                cellTriangles(cell, at);
            }
        }
    copyKeptRun();
    rowVertexStart[rowCount] = vertexCount;
    rowIndexStart[rowCount] = indexCount;
    if (indexCount == 0) return out.Clear();
    // The tail slides to where it now starts (its old place read before it is written over),
    // and its indices are renumbered where they lie.
    auto moveTail = [](auto& v, size_t from, size_t to, size_t end) {
        const auto count = static_cast<std::ptrdiff_t>(end - to);
        if (to > from) {
            v.resize(end);
            std::copy_backward(v.begin() + from, v.begin() + from + count, v.begin() + end);
        } else if (to < from) {
            std::copy(v.begin() + from, v.begin() + from + count, v.begin() + to);
            v.resize(end);
        }
    };
    if (tailRow < static_cast<int>(rowCount)) {
        moveTail(out.positions, oldVertexStart[tailRow], rowVertexStart[tailRow], vertexCount);
        moveTail(out.normals, oldVertexStart[tailRow], rowVertexStart[tailRow], vertexCount);
        moveTail(out.indices, oldIndexStart[tailRow], rowIndexStart[tailRow], indexCount);
        // A row more than a layer of rows into the tail, and the three rows its triangles
        // reach back to, all moved by the same amount: from there on the tail is one run.
        const int sameShift = std::min(static_cast<int>(rowCount), tailRow + ny + 1);
        for (int row = tailRow; row < sameShift; ++row) {
            uint32_t* const from = out.indices.data() + rowIndexStart[row];
            renumberRow(row, row % ny, row / ny, from, out.indices.data() + rowIndexStart[row + 1], from);
        }
        const uint32_t shift = rowVertexStart[tailRow] - oldVertexStart[tailRow];  // modulo 2^32
        if (shift != 0) {
            const auto end = out.indices.begin() + indexCount;
            for (auto i = out.indices.begin() + rowIndexStart[sameShift]; i != end; ++i) *i += shift;
        }
    }
    // Only what lies between the rows left in place and the tail goes over (all of it when
    // neither is there).
    const uint32_t firstVertex = rowVertexStart[inPlaceRows], firstIndex = rowIndexStart[inPlaceRows];
    const uint32_t tailVertex = rowVertexStart[tailRow], tailIndex = rowIndexStart[tailRow];
    auto write = [](auto& to, const auto* from, size_t begin, size_t end, size_t size) {
        to.resize(size);
        std::copy(from + begin, from + end, to.begin() + static_cast<std::ptrdiff_t>(begin));
    };
    write(out.positions, positions, firstVertex, tailVertex, vertexCount);
    write(out.normals, normals, firstVertex, tailVertex, vertexCount);
    write(out.indices, indices, firstIndex, tailIndex, indexCount);
    write(out.rowVertexStart, rowVertexStart, inPlaceRows, rowCount + 1, rowCount + 1);
    write(out.rowIndexStart, rowIndexStart, inPlaceRows, rowCount + 1, rowCount + 1);
}

}  // namespace

void ChunkMesher::Mesh(const DensityGrid& grid, ChunkCoord c, ChunkMesh& out) {
    MeshChunk(grid, c, nullptr, RowBox{0, kCells - 1, 0, kCells - 1, glm::ivec3(0), glm::ivec3(kCells - 1)}, out);
}

void ChunkMesher::Remesh(const DensityGrid& grid, ChunkCoord c, glm::ivec3 lo, glm::ivec3 hi, ChunkMesh& out) {
    // The rows just after a changed one are meshed too: they use its vertices, whose order
    // may have changed, and once meshed their own vertices keep their old order.
    // Only the changed cells work their vertices out; the others' are the old ones.
    lo = glm::max(lo, glm::ivec3(0));
    hi = glm::min(hi, glm::ivec3(kCells - 1));
    MeshChunk(grid, c, &out, RowBox{lo.y, hi.y + 1, lo.z, hi.z + 1, lo, hi}, out);
}

}  // namespace engine
