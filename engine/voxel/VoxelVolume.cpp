#include "engine/voxel/VoxelVolume.h"

#include <tbb/blocked_range.h>
#include <tbb/combinable.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <stb/stb_perlin.h>

#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "engine/core/CpuFeatures.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Transform.h"
#include "engine/voxel/ChunkMesher.h"

namespace engine {
namespace {

struct EditTally {
    int64_t changed = 0;
    int64_t solidDelta = 0;
    glm::ivec3 lo{INT32_MAX};
    glm::ivec3 hi{INT32_MIN};
    // Per chunk: whether a changed sample reaches its mesh (empty until one does).
    std::vector<uint8_t> reached;
    void Add(const EditTally& o) {
        changed += o.changed;
        solidDelta += o.solidDelta;
        lo = glm::min(lo, o.lo);
        hi = glm::max(hi, o.hi);
        if (o.reached.empty()) return;
        if (reached.empty()) {
            reached = o.reached;
            return;
        }
        for (size_t i = 0; i < reached.size(); ++i) reached[i] |= o.reached[i];
    }
};

// Boxes smaller than this are edited on the calling thread: a laser-sized edit is done
// before a worker would have woken up.
constexpr int64_t kParallelEditSamples = 32 * 32 * 32;
// Re-meshing this many chunks or fewer stays on the calling thread too: waking the
// workers costs more than a laser's handful of chunks, and idle workers spin afterwards,
// taking the core the main thread needs on a two-core machine.
constexpr size_t kParallelMeshChunks = 8;
// A changed sample is a corner of the cells just below and above it, and feeds the gradients
// of its neighbours, whose vertices lie one cell further out: it reaches the meshes of the
// cells from two below it to one above it on each axis.
constexpr int kReachBelow = 2;
constexpr int kReachAbove = 1;

// What a Set edit changed along one row of samples.
struct RowChange {
    int64_t changed = 0;
    int64_t solidDelta = 0;
    int lo = INT32_MAX, hi = INT32_MIN;  // the first and last sample changed
    uint64_t chunks = 0;                 // the chunks along x the changes reach
};

// A Set edit along one row of samples, x0 .. x0 + n - 1, written in place. The sphere
// replaces the old value only where it is closer to `value`, so a second identical edit
// finds nothing to change; a sample the falloff misses keeps its value. `dy2` and `dz2` are
// the row's squared offsets from the centre, added in the order a vector's length adds
// them; `reachAlong(x)` answers the chunks along x a change at x reaches.
template <class ReachAlong>
void SetRowBase(float* row, int n, int x0, float gx, float dy2, float dz2, float reach, float value,
                const ReachAlong& reachAlong, RowChange& c) {
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        const float dx = static_cast<float>(x) - gx;
        const float w = std::clamp(reach - std::sqrt(dx * dx + dy2 + dz2), 0.0f, 1.0f);
        const float old = row[i];
        if (w <= 0) continue;
        const float nv = old < value ? std::max(old, value * w) : std::min(old, value * w + VoxelVolume::kEmpty * (1 - w));
        if (nv == old) continue;
        row[i] = nv;
        ++c.changed;
        c.solidDelta += int(nv < VoxelVolume::kIsoLevel) - int(old < VoxelVolume::kIsoLevel);
        c.lo = std::min(c.lo, x);
        c.hi = x;
        c.chunks |= reachAlong(x);
    }
}

// The same, eight samples at a time and to the same bits: every step is the scalar one's
// (no fused multiply-add), and the min and max take their operands in the order that
// answers as std::min and std::max do. Eight samples span less than a chunk, so the chunks
// the changes among them reach are those the first and the last one reach.
template <class ReachAlong>
[[gnu::target("avx2")]] void SetRowAvx2(float* row, int n, int x0, float gx, float dy2, float dz2, float reach,
                                        float value, const ReachAlong& reachAlong, RowChange& c) {
    const __m256 vgx = _mm256_set1_ps(gx), vdy2 = _mm256_set1_ps(dy2), vdz2 = _mm256_set1_ps(dz2);
    const __m256 vreach = _mm256_set1_ps(reach), vvalue = _mm256_set1_ps(value);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), empty = _mm256_set1_ps(VoxelVolume::kEmpty);
    const __m256 iso = _mm256_set1_ps(VoxelVolume::kIsoLevel);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Deep inside the sphere (at least two samples clear of where the falloff starts) the
    // weight is exactly 1 and the new value exactly `value`: blocks there only compare.
    int deep0 = INT32_MAX, deep1 = INT32_MIN;
    if (const float deep2 = (reach - 3) * (reach - 3) - dy2 - dz2; reach > 3 && deep2 > 0) {
        const float half = std::sqrt(deep2);
        deep0 = static_cast<int>(std::ceil(gx - half)) + 1;
        deep1 = static_cast<int>(std::floor(gx + half)) - 1;
    }
    // The last, partial block reads and writes only the lanes inside the row.
    for (int i = 0; i < n; i += 8) {
        const int x = x0 + i;
        __m256 old, nv, changed;
        if (x >= deep0 && x + 7 <= deep1 && i + 8 <= n) {
            old = _mm256_loadu_ps(row + i);
            nv = vvalue;
            changed = _mm256_cmp_ps(nv, old, _CMP_NEQ_UQ);
        } else {
            const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
            const __m256 dx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lanes)), vgx);
            const __m256 len = _mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), vdy2), vdz2));
            const __m256 w = _mm256_min_ps(_mm256_max_ps(_mm256_sub_ps(vreach, len), zero), one);
            old = _mm256_maskload_ps(row + i, inside);
            const __m256 vw = _mm256_mul_ps(vvalue, w);
            const __m256 up = _mm256_max_ps(vw, old);  // std::max(old, vw)
            const __m256 down = _mm256_min_ps(_mm256_add_ps(vw, _mm256_mul_ps(empty, _mm256_sub_ps(one, w))), old);
            nv = _mm256_blendv_ps(down, up, _mm256_cmp_ps(old, vvalue, _CMP_LT_OQ));
            changed = _mm256_and_ps(
                _mm256_castsi256_ps(inside),
                _mm256_andnot_ps(_mm256_cmp_ps(w, zero, _CMP_LE_OQ), _mm256_cmp_ps(nv, old, _CMP_NEQ_UQ)));
        }
        const unsigned mask = static_cast<unsigned>(_mm256_movemask_ps(changed));
        if (mask == 0) continue;
        _mm256_maskstore_ps(row + i, _mm256_castps_si256(changed), nv);
        const unsigned wasSolid = static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(old, iso, _CMP_LT_OQ)));
        const unsigned isSolid = static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(nv, iso, _CMP_LT_OQ)));
        c.changed += __builtin_popcount(mask);
        c.solidDelta += __builtin_popcount(isSolid & mask) - __builtin_popcount(wasSolid & mask);
        const int first = x + __builtin_ctz(mask), last = x + 31 - __builtin_clz(mask);
        c.lo = std::min(c.lo, first);
        c.hi = last;
        c.chunks |= reachAlong(first) | reachAlong(last);
    }
}

}  // namespace

VoxelVolume::VoxelVolume(VoxelVolumeSettings settings)
    : layoutChunksPerAxis(settings.chunksPerAxis),
      layoutVoxelSize(settings.voxelSize),
      chunks_(std::max(1, settings.chunksPerAxis)),
      cells_(chunks_ * kChunkCells),
      samples_(cells_ + 1),
      voxelSize_(settings.voxelSize > 0 && std::isfinite(settings.voxelSize) ? settings.voxelSize : 0.2f),
      density_(static_cast<size_t>(samples_) * samples_ * samples_, kEmpty),
      meshes_(static_cast<size_t>(chunks_) * chunks_ * chunks_),
      changedSincePristine_(meshes_.size(), 1) {}

// A copy has the same voxels, meshes and material, but no listeners: those feed the
// original's renderer and collider.
VoxelVolume::VoxelVolume(const VoxelVolume& o)
    : Component(o),
      layoutChunksPerAxis(o.layoutChunksPerAxis),
      layoutVoxelSize(o.layoutVoxelSize),
      materialPath(o.materialPath),
      chunks_(o.chunks_),
      cells_(o.cells_),
      samples_(o.samples_),
      voxelSize_(o.voxelSize_),
      density_(o.density_),
      paint_(o.paint_),
      meshes_(o.meshes_),
      pristine_(o.pristine_),
      changedSincePristine_(o.changedSincePristine_),
      solidCount_(o.solidCount_),
      generator_(o.generator_),
      material_(o.material_) {}

VoxelVolume::~VoxelVolume() = default;

Vector3 VoxelVolume::SamplePosition(int x, int y, int z) const {
    return Vector3(x, y, z) * voxelSize_ - Vector3(halfExtent());
}

float VoxelVolume::SampleLocal(const Vector3& local) const {
    const Vector3 g = (local + Vector3(halfExtent())) / voxelSize_;
    if (!(g.x >= 0 && g.y >= 0 && g.z >= 0 && g.x <= cells_ && g.y <= cells_ && g.z <= cells_)) return kEmpty;
    const glm::ivec3 i = glm::min(glm::ivec3(glm::floor(g)), glm::ivec3(cells_ - 1));
    const Vector3 f = g - Vector3(i);
    auto at = [&](int dx, int dy, int dz) { return density_[Index(i.x + dx, i.y + dy, i.z + dz)]; };
    const float x00 = glm::mix(at(0, 0, 0), at(1, 0, 0), f.x), x10 = glm::mix(at(0, 1, 0), at(1, 1, 0), f.x);
    const float x01 = glm::mix(at(0, 0, 1), at(1, 0, 1), f.x), x11 = glm::mix(at(0, 1, 1), at(1, 1, 1), f.x);
    return glm::mix(glm::mix(x00, x10, f.y), glm::mix(x01, x11, f.y), f.z);
}

Matrix4 VoxelVolume::WorldToLocal() const {
    const Transform* t = transform();
    return t ? t->worldToLocalMatrix() : Matrix4(1.0f);
}

float VoxelVolume::LocalScale() const {
    const Transform* t = transform();
    if (!t) return 1.0f;
    const Vector3 s = glm::abs(t->lossyScale());
    const float mean = (s.x + s.y + s.z) / 3.0f;
    return mean > 1e-12f ? mean : 1.0f;
}

VoxelEditResult VoxelVolume::EditSphere(const Vector3& worldCentre, const Quaternion& rotation, float radius,
                                        int /*subdivisionDepth*/, float value, VoxelEditMode mode, int dimension) {
    ENGINE_MAIN_THREAD_ONLY("VoxelVolume::EditSphere");
    VoxelEditResult result;
    if (dimension != 0) {
        Log::WarnOnce("voxel-dimension", "voxel volume: no dimension {}, edit ignored", dimension);
        return result;
    }
    if (!std::isfinite(radius) || radius <= 0 || !math::IsFinite(worldCentre) || !std::isfinite(value)) return result;
    value = std::clamp(value, kSolid, kEmpty);

    const Vector3 local = Vector3(WorldToLocal() * Vector4(worldCentre, 1.0f));
    const Vector3 g = (local + Vector3(halfExtent())) / voxelSize_;
    const float rg = radius / LocalScale() / voxelSize_;
    const glm::ivec3 lo = glm::max(glm::ivec3(glm::floor(g - rg - 1.0f)), glm::ivec3(0));
    const glm::ivec3 hi = glm::min(glm::ivec3(glm::ceil(g + rg + 1.0f)), glm::ivec3(cells_));
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return result;

    // Smooth reads neighbours: take them from a copy so the result does not depend on order.
    std::vector<float> source;
    glm::ivec3 srcLo(0), srcDim(0);
    if (mode == VoxelEditMode::Smooth) {
        srcLo = glm::max(lo - 1, glm::ivec3(0));
        const glm::ivec3 srcHi = glm::min(hi + 1, glm::ivec3(cells_));
        srcDim = srcHi - srcLo + 1;
        source.resize(static_cast<size_t>(srcDim.x) * srcDim.y * srcDim.z);
        for (int z = 0; z < srcDim.z; ++z)
            for (int y = 0; y < srcDim.y; ++y)
                std::copy_n(&density_[Index(srcLo.x, srcLo.y + y, srcLo.z + z)], srcDim.x,
                            &source[(static_cast<size_t>(z) * srcDim.y + y) * srcDim.x]);
    }
    if (mode == VoxelEditMode::SolidPaint && paint_.empty()) paint_.assign(density_.size(), 0);
    const Quaternion inv = glm::inverse(rotation);
    const float smoothAmount = value / kEmpty;
    const bool avx2 = HasAvx2();

    auto editSlab = [&](int z0, int z1, EditTally& tally) {
        const float reach = rg + 0.5f;  // beyond it the falloff is zero
        for (int z = z0; z < z1; ++z)
            for (int y = lo.y; y <= hi.y; ++y) {
                // Walk only the span of this row that lies inside the sphere's reach.
                const float dy = y - g.y, dz = z - g.z;
                const float span2 = reach * reach - dy * dy - dz * dz;
                if (span2 <= 0) continue;
                const float span = std::sqrt(span2);
                const int x0 = std::max(lo.x, static_cast<int>(std::ceil(g.x - span)));
                const int x1 = std::min(hi.x, static_cast<int>(std::floor(g.x + span)));
                int rowLo = INT32_MAX, rowHi = INT32_MIN;  // samples of this row the edit changed
                uint64_t rowChunks = 0;                    // the chunks along x those changes reach
                if (mode == VoxelEditMode::Set) {
                    if (x1 < x0) continue;
                    RowChange c;
                    auto reachAlong = [this](int x) { return ReachAlong(x); };
                    (avx2 ? SetRowAvx2<decltype(reachAlong)> : SetRowBase<decltype(reachAlong)>)(
                        &density_[Index(x0, y, z)], x1 - x0 + 1, x0, g.x, dy * dy, dz * dz, reach, value, reachAlong, c);
                    tally.changed += c.changed;
                    tally.solidDelta += c.solidDelta;
                    rowLo = c.lo;
                    rowHi = c.hi;
                    rowChunks = c.chunks;
                } else {
                    for (int x = x0; x <= x1; ++x) {
                        const Vector3 dpos = Vector3(x, y, z) - g;
                        const float w = std::clamp(reach - glm::length(dpos), 0.0f, 1.0f);
                        if (w <= 0) continue;
                        const size_t i = Index(x, y, z);
                        const float old = density_[i];
                        float nv = old;
                        switch (mode) {
                            case VoxelEditMode::Set: break;  // a whole row at a time, above
                            case VoxelEditMode::Additive: nv = std::max(kSolid, old - value * w); break;
                            case VoxelEditMode::Subtractive: nv = std::min(kEmpty, old + value * w); break;
                            case VoxelEditMode::Smooth: {
                                float sum = 0;
                                int n = 0;
                                for (int dz = -1; dz <= 1; ++dz)
                                    for (int dy = -1; dy <= 1; ++dy)
                                        for (int dx = -1; dx <= 1; ++dx) {
                                            const glm::ivec3 q = glm::ivec3(x + dx, y + dy, z + dz) - srcLo;
                                            if (glm::any(glm::lessThan(q, glm::ivec3(0))) ||
                                                glm::any(glm::greaterThanEqual(q, srcDim)))
                                                continue;
                                            sum += source[(static_cast<size_t>(q.z) * srcDim.y + q.y) * srcDim.x + q.x];
                                            ++n;
                                        }
                                nv = old + (sum / n - old) * smoothAmount * w;
                                break;
                            }
                            case VoxelEditMode::Rough: {
                                const Vector3 q = inv * (dpos * voxelSize_) * 1.7f;
                                const float noise = stb_perlin_noise3(q.x, q.y, q.z, 0, 0, 0);
                                nv = std::clamp(old + value * w * noise, kSolid, kEmpty);
                                break;
                            }
                            case VoxelEditMode::SolidPaint: {
                                const auto p = static_cast<uint8_t>(value + 0.5f);
                                if (old < kIsoLevel && w >= 0.5f && paint_[i] != p) {
                                    paint_[i] = p;
                                    ++tally.changed;
                                }
                                break;
                            }
                        }
                        if (nv == old) continue;
                        density_[i] = nv;
                        ++tally.changed;
                        tally.solidDelta += int(nv < kIsoLevel) - int(old < kIsoLevel);
                        rowLo = std::min(rowLo, x);
                        rowHi = x;
                        rowChunks |= ReachAlong(x);
                    }
                }
                if (rowLo > rowHi) continue;
                tally.lo = glm::min(tally.lo, glm::ivec3(rowLo, y, z));
                tally.hi = glm::max(tally.hi, glm::ivec3(rowHi, y, z));
                MarkReached(rowChunks, y, z, tally.reached);
            }
    };

    EditTally total;
    const int64_t box = int64_t(hi.x - lo.x + 1) * (hi.y - lo.y + 1) * (hi.z - lo.z + 1);
    if (box < kParallelEditSamples) {
        editSlab(lo.z, hi.z + 1, total);
    } else {
        tbb::combinable<EditTally> tallies;
        tbb::parallel_for(tbb::blocked_range<int>(lo.z, hi.z + 1, 2), [&](const tbb::blocked_range<int>& r) {
            editSlab(r.begin(), r.end(), tallies.local());
        });
        tallies.combine_each([&](const EditTally& t) { total.Add(t); });
    }

    solidCount_ += total.solidDelta;
    result.changedVoxels = total.changed;
    result.solidDelta = total.solidDelta;
    if (total.hi.x >= total.lo.x)
        result.remeshedChunks = RemeshReached(total.reached, total.lo - kReachBelow, total.hi + kReachAbove);
    return result;
}

std::pair<int, int> VoxelVolume::ReachedChunks(int s) const {
    return {std::max(s - kReachBelow, 0) / kChunkCells, std::min(s + kReachAbove, cells_ - 1) / kChunkCells};
}

uint64_t VoxelVolume::ReachAlong(int s) const {
    if (chunks_ > 64) return ~uint64_t{0};  // too many to tell apart: every chunk of the row
    const auto [c0, c1] = ReachedChunks(s);
    return (uint64_t{2} << c1) - (uint64_t{1} << c0);
}

void VoxelVolume::MarkReached(uint64_t alongX, int y, int z, std::vector<uint8_t>& reached) const {
    if (reached.empty()) reached.assign(static_cast<size_t>(chunks_) * chunks_ * chunks_, 0);
    const auto [y0, y1] = ReachedChunks(y);
    const auto [z0, z1] = ReachedChunks(z);
    for (int cz = z0; cz <= z1; ++cz)
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = 0; cx < chunks_; ++cx)
                if (cx >= 64 || (alongX >> cx) & 1) reached[ChunkIndex({cx, cy, cz})] = 1;
}

int VoxelVolume::RemeshReached(const std::vector<uint8_t>& reached, glm::ivec3 lo, glm::ivec3 hi) {
    lo = glm::max(lo, glm::ivec3(0));
    hi = glm::min(hi, glm::ivec3(cells_ - 1));
    std::vector<int> list;  // in chunk order, as listeners hear them
    for (size_t i = 0; i < reached.size(); ++i)
        if (reached[i]) list.push_back(static_cast<int>(i));
    RemeshChunks(list, false, &lo, &hi);
    return static_cast<int>(list.size());
}

void VoxelVolume::RemeshChunks(const std::vector<int>& list, bool notifyEmptyUnchanged, const glm::ivec3* lo,
                               const glm::ivec3* hi) {
    if (list.empty()) return;
    std::vector<uint8_t> wasEmpty(list.size());
    for (size_t i = 0; i < list.size(); ++i) wasEmpty[i] = meshes_[list[i]].empty();
    DensityGrid grid{density_.data(), samples_, voxelSize_, Vector3(-halfExtent()), kIsoLevel};
    auto coordOf = [&](int idx) { return CoordOf(static_cast<size_t>(idx)); };
    // With the changed cells known, each chunk keeps the rows of its mesh they miss.
    auto mesh = [&](int idx) {
        const ChunkCoord c = coordOf(idx);
        if (!lo) return ChunkMesher::Mesh(grid, c, meshes_[idx]);
        const glm::ivec3 base = glm::ivec3(c.x, c.y, c.z) * kChunkCells;
        ChunkMesher::Remesh(grid, c, *lo - base, *hi - base, meshes_[idx]);
    };
    if (list.size() <= kParallelMeshChunks) {
        for (int idx : list) mesh(idx);
    } else {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, list.size(), 1), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                mesh(list[i]);
                for (auto& [id, worker] : chunkWorkers_) worker(coordOf(list[i]), meshes_[list[i]]);
            }
        });
    }
    remeshCount_ += static_cast<int64_t>(list.size());
    for (int idx : list) changedSincePristine_[static_cast<size_t>(idx)] = 1;
    updates_.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        const ChunkMesh& mesh = meshes_[list[i]];
        if (!notifyEmptyUnchanged && wasEmpty[i] && mesh.empty()) continue;
        updates_.push_back({coordOf(list[i]), &mesh});
    }
    Notify();
}

void VoxelVolume::Notify() {
    for (const ChunkUpdate& u : updates_)
        for (auto& [id, listener] : listeners_) listener(u.coord, *u.mesh);
    if (!updates_.empty())
        for (auto& [id, listener] : batchListeners_) listener(updates_);
}

void VoxelVolume::RemeshAll() {
    std::vector<int> all(meshes_.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    RemeshChunks(all, false);
}

void VoxelVolume::ResetData() {
    ENGINE_MAIN_THREAD_ONLY("VoxelVolume::ResetData");
    std::fill(density_.begin(), density_.end(), kEmpty);
    paint_.clear();
    solidCount_ = 0;
    std::fill(changedSincePristine_.begin(), changedSincePristine_.end(), 1);
    updates_.clear();
    for (size_t i = 0; i < meshes_.size(); ++i) {
        if (meshes_[i].empty()) continue;
        meshes_[i].Clear();
        updates_.push_back({CoordOf(i), &meshes_[i]});
    }
    Notify();
}

void VoxelVolume::Relayout(VoxelVolumeSettings settings) {
    ResetData();
    chunks_ = std::clamp(settings.chunksPerAxis, 1, 32);
    cells_ = chunks_ * kChunkCells;
    samples_ = cells_ + 1;
    voxelSize_ = settings.voxelSize > 0 && std::isfinite(settings.voxelSize) ? settings.voxelSize : 0.2f;
    density_.assign(static_cast<size_t>(samples_) * samples_ * samples_, kEmpty);
    meshes_.assign(static_cast<size_t>(chunks_) * chunks_ * chunks_, ChunkMesh{});
    pristine_.reset();
    changedSincePristine_.assign(meshes_.size(), 1);
    layoutChunksPerAxis = chunks_;
    layoutVoxelSize = voxelSize_;
}

void VoxelVolume::Awake() {
    if (layoutChunksPerAxis != chunks_ || layoutVoxelSize != voxelSize_) Relayout({layoutChunksPerAxis, layoutVoxelSize});
    if (!materialPath.empty()) SetMaterial(materialPath);
}

void VoxelVolume::Generate(const VoxelGenerator& generator) {
    ENGINE_MAIN_THREAD_ONLY("VoxelVolume::Generate");
    const uint64_t fingerprint = generator.Fingerprint();
    if (fingerprint != 0 && pristine_ && pristine_->fingerprint == fingerprint) return RestorePristine();
    tbb::parallel_for(tbb::blocked_range<int>(0, samples_), [&](const tbb::blocked_range<int>& r) {
        for (int z = r.begin(); z < r.end(); ++z)
            for (int y = 0; y < samples_; ++y)
                for (int x = 0; x < samples_; ++x) {
                    const float v = generator.Sample(SamplePosition(x, y, z), voxelSize_);
                    density_[Index(x, y, z)] = std::isfinite(v) ? std::clamp(v, kSolid, kEmpty) : kEmpty;
                }
    });
    paint_.clear();
    RecountSolid();
    RemeshAll();
    KeepPristine(fingerprint);
}

void VoxelVolume::KeepPristine(uint64_t fingerprint) {
    if (fingerprint == 0) {
        pristine_.reset();
        std::fill(changedSincePristine_.begin(), changedSincePristine_.end(), 1);
        return;
    }
    auto kept = std::make_shared<Pristine>();
    kept->fingerprint = fingerprint;
    kept->density = density_;
    kept->meshes = meshes_;
    kept->solidCount = solidCount_;
    pristine_ = std::move(kept);
    std::fill(changedSincePristine_.begin(), changedSincePristine_.end(), 0);
}

void VoxelVolume::RestorePristine() {
    const Pristine& p = *pristine_;
    paint_.clear();
    std::vector<size_t> list;
    for (size_t i = 0; i < changedSincePristine_.size(); ++i)
        if (changedSincePristine_[i]) list.push_back(i);
    if (list.size() == changedSincePristine_.size()) {
        std::copy(p.density.begin(), p.density.end(), density_.begin());
    } else {
        // Every sample an edit changed lies in the sample box of a chunk it re-meshed.
        for (size_t idx : list) {
            const ChunkCoord c = CoordOf(idx);
            const int x0 = c.x * kChunkCells, y0 = c.y * kChunkCells, z0 = c.z * kChunkCells;
            for (int z = z0; z <= z0 + kChunkCells; ++z)
                for (int y = y0; y <= y0 + kChunkCells; ++y) {
                    const size_t at = Index(x0, y, z);
                    std::copy_n(p.density.begin() + static_cast<std::ptrdiff_t>(at), kChunkCells + 1,
                                density_.begin() + static_cast<std::ptrdiff_t>(at));
                }
        }
    }
    solidCount_ = p.solidCount;
    updates_.clear();
    for (size_t idx : list) {
        ChunkMesh& mesh = meshes_[idx];
        const ChunkMesh& kept = p.meshes[idx];
        if (mesh.empty() && kept.empty()) continue;
        mesh = kept;  // every field, row starts included; the vectors keep their memory
        updates_.push_back({CoordOf(idx), &mesh});
    }
    std::fill(changedSincePristine_.begin(), changedSincePristine_.end(), 0);
    Notify();
}

void VoxelVolume::Regenerate() {
    if (generator_) {
        Generate(*generator_);
    } else {
        ResetData();
    }
}

void VoxelVolume::RecountSolid() {
    solidCount_ = tbb::parallel_reduce(
        tbb::blocked_range<size_t>(0, density_.size(), 1 << 16), int64_t(0),
        [&](const tbb::blocked_range<size_t>& r, int64_t n) {
            for (size_t i = r.begin(); i < r.end(); ++i) n += density_[i] < kIsoLevel;
            return n;
        },
        [](int64_t a, int64_t b) { return a + b; });
}

void VoxelVolume::SetMaterial(const std::string& material) {
    if (material == material_) return;
    material_ = material;
    if (materialListener_) materialListener_(material_);
}

// Listeners of every kind share one id counter, so an id names one listener only.
template <class F>
int VoxelVolume::AddTo(std::vector<std::pair<int, F>>& list, F f) {
    const int id = nextListenerId_++;
    list.emplace_back(id, std::move(f));
    return id;
}

template <class F>
void VoxelVolume::RemoveFrom(std::vector<std::pair<int, F>>& list, int id) {
    std::erase_if(list, [id](const auto& l) { return l.first == id; });
}

int VoxelVolume::AddMeshListener(MeshListener listener) { return AddTo(listeners_, std::move(listener)); }
void VoxelVolume::RemoveMeshListener(int id) { RemoveFrom(listeners_, id); }
int VoxelVolume::AddBatchListener(BatchListener listener) { return AddTo(batchListeners_, std::move(listener)); }
void VoxelVolume::RemoveBatchListener(int id) { RemoveFrom(batchListeners_, id); }
int VoxelVolume::AddChunkWorker(ChunkWorker worker) { return AddTo(chunkWorkers_, std::move(worker)); }
void VoxelVolume::RemoveChunkWorker(int id) { RemoveFrom(chunkWorkers_, id); }

void VoxelVolume::ForEachChunkMesh(const MeshListener& visit) const {
    for (size_t i = 0; i < meshes_.size(); ++i) {
        if (meshes_[i].empty()) continue;
        visit(CoordOf(i), meshes_[i]);
    }
}

size_t VoxelVolume::triangleCount() const {
    size_t n = 0;
    for (const ChunkMesh& m : meshes_) n += m.triangleCount();
    return n;
}

}  // namespace engine
