#include "engine/physics/internal/TriangleGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/BackgroundWorker.h"

namespace engine::detail {

namespace {

// Closest point on triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 ClosestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Two-sided ray/triangle test; t along dir (not normalised).
bool RayTriangle(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, const Vector3& c, float& t) {
    const Vector3 e1 = b - a, e2 = c - a;
    const Vector3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    const Vector3 s = o - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0 || u > 1) return false;
    const Vector3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) * inv;
    if (v < 0 || u + v > 1) return false;
    t = glm::dot(e2, q) * inv;
    return t >= 0;
}

}  // namespace

void TriangleGrid::Clear() {
    // A background build not begun yet is dropped; one under way is waited for.
    int queued = kQueued;
    if (!background_.compare_exchange_strong(queued, kNoBuild, std::memory_order_acq_rel)) Settle();
    vertices_ = nullptr;
    vertexCount_ = 0;
    scale_ = Vector3(1);
    triangles_ = nullptr;
    triangleIndices_ = givenIndices_ = 0;
    ownVertices_.clear();
    ownTriangles_.clear();
    sharedVertices_.reset();
    sharedIndices_.reset();
    sorted_ = true;
    cellStart_.assign(2, 0);
    cellItems_.clear();
    cellsBuilt_ = true;
    dims_[0] = dims_[1] = dims_[2] = 1;
    min_ = max_ = Vector3(0);
}

void TriangleGrid::Release() { Clear(); }

void TriangleGrid::Complete() const {
    if (!cellsBuilt_) BuildCells();  // sorts the triangles out first
}

void TriangleGrid::BuildInBackground(std::shared_ptr<const TriangleGrid> grid) {
    if (!grid || grid->cellsBuilt_) return;
    grid->background_.store(kQueued, std::memory_order_release);
    // The job does not keep the grid: one its owner has done with (or has built itself on a
    // query and recycled since) is not held up waiting for the worker to pass by. A full
    // queue drops the job, and the first query builds the grid.
    const bool queued = BackgroundWorker::Get().TryPost([weak = std::weak_ptr<const TriangleGrid>(grid)] {
        const std::shared_ptr<const TriangleGrid> grid = weak.lock();
        int queued = kQueued;
        if (!grid || !grid->background_.compare_exchange_strong(queued, kRunning, std::memory_order_acq_rel)) return;
        grid->Complete();
        grid->background_.store(kNoBuild, std::memory_order_release);
        grid->background_.notify_all();
    }) != 0;
    if (!queued) grid->background_.store(kNoBuild, std::memory_order_release);
}

void TriangleGrid::Join() const {
    int queued = kQueued;
    if (background_.compare_exchange_strong(queued, kRunning, std::memory_order_acq_rel)) {
        Complete();  // the worker has not begun: cheaper than waiting for it
        background_.store(kNoBuild, std::memory_order_release);
        return;
    }
    // The worker is building it: sleep until it says it is done.
    for (int state = background_.load(std::memory_order_acquire); state != kNoBuild;
         state = background_.load(std::memory_order_acquire))
        background_.wait(state, std::memory_order_acquire);
}

bool TriangleGrid::Adopt(const std::vector<Vector3>& vertices, const Vector3& scale, const std::vector<uint32_t>& indices,
                         std::string& error) {
    if (indices.size() % 3 != 0) {
        error = "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
        return false;
    }
    // Straight passes whose tests are folded into one value each, so they vectorise.
    constexpr float kBig = std::numeric_limits<float>::max();
    Vector3 lo(kBig), hi(-kBig);
    bool finite = true;
    for (const Vector3& given : vertices) {
        const Vector3 v = given * scale;
        finite &= std::abs(v.x) <= kBig && std::abs(v.y) <= kBig && std::abs(v.z) <= kBig;
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    if (!finite) {
        error = "a vertex is not a finite number";
        return false;
    }
    // With fewer than 2^31 vertices an index is out of range exactly when it or its distance
    // below the last vertex has the sign bit set.
    const uint32_t last = static_cast<uint32_t>(vertices.size()) - 1;  // wraps when there are none
    uint32_t outside = 0;
    for (const uint32_t i : indices) outside |= i | (last - i);
    if ((outside >> 31) != 0 || vertices.size() >= (size_t{1} << 31))
        for (uint32_t i : indices)
            if (i >= vertices.size()) {
                error = "index " + std::to_string(i) + " is out of range of " + std::to_string(vertices.size()) + " vertices";
                return false;
            }
    vertices_ = vertices.data();
    vertexCount_ = vertices.size();
    scale_ = scale;
    triangles_ = indices.data();
    triangleIndices_ = givenIndices_ = indices.size();
    if (!indices.empty()) {
        min_ = lo;
        max_ = hi;
        sorted_ = cellsBuilt_ = false;
    }
    return true;
}

bool TriangleGrid::Build(const std::vector<Vector3>& vertices, const Vector3& scale, const std::vector<uint32_t>& indices,
                         std::string& error) {
    Clear();
    if (!Adopt(vertices, scale, indices, error)) return Clear(), false;
    ownVertices_.assign(vertices.begin(), vertices.end());
    ownTriangles_.assign(indices.begin(), indices.end());
    vertices_ = ownVertices_.data();
    triangles_ = ownTriangles_.data();
    return true;
}

bool TriangleGrid::Build(std::shared_ptr<const std::vector<Vector3>> vertices, const Vector3& scale,
                         std::shared_ptr<const std::vector<uint32_t>> indices, std::string& error) {
    Clear();
    static const std::vector<Vector3> kNoVertices;
    static const std::vector<uint32_t> kNoIndices;
    if (!Adopt(vertices ? *vertices : kNoVertices, scale, indices ? *indices : kNoIndices, error)) return Clear(), false;
    sharedVertices_ = std::move(vertices);
    sharedIndices_ = std::move(indices);
    return true;
}

void TriangleGrid::SortTriangles() const {
    sorted_ = true;
    if (scale_ != Vector3(1)) {
        // Queries read scaled vertices from here on, made once instead of on every read (the
        // grid's own copy, if it has one, is scaled in place).
        ownVertices_.resize(vertexCount_);
        for (size_t i = 0; i < vertexCount_; ++i) ownVertices_[i] = vertices_[i] * scale_;
        vertices_ = ownVertices_.data();
        scale_ = Vector3(1);
    }
    const uint32_t* const from = triangles_;
    const size_t given = triangleIndices_;
    // Kept triangles are moved down only once one has been dropped: in place over the
    // grid's own copy, or over a copy then made of the shared indices.
    uint32_t* out = nullptr;
    size_t kept = 0;
    double area = 0;
    for (size_t i = 0; i < given; i += 3) {
        const uint32_t ia = from[i], ib = from[i + 1], ic = from[i + 2];
        const Vector3& a = vertices_[ia];
        const Vector3 n = glm::cross(vertices_[ib] - a, vertices_[ic] - a);
        const float twice2 = glm::dot(n, n);
        if (!(twice2 > 1e-20f)) {
            if (!out) {
                if (from != ownTriangles_.data()) ownTriangles_.assign(from, from + given);
                out = ownTriangles_.data();
            }
            continue;
        }
        area += 0.5 * std::sqrt(twice2);
        if (out) {
            out[kept] = ia;
            out[kept + 1] = ib;
            out[kept + 2] = ic;
        }
        kept += 3;
    }
    if (out) {
        ownTriangles_.resize(kept);
        triangles_ = ownTriangles_.data();
    }
    triangleIndices_ = kept;
    const size_t n = kept / 3;
    if (n == 0) return;

    // Cells about as wide as a triangle or two keep a handful of triangles per cell on a
    // surface mesh; the cap bounds memory for meshes of few, huge triangles.
    const Vector3 extent = glm::max(max_ - min_, Vector3(1e-4f));
    float cell = std::sqrt(static_cast<float>(2.0 * area / n)) * 2.5f;
    cell = std::max(cell, std::max(extent.x, std::max(extent.y, extent.z)) / 512.0f);
    const double maxCells = std::max<double>(64.0, 4.0 * n);
    auto cellsFor = [&](float s) {
        return (std::floor(extent.x / s) + 1) * (std::floor(extent.y / s) + 1) * (std::floor(extent.z / s) + 1);
    };
    while (cellsFor(cell) > maxCells) cell *= 1.25f;
    cell_ = cell;
    invCell_ = 1.0f / cell;
    origin_ = min_;
    for (int k = 0; k < 3; ++k) dims_[k] = static_cast<int>(std::floor(extent[k] * invCell_)) + 1;
}

void TriangleGrid::BuildCells() const {
    cellsBuilt_ = true;
    if (!sorted_) SortTriangles();  // not through triangleCount: a background build runs this
    const size_t n = triangleIndices_ / 3;
    if (n == 0) return;
    const int nx = dims_[0], ny = dims_[1], nz = dims_[2];
    const size_t cells = static_cast<size_t>(nx) * ny * nz;

    // Counting sort of triangles into the cells their boxes overlap. The first pass lists
    // every (cell, triangle) pair in triangle order; counting and placing then walk that
    // list, so each cell holds its triangles in ascending order.
    // Scratch shared by every grid a thread builds, so a new grid allocates only what it keeps:
    // the pairs (cell << 32 | triangle) and each cell's next free slot.
    thread_local std::vector<uint64_t> pairs;
    thread_local std::vector<uint32_t> fill;
    pairs.resize(8 * n);
    const float inv = invCell_;
    const Vector3 o = origin_;
    auto toCell = [&](float v, float base, int dim) {
        const int c = static_cast<int>((v - base) * inv);  // v >= base: truncation is floor
        return c < 0 ? 0 : c >= dim ? dim - 1 : c;
    };
    // Most triangles are smaller than a cell and overlap one or two cells on each axis:
    // those write the cells of the 2 x 2 x 2 block their range picks with eight stores and
    // no branch, keeping as many as the block has. Bigger ones loop over their whole range.
    const size_t sy = static_cast<size_t>(nx), sz = static_cast<size_t>(nx) * ny;
    const uint64_t cornerOffset[8] = {0, 1, sy, sy + 1, sz, sz + 1, sz + sy, sz + sy + 1};
    // For each block shape (bit k: two cells on axis k), its corners first, in any order.
    static constexpr uint8_t kCorners[8][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 0, 0, 0, 0},
        {0, 4, 0, 0, 0, 0, 0, 0}, {0, 1, 4, 5, 0, 0, 0, 0}, {0, 2, 4, 6, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7}};
    size_t count = 0;
    for (size_t t = 0; t < n; ++t) {
        Vector3 a, b, c;
        Triangle(static_cast<uint32_t>(t), a, b, c);
        const Vector3 tlo = glm::min(a, glm::min(b, c)), thi = glm::max(a, glm::max(b, c));
        const int x0 = toCell(tlo.x, o.x, nx), x1 = toCell(thi.x, o.x, nx);
        const int y0 = toCell(tlo.y, o.y, ny), y1 = toCell(thi.y, o.y, ny);
        const int z0 = toCell(tlo.z, o.z, nz), z1 = toCell(thi.z, o.z, nz);
        const int ex = x1 - x0, ey = y1 - y0, ez = z1 - z0;
        if ((ex | ey | ez) <= 1) {
            const int shape = ex | ey << 1 | ez << 2;
            const uint64_t base = (static_cast<uint64_t>(z0) * sz + static_cast<uint64_t>(y0) * sy + x0) << 32 | t;
            uint64_t* out = pairs.data() + count;
            for (int k = 0; k < 8; ++k) out[k] = base + (cornerOffset[kCorners[shape][k]] << 32);
            count += size_t{1} << (ex + ey + ez);
            continue;
        }
        // Room for this one's cells and eight for each triangle still to come.
        const size_t m = static_cast<size_t>(ex + 1) * (ey + 1) * (ez + 1);
        if (const size_t need = count + m + 8 * (n - t - 1); need > pairs.size()) pairs.resize(need + need / 2);
        for (int z = z0; z <= z1; ++z)
            for (int y = y0; y <= y1; ++y) {
                const uint64_t row = (static_cast<uint64_t>(z) * ny + y) * nx;
                for (int x = x0; x <= x1; ++x) pairs[count++] = (row + x) << 32 | t;
            }
    }
    cellStart_.assign(cells + 1, 0);
    uint32_t* start = cellStart_.data();
    for (size_t i = 0; i < count; ++i) ++start[(pairs[i] >> 32) + 1];
    for (size_t i = 1; i <= cells; ++i) start[i] += start[i - 1];
    cellItems_.resize(count);
    fill.assign(cellStart_.begin(), cellStart_.end() - 1);
    uint32_t* items = cellItems_.data();
    uint32_t* next = fill.data();
    for (size_t i = 0; i < count; ++i) items[next[pairs[i] >> 32]++] = static_cast<uint32_t>(pairs[i]);
    if (pairs.capacity() > (size_t{1} << 20)) {  // a huge mesh's scratch is not kept
        pairs = {};
        fill = {};
    }
    seen_.assign(n, 0);
    query_ = 0;
}

void TriangleGrid::CellRange(const Vector3& lo, const Vector3& hi, int r0[3], int r1[3]) const {
    for (int k = 0; k < 3; ++k) {
        r0[k] = std::clamp(static_cast<int>(std::floor((lo[k] - origin_[k]) * invCell_)), 0, dims_[k] - 1);
        r1[k] = std::clamp(static_cast<int>(std::floor((hi[k] - origin_[k]) * invCell_)), 0, dims_[k] - 1);
    }
}

bool TriangleGrid::Raycast(const Vector3& o, const Vector3& d, float maxT, float& tHit, Vector3& normal,
                           uint32_t& triangle) const {
    if (!mayHaveTriangles()) return false;
    // Clip the ray to the grid's box.
    float t0 = 0, t1 = maxT;
    if (!ClipRayToBox(o, d, min_, max_, t0, t1)) return false;
    if (!ReadyToQuery()) return false;
    if (++query_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        query_ = 1;
    }
    // Walk the cells along the ray (Amanatides & Woo), nearest first.
    const Vector3 start = o + d * t0;
    int cell[3], step[3];
    float tMax[3], tDelta[3];
    for (int k = 0; k < 3; ++k) {
        cell[k] = std::clamp(static_cast<int>(std::floor((start[k] - origin_[k]) * invCell_)), 0, dims_[k] - 1);
        if (d[k] > 0) {
            step[k] = 1;
            tMax[k] = t0 + ((origin_[k] + (cell[k] + 1) * cell_) - start[k]) / d[k];
            tDelta[k] = cell_ / d[k];
        } else if (d[k] < 0) {
            step[k] = -1;
            tMax[k] = t0 + ((origin_[k] + cell[k] * cell_) - start[k]) / d[k];
            tDelta[k] = -cell_ / d[k];
        } else {
            step[k] = 0;
            tMax[k] = tDelta[k] = std::numeric_limits<float>::infinity();
        }
    }
    float best = maxT;
    bool hit = false;
    for (;;) {
        VisitCell(cell[0], cell[1], cell[2], [&](uint32_t t, const Vector3& a, const Vector3& b, const Vector3& c) {
            float th;
            if (RayTriangle(o, d, a, b, c, th) && th <= best) {
                best = th;
                hit = true;
                triangle = t;
                normal = glm::normalize(glm::cross(b - a, c - a));
            }
        });
        const int k = tMax[0] < tMax[1] ? (tMax[0] < tMax[2] ? 0 : 2) : (tMax[1] < tMax[2] ? 1 : 2);
        // Everything nearer than the next cell's entry has been seen.
        if (tMax[k] > std::min(best, t1)) break;
        cell[k] += step[k];
        if (cell[k] < 0 || cell[k] >= dims_[k]) break;
        tMax[k] += tDelta[k];
    }
    if (!hit) return false;
    if (glm::dot(normal, d) > 0) normal = -normal;
    tHit = best;
    return true;
}

Vector3 TriangleGrid::ClosestPoint(const Vector3& p) const {
    if (empty()) return p;
    // Grow a box around p until it holds a triangle nearer than the box's half width.
    const Vector3 clamped = glm::clamp(p, min_, max_);
    float half = std::max(cell_, glm::length(p - clamped) + cell_);
    const float whole = glm::length(max_ - min_) + glm::length(p - clamped) + cell_;
    Vector3 best = p;
    float bestD2 = std::numeric_limits<float>::max();
    for (;;) {
        ForEachInBox(p - Vector3(half), p + Vector3(half), [&](uint32_t, const Vector3& a, const Vector3& b, const Vector3& c) {
            const Vector3 q = ClosestOnTriangle(p, a, b, c);
            const float d2 = glm::dot(q - p, q - p);
            if (d2 < bestD2) {
                bestD2 = d2;
                best = q;
            }
        });
        if (bestD2 <= half * half || half > whole) break;
        half *= 2;
    }
    return best;
}

}  // namespace engine::detail
