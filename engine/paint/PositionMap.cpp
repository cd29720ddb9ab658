/*
 * Turns a mesh's UV layout into a table that leads from a grid cell to the texels whose surface
 * points fall in it, and keeps the latest tables for reuse. Build works in passes that must run in
 * this order: rasterise the points, add the gutter, size the grid, count texels per cell, place
 * them, then pack points into bytes and neighbours into runs. Shared puts a short list, most
 * recently used first, in front of Build. One mutex guards that list, not the maps, which are
 * handed out const.
 */
#include "engine/paint/PositionMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "engine/paint/PaintableTexture.h"

namespace engine {
namespace {

// Holds its own copy of the mesh, so a later request can be compared by content after the first
// caller's mesh has changed or gone.
struct Kept {
    PaintMesh mesh;
    int width = 0, height = 0;
    std::shared_ptr<const PositionMap> map;
};

// A planet scene paints three meshes (the shell, the clouds' shell, the ring); a few more
// leave room for tests and other scenes without holding many megabytes.
constexpr size_t kKeptMaps = 4;

// A function-local static is built on first use, so callers running during static initialisation
// find it ready.
std::mutex& KeptMutex() {
    static std::mutex m;
    return m;
}
std::vector<Kept>& KeptMaps() {
    static std::vector<Kept> kept;
    return kept;
}

// Exact comparison: the same triangles listed in another order count as a different mesh. Vectors
// of unequal length differ without a look at their elements.
bool SameMesh(const PaintMesh& a, const PaintMesh& b) {
    return a.positions == b.positions && a.uvs == b.uvs && a.indices == b.indices;
}

}  // namespace

std::shared_ptr<const PositionMap> PositionMap::Shared(const PaintMesh& mesh, int width, int height) {
    {
        std::lock_guard lock(KeptMutex());
        std::vector<Kept>& kept = KeptMaps();
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].width == width && kept[i].height == height && SameMesh(kept[i].mesh, mesh)) {
                // Moves the hit to the front and shifts those before it back by one: a hit on C in
                // A B C D gives C A B D. The back is thus the entry to drop first.
                std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                return kept.front().map;
            }
    }
    // Built outside the lock: two threads wanting the same new map may both build it (the
    // same bytes); the second finds the first's kept and takes that instead of a duplicate.
    auto map = std::make_shared<const PositionMap>(Build(mesh, width, height));
    std::lock_guard lock(KeptMutex());
    std::vector<Kept>& kept = KeptMaps();
    for (const Kept& k : kept)
        if (k.width == width && k.height == height && SameMesh(k.mesh, mesh)) return k.map;
    kept.insert(kept.begin(), Kept{mesh, width, height, map});
    // Drops the entry at the back; its map lives on while a texture still holds it.
    if (kept.size() > kKeptMaps) kept.resize(kKeptMaps);
    return map;
}

// Runs store texel x and y in 16 bits, so width and height must not exceed 65536.
PositionMap PositionMap::Build(const PaintMesh& mesh, int width, int height) {
    PositionMap m;
    // Rasterise every triangle at texel centres; the first triangle to cover a texel owns it.
    std::vector<Vector3> point(static_cast<size_t>(width) * height);
    std::vector<uint8_t> covered(point.size(), 0);
    double area = 0;
    // A vertex needs both a position and a UV, so the shorter array sets the index limit.
    const size_t nv = std::min(mesh.positions.size(), mesh.uvs.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= nv || i1 >= nv || i2 >= nv) continue;
        const Vector2 size(width, height);
        const Vector2 a = mesh.uvs[i0] * size, b = mesh.uvs[i1] * size, c = mesh.uvs[i2] * size;
        // Twice the signed area in texels. Its sign cancels in the weights below, so either
        // winding works; a triangle with almost no UV area is skipped before the division.
        const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(det) < 1e-12f) continue;
        area += 0.5 * glm::length(glm::cross(mesh.positions[i1] - mesh.positions[i0], mesh.positions[i2] - mesh.positions[i0]));
        // The box is clamped to the texture: UVs outside 0..1 are cut off, not wrapped.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        // The slight tolerance keeps rounding from leaving a texel centre on a shared edge outside
        // both triangles.
        const float eps = -1e-5f;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                if (covered[i]) continue;
                const Vector2 p(x + 0.5f, y + 0.5f);
                // Barycentric weights of the texel centre. With a (0,0), b (4,0), c (0,4) and p
                // (1.5,0.5), det is 16, so w1 = 6/16 = 0.375, w2 = 2/16 = 0.125 and w0 = 0.5.
                const float w1 = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / det;
                const float w2 = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / det;
                const float w0 = 1 - w1 - w2;
                if (w0 < eps || w1 < eps || w2 < eps) continue;
                point[i] = mesh.positions[i0] * w0 + mesh.positions[i1] * w1 + mesh.positions[i2] * w2;
                covered[i] = 1;
            }
    }
    // A texel's worth of gutter, so bilinear filtering at UV seams reads painted texels.
    std::vector<uint8_t> mapped = covered;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (covered[i]) continue;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= width || ny[k] >= height) continue;
                const size_t j = static_cast<size_t>(ny[k]) * width + nx[k];
                // Asks covered, not mapped; otherwise a texel just filled would feed the next one
                // and the gutter would spread along the scan.
                if (!covered[j]) continue;
                point[i] = point[j];
                mapped[i] = 1;
                break;
            }
        }

    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    size_t count = 0;
    for (size_t i = 0; i < point.size(); ++i)
        if (mapped[i]) {
            lo = glm::min(lo, point[i]);
            hi = glm::max(hi, point[i]);
            ++count;
        }
    // With no texel mapped the map keeps its empty tables, and lo and hi hold no real bounds.
    if (count == 0) return m;
    // Cells about sixteen texels wide on the surface: fine enough that a brush visits few
    // texels outside it, coarse enough that walking the cells near a brush costs little.
    m.cellSize = static_cast<float>(std::sqrt(256.0 * std::max(area, 1e-12) / count));
    const Vector3 extent = hi - lo;
    // Dividing by 511 holds an axis to about 512 cells: an extent of 1022 forces cells of at least
    // 2. The last floor avoids a zero size when all points coincide.
    m.cellSize = std::max({m.cellSize, extent.x / 511, extent.y / 511, extent.z / 511, 1e-6f});
    m.gridMin = lo;
    m.gridDim = glm::ivec3(glm::floor(extent / m.cellSize)) + 1;
    const size_t cells = static_cast<size_t>(m.gridDim.x) * m.gridDim.y * m.gridDim.z;
    auto cellOf = [&](const Vector3& p) {
        const glm::ivec3 c = glm::clamp(glm::ivec3((p - m.gridMin) / m.cellSize), glm::ivec3(0), m.gridDim - 1);
        // x runs fastest, then y, then z; the occupied rows and the decoding of c further down
        // rely on this order.
        return (static_cast<size_t>(c.z) * m.gridDim.y + c.y) * m.gridDim.x + c.x;
    };
    // Counts go one slot up so the running sum yields starts: counts 2, 0, 3 become 0, 2, 2, 5.
    m.cellStart.assign(cells + 1, 0);
    for (size_t i = 0; i < point.size(); ++i)
        if (mapped[i]) ++m.cellStart[cellOf(point[i]) + 1];
    for (size_t c = 0; c < cells; ++c) m.cellStart[c + 1] += m.cellStart[c];
    m.occupiedWords = (m.gridDim.x + 63) / 64;
    m.occupied.assign(static_cast<size_t>(m.gridDim.y) * m.gridDim.z * m.occupiedWords, 0);
    for (size_t c = 0; c < cells; ++c)
        if (m.cellStart[c + 1] > m.cellStart[c]) {
            const size_t row = c / m.gridDim.x, x = c % m.gridDim.x;
            // Cell x = 70 of a row is bit 6 of that row's word 1.
            m.occupied[row * m.occupiedWords + x / 64] |= uint64_t{1} << (x % 64);
        }
    // next holds the next free slot of each cell. Scanning the texture row by row leaves a cell's
    // texels in ascending order, which the run joining below needs.
    std::vector<uint32_t> next(m.cellStart.begin(), m.cellStart.end() - 1);
    std::vector<uint32_t> texelOfSlot(count);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (mapped[i]) texelOfSlot[next[cellOf(point[i])]++] = static_cast<uint32_t>(i);
        }
    m.qx.resize(count + kPointPadding), m.qy.resize(count + kPointPadding), m.qz.resize(count + kPointPadding);
    m.runStart.assign(cells + 1, 0);
    m.runs.clear();
    const float toByte = 255.0f / m.cellSize;
    for (size_t c = 0; c < cells; ++c) {
        const glm::ivec3 cc(static_cast<int>(c % m.gridDim.x), static_cast<int>(c / m.gridDim.x % m.gridDim.y),
                            static_cast<int>(c / (static_cast<size_t>(m.gridDim.x) * m.gridDim.y)));
        const Vector3 cellMin = m.gridMin + Vector3(cc) * m.cellSize;
        for (uint32_t slot = m.cellStart[c]; slot < m.cellStart[c + 1]; ++slot) {
            const uint32_t i = texelOfSlot[slot];
            // Rounds to the nearest step: in a cell of size 0.5, an offset of 0.1 is 0.1 * 510 +
            // 0.5 = 51.5, stored as 51.
            const Vector3 q = glm::clamp((point[i] - cellMin) * toByte + 0.5f, Vector3(0.0f), Vector3(255.0f));
            m.qx[slot] = static_cast<uint8_t>(q.x), m.qy[slot] = static_cast<uint8_t>(q.y), m.qz[slot] = static_cast<uint8_t>(q.z);
            const uint16_t x = static_cast<uint16_t>(i % width), y = static_cast<uint16_t>(i / width);
            // The slot test comes first: it stops a run from reaching into the next cell and keeps
            // back() off an empty list.
            if (slot > m.cellStart[c] && m.runs.back().y == y && m.runs.back().x + m.runs.back().length == x &&
                m.runs.back().length < 65535) {
                ++m.runs.back().length;
            } else {
                m.runs.push_back({x, y, 1});
            }
        }
        m.runStart[c + 1] = static_cast<uint32_t>(m.runs.size());
    }
    return m;
}

void PositionMap::ClearShared() {
    std::lock_guard lock(KeptMutex());
    KeptMaps().clear();
}

}  // namespace engine
