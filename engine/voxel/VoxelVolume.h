// A destructible body: a cube of voxels centred on its object, in the object's local space,
// split into chunks of 16 cells a side that share their border samples. Voxel values run
// from 0 (solid rock) to 15 (empty space); the surface is the 7.5 level, meshed per chunk
// by marching cubes with gradient normals.
//
//   VoxelVolume* body = obj->AddComponent<VoxelVolume>();        // 112 cells of 0.2 units
//   body->AddMeshListener([&](ChunkCoord c, const ChunkMesh& m) { upload(c, m); });
//   body->SetGenerator(std::make_shared<PlanetGenerator>());
//   body->Regenerate();                                          // every chunk is handed over
//   body->EditSphere(hit, math::identity, 1.1f, 6, 15, VoxelEditMode::Set, 0);
//
// An edit re-meshes only the chunks whose samples (or gradients) it changed, and in each
// only the rows of cells it reached (the other rows are kept), on worker threads when
// there are many, and hands each new mesh to every listener on the calling thread before it
// returns, so a collider fed by a listener already has the hole on the next ray. Listeners
// get meshes in chunk order; an empty mesh means the chunk lost its surface.
// Not thread-safe: edit, generate and reset from one thread (the main thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/voxel/ChunkMesh.h"
#include "engine/voxel/VoxelGenerator.h"

namespace engine {

enum class VoxelEditMode { Set = 0, Additive = 1, Subtractive = 2, Smooth = 3, Rough = 4, SolidPaint = 5 };

struct VoxelVolumeSettings {
    int chunksPerAxis = 7;    // 7 x 16 = 112 cells a side
    float voxelSize = 0.2f;   // local units per cell: 22.4 units across, room for radius 10 + noise
};

// What an edit did, for callers and tests.
struct VoxelEditResult {
    int64_t changedVoxels = 0;
    int64_t solidDelta = 0;    // solid voxels gained (negative when carved)
    int remeshedChunks = 0;
};

class VoxelVolume : public Component {
public:
    static constexpr int kChunkCells = 16;
    static constexpr float kIsoLevel = 7.5f;
    static constexpr float kSolid = 0.0f;
    static constexpr float kEmpty = 15.0f;

    using MeshListener = std::function<void(ChunkCoord, const ChunkMesh&)>;
    // Every chunk an edit re-meshed, at once: lets a listener spread its own work over threads.
    struct ChunkUpdate {
        ChunkCoord coord;
        const ChunkMesh* mesh;
    };
    using BatchListener = std::function<void(const std::vector<ChunkUpdate>&)>;
    using MaterialListener = std::function<void(const std::string&)>;
    // Per-chunk work done on the thread that just meshed the chunk, when an edit meshes its
    // chunks in parallel, so a listener's own costly part (a collider grid) shares the pass.
    // It may touch only its own state for that chunk; the batch listeners still hear of
    // every chunk afterwards, on the calling thread.
    using ChunkWorker = std::function<void(ChunkCoord, const ChunkMesh&)>;

    // Template fields: the layout a volume made by a template takes when it wakes (a change
    // empties it), and the voxel material's path.
    int layoutChunksPerAxis = 7;  // "chunksPerAxis"
    float layoutVoxelSize = 0.2f; // "voxelSize"
    std::string materialPath;     // "material"

    explicit VoxelVolume(VoxelVolumeSettings settings = {});
    VoxelVolume(const VoxelVolume& other);
    ~VoxelVolume() override;

    // --- layout ---
    int chunksPerAxis() const { return chunks_; }
    int cellsPerAxis() const { return cells_; }
    int samplesPerAxis() const { return cells_ + 1; }
    float voxelSize() const { return voxelSize_; }
    float halfExtent() const { return 0.5f * cells_ * voxelSize_; }
    // Local position of sample (x, y, z); samples run 0 .. cellsPerAxis() on each axis.
    Vector3 SamplePosition(int x, int y, int z) const;

    // --- voxels ---
    float GetVoxel(int x, int y, int z) const { return density_[Index(x, y, z)]; }
    // All samples, x fastest, then y, then z.
    const std::vector<float>& densities() const { return density_; }
    // Value at a local position, trilinear; outside the cube reads as empty.
    float SampleLocal(const Vector3& local) const;
    // Per-voxel paint written by SolidPaint edits (0 where none); for material blending.
    uint8_t GetPaint(int x, int y, int z) const { return paint_.empty() ? 0 : paint_[Index(x, y, z)]; }
    // Samples below the iso level; kept exact by every change, free to read.
    int64_t solidVoxelCount() const { return solidCount_; }

    // --- edits ---
    // A sphere at a world point (mapped through the object's transform; identity when the
    // volume is on no object). Set writes `value` inside with a one-voxel falloff and is
    // idempotent; Additive adds `value` of solid, Subtractive removes it; Smooth blends
    // towards the neighbourhood average by value / 15; Rough adds noise of up to `value`;
    // SolidPaint stores `value` as paint on the solid voxels and leaves the shape alone.
    // `rotation` orients the Rough noise. The grid has a single level, so every
    // `subdivisionDepth` edits at full resolution. Only dimension 0 exists; edits of another
    // dimension, or with a non-finite or non-positive radius, change nothing.
    VoxelEditResult EditSphere(const Vector3& worldCentre, const Quaternion& rotation, float radius,
                               int subdivisionDepth, float value, VoxelEditMode mode, int dimension);

    // Empties the volume; every chunk that had a surface is handed over empty.
    void ResetData();
    // Empties the volume and gives it a new layout (chunks of 16 cells, cell size).
    void Relayout(VoxelVolumeSettings settings);
    void Awake() override;
    // Fills every sample from `generator` and re-meshes all chunks. When the generator has a
    // fingerprint and made the field last generated, only the chunks changed since (by edits
    // or a reset) get their samples and meshes back, and only those are handed over: the
    // result is the same, without a frame spent sampling and meshing the whole body.
    void Generate(const VoxelGenerator& generator);
    void SetGenerator(std::shared_ptr<const VoxelGenerator> generator) { generator_ = std::move(generator); }
    const std::shared_ptr<const VoxelGenerator>& generator() const { return generator_; }
    // Generate again from the generator set (empties the volume when there is none).
    void Regenerate();

    // --- material ---
    // The voxel material, a material path the renderer resolves; listeners hear of changes.
    const std::string& material() const { return material_; }
    void SetMaterial(const std::string& material);
    void SetMaterialListener(MaterialListener listener) { materialListener_ = std::move(listener); }

    // --- meshes ---
    int AddMeshListener(MeshListener listener);
    void RemoveMeshListener(int id);
    // Batch listeners hear after the per-chunk ones, once per edit; ids share one counter.
    int AddBatchListener(BatchListener listener);
    void RemoveBatchListener(int id);
    int AddChunkWorker(ChunkWorker worker);
    void RemoveChunkWorker(int id);
    const ChunkMesh& chunkMesh(ChunkCoord c) const { return meshes_[ChunkIndex(c)]; }
    // Every chunk that has a surface, in chunk order (a new listener catches up this way).
    void ForEachChunkMesh(const MeshListener& visit) const;
    // Re-mesh every chunk and hand each changed one over.
    void RemeshAll();
    size_t triangleCount() const;
    // Chunks re-meshed since construction (all causes); for tests and statistics.
    int64_t remeshCount() const { return remeshCount_; }

private:
    size_t Index(int x, int y, int z) const {
        return (static_cast<size_t>(z) * samples_ + y) * samples_ + x;
    }
    size_t ChunkIndex(ChunkCoord c) const { return (static_cast<size_t>(c.z) * chunks_ + c.y) * chunks_ + c.x; }
    Matrix4 WorldToLocal() const;
    float LocalScale() const;
    // Re-meshes the chunks `reached` marks (one entry per chunk), keeping the rows of cells
    // outside lo..hi (inclusive, per axis), and notifies.
    int RemeshReached(const std::vector<uint8_t>& reached, glm::ivec3 lo, glm::ivec3 hi);
    // The first and last chunk, along one axis, whose meshes a changed sample at `s` reaches.
    std::pair<int, int> ReachedChunks(int s) const;
    // The same chunks as bits.
    uint64_t ReachAlong(int s) const;
    // Marks the chunks a row's changes reach: `alongX` from ReachAlong, the row at y, z.
    void MarkReached(uint64_t alongX, int y, int z, std::vector<uint8_t>& reached) const;
    // With lo..hi (the cells the samples' change reached), rows of each chunk's mesh outside
    // them are kept; without, the chunks are meshed whole.
    void RemeshChunks(const std::vector<int>& chunkIndices, bool notifyAll, const glm::ivec3* lo = nullptr,
                      const glm::ivec3* hi = nullptr);
    // Hands updates_ to the listeners.
    void Notify();
    template <class F>
    int AddTo(std::vector<std::pair<int, F>>& list, F f);
    template <class F>
    void RemoveFrom(std::vector<std::pair<int, F>>& list, int id);
    void RecountSolid();
    // Keeps the field just generated from a generator with this fingerprint (0: none kept).
    void KeepPristine(uint64_t fingerprint);
    // Puts back the samples and meshes of every chunk changed since KeepPristine.
    void RestorePristine();
    ChunkCoord CoordOf(size_t index) const {
        const int i = static_cast<int>(index);
        return ChunkCoord{i % chunks_, (i / chunks_) % chunks_, i / (chunks_ * chunks_)};
    }

    int chunks_;
    int cells_;
    int samples_;
    float voxelSize_;
    std::vector<float> density_;
    std::vector<uint8_t> paint_;
    std::vector<ChunkMesh> meshes_;
    // The last generated field, shared by copies (it never changes once kept).
    struct Pristine {
        uint64_t fingerprint = 0;
        std::vector<float> density;
        std::vector<ChunkMesh> meshes;
        int64_t solidCount = 0;
    };
    std::shared_ptr<const Pristine> pristine_;
    std::vector<uint8_t> changedSincePristine_;  // per chunk: samples or mesh may differ
    int64_t solidCount_ = 0;
    int64_t remeshCount_ = 0;
    std::shared_ptr<const VoxelGenerator> generator_;
    std::string material_;
    MaterialListener materialListener_;
    std::vector<std::pair<int, MeshListener>> listeners_;
    std::vector<std::pair<int, BatchListener>> batchListeners_;
    std::vector<std::pair<int, ChunkWorker>> chunkWorkers_;
    std::vector<ChunkUpdate> updates_;  // reused by every edit
    int nextListenerId_ = 1;
};

}  // namespace engine
