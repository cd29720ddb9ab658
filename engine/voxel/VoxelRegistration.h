// Registers the voxel module's components and their template fields:
//   "VoxelVolume"           chunksPerAxis voxelSize material
//   "VoxelPlanetGenerator"  radius noiseAmplitude noiseFrequency octaves seed generateOnAwake
//   "VoxelChunkRenderer"    material layer colliders
// (operations for animation events: VoxelVolume "ResetData", "Regenerate";
//  VoxelPlanetGenerator "Generate"). See VoxelChunkRenderer.h for a planet body template.
// Call once at start-up, before templates are loaded (idempotent).
#pragma once

namespace engine {

void RegisterVoxelComponents();

}  // namespace engine
