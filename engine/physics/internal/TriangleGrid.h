// A flat triangle list with a uniform grid over it, built in linear time. Mesh colliders
// that change on every carve use it instead of a BVH: building one for ~10,000 triangles
// costs a fraction of a millisecond. Queries visit only the cells a box or ray touches.
// Build only checks the mesh, takes it and finds its bounds (straight passes over the
// arrays); the triangles are sorted out (degenerate ones dropped, the cells laid out and
// filled) when first needed, so a grid replaced again before anything touches it (a chunk
// next to a carve that nothing stands on) never pays for them, and a carve's cost follows
// the chunks something asks about. The grid a query sees is the same either way.
// Built over shared arrays (a MeshCollider's own, which never change once shared) the grid
// copies nothing up front: it checks and bounds the vertices times the scale as it reads
// them, and makes its scaled copy (unless the scale is one) and its copy of the indices
// (only if it has degenerate triangles to drop) when it sorts the triangles out. A mesh
// nothing asks about is then copied once on its way into the collider.
// A caller that will query soon can hand the sorting and the cells to the engine's
// background worker (BuildInBackground); the first query then waits for them, or does them
// itself if the worker has not begun. Queries are not thread-safe (one thread at a time).
// Plain engine math, no Bullet: MeshCollider keeps one and the physics backend wraps it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine::detail {

class TriangleGrid {
public:
    // Builds from vertices and triangle indices, each vertex multiplied by `scale` into the
    // collider's space. Degenerate triangles are dropped. Returns false with `error` set when
    // the input is unusable (index out of range, count not a multiple of 3, non-finite
    // vertex); the grid is then empty. A grid built again reuses its memory.
    bool Build(const std::vector<Vector3>& vertices, const Vector3& scale, const std::vector<uint32_t>& indices,
               std::string& error);
    // The same grid over arrays the caller shares and no one changes while the grid holds
    // them, read in place instead of copied.
    bool Build(std::shared_ptr<const std::vector<Vector3>> vertices, const Vector3& scale,
               std::shared_ptr<const std::vector<uint32_t>> indices, std::string& error);
    // Lets go of shared arrays (the grid is then empty), so their owner may reuse them.
    void Release();
    // Sorts the triangles out and lays out the cells on the background worker
    // (BackgroundWorker), so the thread that queries next finds them ready. Call before the
    // grid is handed to any query. It rides the worker's next wake: in a world that batches
    // the worker (BackgroundFrameBatch) that is the frame's next flush.
    static void BuildInBackground(std::shared_ptr<const TriangleGrid> grid);

    // Without degenerate triangles (sorts them out first if need be).
    bool empty() const { return triangleCount() == 0; }
    size_t triangleCount() const {
        Settle();
        if (!sorted_) SortTriangles();
        return triangleIndices_ / 3;
    }
    // False only when the mesh had no triangles at all; asks for no sorting.
    bool mayHaveTriangles() const { return givenIndices_ != 0; }
    // The box of every vertex, known from Build on.
    const Vector3& boundsMin() const { return min_; }
    const Vector3& boundsMax() const { return max_; }
    // Triangle t, t below triangleCount() (asked first: it waits for a background build).
    void Triangle(uint32_t t, Vector3& a, Vector3& b, Vector3& c) const {
        a = vertices_[triangles_[3 * t]];
        b = vertices_[triangles_[3 * t + 1]];
        c = vertices_[triangles_[3 * t + 2]];
    }
    // Calls `visit(triangleIndex, a, b, c)` (its corners) once for each triangle whose box
    // overlaps [lo, hi]. Inline,
    // so Bullet's per-triangle narrowphase and the sphere queries call their visitor directly.
    template <class Visit>
    void ForEachInBox(const Vector3& lo, const Vector3& hi, Visit&& visit) const {
        if (!mayHaveTriangles()) return;
        if (lo.x > max_.x || lo.y > max_.y || lo.z > max_.z || hi.x < min_.x || hi.y < min_.y || hi.z < min_.z) return;
        if (!ReadyToQuery()) return;
        if (++query_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            query_ = 1;
        }
        int r0[3], r1[3];
        CellRange(lo, hi, r0, r1);
        for (int z = r0[2]; z <= r1[2]; ++z)
            for (int y = r0[1]; y <= r1[1]; ++y)
                for (int x = r0[0]; x <= r1[0]; ++x) {
                    VisitCell(x, y, z, [&](uint32_t t, const Vector3& a, const Vector3& b, const Vector3& c) {
                        const Vector3 tlo = glm::min(a, glm::min(b, c)), thi = glm::max(a, glm::max(b, c));
                        if (tlo.x > hi.x || tlo.y > hi.y || tlo.z > hi.z || thi.x < lo.x || thi.y < lo.y || thi.z < lo.z)
                            return;
                        visit(t, a, b, c);
                    });
                }
    }
    // Nearest hit along origin + dir * t for t in [0, maxT]; dir need not be unit length.
    bool Raycast(const Vector3& origin, const Vector3& dir, float maxT, float& tHit, Vector3& normal,
                 uint32_t& triangle) const;
    Vector3 ClosestPoint(const Vector3& p) const;

private:
    // Waits for a background build, or does it here if it has not begun.
    void Settle() const {
        if (background_.load(std::memory_order_acquire) != kNoBuild) Join();
    }
    // Settles, lays the cells out if no one has, and answers whether there is a triangle
    // to query.
    bool ReadyToQuery() const {
        Settle();
        if (!cellsBuilt_) BuildCells();  // sorts the triangles out first
        return triangleIndices_ != 0;
    }
    void Join() const;
    // Sorts the triangles out and lays out the cells, if not done yet.
    void Complete() const;
    void SortTriangles() const;
    void BuildCells() const;
    void CellRange(const Vector3& lo, const Vector3& hi, int r0[3], int r1[3]) const;
    // Calls visit(t, a, b, c) for each triangle listed in cell (x, y, z) that this query has
    // not seen yet, and marks it seen.
    template <class Visit>
    void VisitCell(int x, int y, int z, Visit&& visit) const {
        const size_t cellIndex = (static_cast<size_t>(z) * dims_[1] + y) * dims_[0] + x;
        for (uint32_t i = cellStart_[cellIndex]; i < cellStart_[cellIndex + 1]; ++i) {
            const uint32_t t = cellItems_[i];
            if (seen_[t] == query_) continue;
            seen_[t] = query_;
            Vector3 a, b, c;
            Triangle(t, a, b, c);
            visit(t, a, b, c);
        }
    }

    // Checks the indices against the vertex count and finds the bounds of the vertices
    // times `scale`; on success the grid reads these arrays.
    bool Adopt(const std::vector<Vector3>& vertices, const Vector3& scale, const std::vector<uint32_t>& indices,
               std::string& error);
    void Clear();

    // The vertices (as given times scale_, which is one once sorted_) and 3 indices per
    // triangle: either the grid's own copies or the shared arrays themselves. Degenerate
    // triangles are left out once sorted_ (in a copy when the indices are shared).
    mutable const Vector3* vertices_ = nullptr;
    mutable Vector3 scale_{1};
    size_t vertexCount_ = 0;
    mutable const uint32_t* triangles_ = nullptr;
    mutable size_t triangleIndices_ = 0;
    mutable std::vector<Vector3> ownVertices_;
    mutable std::vector<uint32_t> ownTriangles_;
    std::shared_ptr<const std::vector<Vector3>> sharedVertices_;
    std::shared_ptr<const std::vector<uint32_t>> sharedIndices_;
    mutable bool sorted_ = true;
    // Filled by the first query after a build.
    mutable std::vector<uint32_t> cellStart_;   // per cell, into cellItems_ (size cells + 1)
    mutable std::vector<uint32_t> cellItems_;
    mutable bool cellsBuilt_ = true;
    Vector3 min_{0}, max_{0};
    // The cell lattice, laid out with the sorted triangles.
    mutable Vector3 origin_{0};
    mutable float cell_ = 1, invCell_ = 1;
    mutable int dims_[3] = {1, 1, 1};
    mutable std::vector<uint32_t> seen_;  // per-triangle query stamps so a triangle is visited once
    mutable uint32_t query_ = 0;
    size_t givenIndices_ = 0;  // as built, degenerate triangles included
    // A build handed to the background worker: queued until a thread claims it, running until
    // done.
    static constexpr int kNoBuild = 0, kQueued = 1, kRunning = 2;
    mutable std::atomic<int> background_{kNoBuild};
};

// Clips the ray o + t d, t in [t0, t1], to the box lo..hi; false when it misses the box.
inline bool ClipRayToBox(const Vector3& o, const Vector3& d, const Vector3& lo, const Vector3& hi, float& t0, float& t1) {
    for (int k = 0; k < 3; ++k) {
        if (std::abs(d[k]) < 1e-20f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace engine::detail
