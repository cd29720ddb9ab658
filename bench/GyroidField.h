// A field with surface everywhere for mesher benchmarks: a gyroid whose walls cross every
// few cells, so nearly every chunk has triangles throughout (the planet field's surface is
// a thin shell by comparison).
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/voxel/VoxelGenerator.h"

struct GyroidField : engine::VoxelGenerator {
    float Sample(const engine::Vector3& p, float) const override {
        const engine::Vector3 q = p * 1.3f;
        const float g = std::sin(q.x) * std::cos(q.y) + std::sin(q.y) * std::cos(q.z) + std::sin(q.z) * std::cos(q.x);
        return std::clamp(7.5f + 5.0f * g, 0.0f, 15.0f);
    }
};
