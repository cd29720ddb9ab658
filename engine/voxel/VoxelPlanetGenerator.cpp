/*
 * Copies the template settings into a new PlanetGenerator for the object's VoxelVolume, so fields
 * edited after waking count only from the next Generate.
 */
#include "engine/voxel/VoxelPlanetGenerator.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/voxel/VoxelVolume.h"

namespace engine {

void VoxelPlanetGenerator::Install() {
    VoxelVolume* volume = GetComponent<VoxelVolume>();
    // Without a volume, Generate and Awake quietly do nothing.
    if (!volume) return;
    auto g = std::make_shared<PlanetGenerator>();
    g->radius = radius;
    g->noiseAmplitude = noiseAmplitude;
    g->noiseFrequency = noiseFrequency;
    g->octaves = octaves;
    g->seed = seed;
    volume->SetGenerator(std::move(g));
}

void VoxelPlanetGenerator::Generate() {
    Install();
    if (VoxelVolume* volume = GetComponent<VoxelVolume>()) volume->Regenerate();
}

void VoxelPlanetGenerator::Awake() {
    if (generateOnAwake) {
        Generate();
    } else {
        // Filling is left to a later Generate, or Regenerate on the volume.
        Install();
    }
}

}  // namespace engine
