#include "engine/voxel/VoxelChunkRenderer.h"

#include <algorithm>

#include <tbb/parallel_for.h>

#include "engine/core/AssignWithRoom.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/voxel/VoxelVolume.h"

namespace engine {
namespace {

constexpr size_t kParallelChunks = 8;

}  // namespace

VoxelChunkRenderer::VoxelChunkRenderer(const VoxelChunkRenderer& o)
    : Component(o), material(o.material), chunkLayer(o.chunkLayer), colliders(o.colliders), material_(o.material_) {}

VoxelChunkRenderer::~VoxelChunkRenderer() { Detach(); }

VoxelVolume* VoxelChunkRenderer::volume() const { return volume_.Get(); }

void VoxelChunkRenderer::SetVolume(VoxelVolume* v) {
    if (v == volume_.Get() && (listener_ || !awake_)) return;
    Detach();
    volume_ = v;
    if (awake_ && v) Attach(v);
}

void VoxelChunkRenderer::Awake() {
    awake_ = true;
    if (!material_) material_ = material.Get();
    VoxelVolume* v = volume_.Get();
    if (!v) v = GetComponent<VoxelVolume>();
    for (Transform* t = transform() ? transform()->parent() : nullptr; !v && t; t = t->parent())
        v = t->gameObject()->GetComponentInChildren<VoxelVolume>(true);
    volume_ = v;
    if (v) Attach(v);
}

void VoxelChunkRenderer::Attach(VoxelVolume* v) {
    chunksPerAxis_ = v->chunksPerAxis();
    listener_ = v->AddBatchListener([this](const std::vector<VoxelVolume::ChunkUpdate>& u) { OnChunks(u); });
    // In a parallel re-mesh, chunks that already have their object are built right where
    // they were meshed; the others (new surface) get theirs made and built in OnChunks.
    worker_ = v->AddChunkWorker([this](ChunkCoord c, const ChunkMesh& m) {
        if (m.empty() || chunks_.empty() || c.x >= chunksPerAxis_ || c.y >= chunksPerAxis_ || c.z >= chunksPerAxis_) return;
        Chunk& chunk = ChunkFor(c);
        if (!chunk.mesh || !chunk.object.Get()) return;
        Build(chunk, m, MeshCollider::GridWork::SortNow);
    });
    v->SetMaterialListener([this](const std::string& path) { SetVoxelMaterial(Material::Load(path)); });
    if (!v->material().empty() && !material_) material_ = Material::Load(v->material());
    // Catch up with what the volume already holds.
    std::vector<VoxelVolume::ChunkUpdate> held;
    v->ForEachChunkMesh([&held](ChunkCoord c, const ChunkMesh& m) { held.push_back({c, &m}); });
    if (!held.empty()) OnChunks(held);
}

void VoxelChunkRenderer::Detach() {
    if (VoxelVolume* v = volume_.Get(); v && listener_) {
        v->RemoveBatchListener(listener_);
        v->RemoveChunkWorker(worker_);
        v->SetMaterialListener(nullptr);
    }
    listener_ = 0;
    worker_ = 0;
}

void VoxelChunkRenderer::OnDestroy() { Detach(); }

void VoxelChunkRenderer::SetVoxelMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    for (Chunk& c : chunks_)
        if (c.renderer && c.object) c.renderer->SetSharedMaterial(material_);
}

int VoxelChunkRenderer::ChunkLayer() const {
    const int layer = Layers::NameToLayer(chunkLayer);
    return layer >= 0 ? layer : gameObject()->layer;
}

GameObject* VoxelChunkRenderer::chunkObject(ChunkCoord c) const {
    const size_t n = static_cast<size_t>(chunksPerAxis_);
    if (c.x < 0 || c.y < 0 || c.z < 0 || c.x >= chunksPerAxis_ || c.y >= chunksPerAxis_ || c.z >= chunksPerAxis_) return nullptr;
    const size_t i = (static_cast<size_t>(c.z) * n + c.y) * n + c.x;
    return i < chunks_.size() ? chunks_[i].object.Get() : nullptr;
}

int VoxelChunkRenderer::activeChunkCount() const {
    return static_cast<int>(std::count_if(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return c.shown && c.object; }));
}

VoxelChunkRenderer::Chunk& VoxelChunkRenderer::ChunkFor(ChunkCoord c) {
    const size_t n = static_cast<size_t>(chunksPerAxis_);
    return chunks_[(static_cast<size_t>(c.z) * n + c.y) * n + c.x];
}

void VoxelChunkRenderer::OnChunks(const std::vector<VoxelVolume::ChunkUpdate>& updates) {
    VoxelVolume* v = volume_.Get();
    World* w = world();
    if (!v || !w) return;
    if (v->chunksPerAxis() != chunksPerAxis_ || chunks_.empty()) {
        // A new layout: the old chunk objects no longer match any chunk.
        for (Chunk& old : chunks_)
            if (GameObject* o = old.object.Get()) w->Destroy(o);
        chunksPerAxis_ = v->chunksPerAxis();
        chunks_.assign(static_cast<size_t>(chunksPerAxis_) * chunksPerAxis_ * chunksPerAxis_, Chunk{});
    }

    // Objects are made and hidden here, on the calling thread; the costly copies and
    // collider grids of chunks not built yet by the chunk worker are built below.
    work_.clear();
    for (const VoxelVolume::ChunkUpdate& u : updates) {
        const ChunkCoord c = u.coord;
        Chunk& chunk = ChunkFor(c);
        GameObject* obj = chunk.object.Get();
        if (u.mesh->empty()) {
            if (obj && chunk.shown) obj->SetActive(false);
            chunk.shown = false;
            chunk.built = false;
            continue;
        }
        if (!obj) {
            obj = w->CreateGameObject(
                "Chunk_" + std::to_string(c.x) + "_" + std::to_string(c.y) + "_" + std::to_string(c.z), transform());
            obj->layer = ChunkLayer();
            // Built inactive so the collider joins physics once, with its first mesh.
            obj->SetActive(false);
            chunk.object = obj;
            chunk.mesh = std::make_shared<Mesh>();
            chunk.mesh->name = obj->name;
            chunk.renderer = obj->AddComponent<MeshRenderer>();
            chunk.renderer->mesh = MeshRef(chunk.mesh);
            chunk.renderer->SetSharedMaterial(material_);
            chunk.collider = colliders ? obj->AddComponent<MeshCollider>() : nullptr;
            chunk.shown = false;
            chunk.built = false;
            lastRelative_ = Matrix4(0.0f);
            FollowVolume();
        }
        work_.push_back(&chunk);
        if (!chunk.built) toBuild_.push_back({&chunk, u.mesh});
    }

    // A few chunks (a laser's carve) are built here, waking the workers would cost more, and
    // their grids are laid out on the background worker before the laser's next ray meets
    // them; many are built in parallel, each sorting its triangles beside the others.
    if (toBuild_.size() > kParallelChunks)
        tbb::parallel_for(size_t{0}, toBuild_.size(),
                          [this](size_t i) { Build(*toBuild_[i].first, *toBuild_[i].second, MeshCollider::GridWork::SortNow); });
    else
        for (auto& [chunk, mesh] : toBuild_) Build(*chunk, *mesh, MeshCollider::GridWork::InBackground);
    toBuild_.clear();

    for (Chunk* chunk : work_) {
        if (chunk->meshChanged) chunk->mesh->MarkChanged();
        if (chunk->collider) chunk->collider->ApplyPreparedMesh();
        if (!chunk->shown) chunk->object->SetActive(true);
        chunk->shown = true;
        chunk->built = chunk->meshChanged = false;
    }
}

void VoxelChunkRenderer::Build(Chunk& chunk, const ChunkMesh& m, MeshCollider::GridWork grid) {
    Mesh& mesh = *chunk.mesh;
    // The collider always took the triangles the render mesh took, so one comparison tells
    // both. A chunk hidden by a reset keeps its mesh: when the same surface comes back (the
    // undamaged part of a regenerated body) nothing is copied or uploaded again. Neighbours
    // re-meshed only for their normals keep their triangles: their collider grid stays as it
    // is (an unprepared collider ignores ApplyPreparedMesh).
    const bool trianglesChanged = mesh.indices != m.indices || mesh.positions != m.positions;
    if (trianglesChanged || mesh.normals != m.normals) {
        AssignWithRoom(mesh.positions, m.positions.begin(), m.positions.end());
        AssignWithRoom(mesh.normals, m.normals.begin(), m.normals.end());
        AssignWithRoom(mesh.indices, m.indices.begin(), m.indices.end());
        chunk.meshChanged = true;
    }
    if (chunk.collider && (trianglesChanged || chunk.colliderBehind))
        chunk.colliderBehind = !chunk.collider->PrepareMesh(m.positions, m.indices, grid);
    chunk.built = true;
}

void VoxelChunkRenderer::FollowVolume() {
    VoxelVolume* v = volume_.Get();
    if (!v || !v->transform() || !transform()) return;
    // Chunk meshes are in the volume object's space; chunk objects sit under this one.
    const Matrix4 relative = transform()->worldToLocalMatrix() * v->transform()->localToWorldMatrix();
    if (relative == lastRelative_) return;
    lastRelative_ = relative;
    const Vector3 position(relative[3]);
    const Vector3 scale(glm::length(Vector3(relative[0])), glm::length(Vector3(relative[1])), glm::length(Vector3(relative[2])));
    glm::mat3 basis(relative);
    for (int i = 0; i < 3; ++i) basis[i] /= scale[i] > 1e-12f ? scale[i] : 1.0f;
    const Quaternion rotation = glm::normalize(glm::quat_cast(basis));
    for (Chunk& c : chunks_)
        if (GameObject* o = c.object.Get()) {
            o->transform().SetLocalPositionAndRotation(position, rotation);
            o->transform().SetLocalScale(scale);
        }
}

void VoxelChunkRenderer::LateUpdate() { FollowVolume(); }

}  // namespace engine
