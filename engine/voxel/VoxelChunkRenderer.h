// Shows a VoxelVolume and makes it solid: one child object per chunk that has a surface,
// each with a MeshRenderer (the voxel material, shared by every chunk) and a MeshCollider
// on the chunk layer ("core planet" unless told otherwise). Chunk meshes are handed over
// by the volume before an edit returns, so the very next Physics::Raycast already sees
// the hole. A chunk that loses its surface is deactivated (renderer and collider off)
// instead of being fed an empty mesh; it comes back when the surface does.
//
// The volume is the one on this object, else the first found under the nearest ancestor
// that has one (so the renderer may sit on a sibling or child of the volume's object).
// Chunk objects follow the volume's pose.
//
//   auto* hull = body->AddComponent<VoxelChunkRenderer>();
//   hull->SetVoxelMaterial(Material::Load("Materials/PlanetCore"));
//   hull->voxelMaterial()->SetFloat("_SliceRange", 7.0f);   // every chunk glows below 7
//
// In a template, with the hull under the generator so deactivating "WorldGenerator_Planet"
// hides the body and its colliders together:
//   { "name": "WorldGenerator_Planet", "components": [
//       { "type": "VoxelVolume", "chunksPerAxis": 7, "voxelSize": 0.2 },
//       { "type": "VoxelPlanetGenerator", "radius": 8, "noiseAmplitude": 0.35, "seed": 3 } ],
//     "children": [
//       { "name": "HullGenerator_Marching", "components": [
//           { "type": "VoxelChunkRenderer", "material": "Materials/PlanetCore", "layer": "core planet" } ] } ] }
// The material's shader must use "_SliceRange": the "Standard" shader glows inside that
// object-space radius in "_SliceColor".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/voxel/ChunkMesh.h"
#include "engine/voxel/VoxelVolume.h"

namespace engine {

class GameObject;
class Mesh;
class MeshCollider;
class MeshRenderer;

class VoxelChunkRenderer : public Component {
public:
    // Template fields.
    MaterialRef material;                  // "material": the voxel material
    std::string chunkLayer = "core planet";  // "layer": unknown names keep this object's layer
    bool colliders = true;                 // "colliders": give chunks a MeshCollider

    VoxelChunkRenderer() = default;
    // A copy draws nothing until it wakes and finds its own volume.
    VoxelChunkRenderer(const VoxelChunkRenderer& other);
    ~VoxelChunkRenderer() override;

    // Draw `volume` (before or after waking); null detaches.
    void SetVolume(VoxelVolume* volume);
    VoxelVolume* volume() const;

    // The material every chunk draws with, shared: a property set on it reaches them all.
    Material* voxelMaterial() const { return material_.get(); }
    const std::shared_ptr<Material>& sharedVoxelMaterial() const { return material_; }
    void SetVoxelMaterial(std::shared_ptr<Material> m);

    // The chunk's object, or null if the chunk never had a surface.
    GameObject* chunkObject(ChunkCoord c) const;
    // Chunks shown now (with a surface).
    int activeChunkCount() const;

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    struct Chunk {
        Ref<GameObject> object;
        std::shared_ptr<Mesh> mesh;
        MeshRenderer* renderer = nullptr;
        MeshCollider* collider = nullptr;
        bool shown = false;
        bool built = false;        // render mesh and collider grid brought up to date, not yet applied
        bool meshChanged = false;  // the render mesh took new data
        bool colliderBehind = false;  // the collider refused the render mesh's triangles
    };
    void Attach(VoxelVolume* v);
    void Detach();
    void OnChunks(const std::vector<VoxelVolume::ChunkUpdate>& updates);
    // The costly half of a chunk's update: copies into the render mesh, the collider grid.
    // Touches only this chunk, so it may run on the thread that meshed it; `grid` says when
    // the collider's grid is sorted out (MeshCollider::PrepareMesh).
    static void Build(Chunk& chunk, const ChunkMesh& m, MeshCollider::GridWork grid);
    Chunk& ChunkFor(ChunkCoord c);
    void FollowVolume();
    int ChunkLayer() const;

    Ref<VoxelVolume> volume_;
    int listener_ = 0;
    int worker_ = 0;
    int chunksPerAxis_ = 0;
    std::vector<Chunk> chunks_;
    std::vector<Chunk*> work_;  // reused by every edit
    std::vector<std::pair<Chunk*, const ChunkMesh*>> toBuild_;
    std::shared_ptr<Material> material_;
    Matrix4 lastRelative_{0.0f};
    bool awake_ = false;
};

}  // namespace engine
