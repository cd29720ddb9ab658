// The chunk renderer's way to the physics module, kept in its own file because the
// physics and render headers each declare a Bounds of their own and cannot meet in one
// translation unit. Internal to the voxel module.
#pragma once

#include "engine/voxel/ChunkMesh.h"

namespace engine {

class Component;
class GameObject;

namespace voxel_detail {
// Adds a MeshCollider to `obj`; answers it as a Component (null never).
Component* AddChunkCollider(GameObject& obj);
void SetChunkCollider(Component& collider, const ChunkMesh& mesh);
}  // namespace voxel_detail

}  // namespace engine
