/*
 * Hands a chunk's triangles to physics, without the normals.
 */
#include "engine/voxel/ChunkCollider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/MeshCollider.h"

namespace engine::voxel_detail {

Component* AddChunkCollider(GameObject& obj) { return obj.AddComponent<MeshCollider>(); }

void SetChunkCollider(Component& collider, const ChunkMesh& mesh) {
    // Unchecked cast: `collider` must really be a MeshCollider, as AddChunkCollider's result is.
    static_cast<MeshCollider&>(collider).SetMesh(mesh.positions, mesh.indices);
}

}  // namespace engine::voxel_detail
