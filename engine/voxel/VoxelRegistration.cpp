#include "engine/voxel/VoxelRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/voxel/VoxelChunkRenderer.h"
#include "engine/voxel/VoxelPlanetGenerator.h"
#include "engine/voxel/VoxelVolume.h"

namespace engine {

void RegisterVoxelComponents() {
    auto& r = ComponentRegistry::Get();
    r.Register<VoxelVolume>("VoxelVolume")
        .Field("chunksPerAxis", &VoxelVolume::layoutChunksPerAxis)
        .Field("voxelSize", &VoxelVolume::layoutVoxelSize)
        .Field("material", &VoxelVolume::materialPath)
        .Method("ResetData", &VoxelVolume::ResetData)
        .Method("Regenerate", &VoxelVolume::Regenerate);
    r.Register<VoxelPlanetGenerator>("VoxelPlanetGenerator")
        .Field("radius", &VoxelPlanetGenerator::radius)
        .Field("noiseAmplitude", &VoxelPlanetGenerator::noiseAmplitude)
        .Field("noiseFrequency", &VoxelPlanetGenerator::noiseFrequency)
        .Field("octaves", &VoxelPlanetGenerator::octaves)
        .Field("seed", &VoxelPlanetGenerator::seed)
        .Field("generateOnAwake", &VoxelPlanetGenerator::generateOnAwake)
        .Method("Generate", &VoxelPlanetGenerator::Generate);
    r.Register<VoxelChunkRenderer>("VoxelChunkRenderer")
        .Field("material", &VoxelChunkRenderer::material)
        .Field("layer", &VoxelChunkRenderer::chunkLayer)
        .Field("colliders", &VoxelChunkRenderer::colliders);
}

}  // namespace engine
