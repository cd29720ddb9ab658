// The world generator of a voxel body made by a template: a PlanetGenerator (a noisy
// rocky ball) whose settings are template fields. Waking, it becomes the generator of the
// VoxelVolume on its object and, with `generateOnAwake`, fills it.
//
//   { "type": "VoxelPlanetGenerator", "radius": 8, "noiseAmplitude": 0.35, "seed": 3 }
//   body->GetComponent<VoxelVolume>()->Regenerate();   // the undamaged body again
#pragma once

#include "engine/core/Component.h"
#include "engine/voxel/VoxelGenerator.h"

namespace engine {

class VoxelPlanetGenerator : public Component {
public:
    float radius = 10.0f;
    float noiseAmplitude = 0.35f;
    float noiseFrequency = 0.3f;
    int octaves = 4;
    int seed = 0;
    bool generateOnAwake = true;

    // Hands the current settings to the volume as its generator and fills it.
    void Generate();
    void Awake() override;

private:
    void Install();
};

}  // namespace engine
