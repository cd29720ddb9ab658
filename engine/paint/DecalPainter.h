// Paints a decal into every PaintableTexture it targets: the brush is a box of half-size
// `radius` (world units) around the hit point, oriented by the rotation; its x and y span
// the decal `shape` (a round decal without one), its z is the projection depth. Pass the
// rotation whose -z points out of the surface and the decal lies flat on it.
//
//   auto* decal = obj->AddComponent<DecalPainter>();
//   decal->targets.push_back(shellTexture);
//   decal->shape = scorchMask;                     // std::shared_ptr<const PaintMask>
//   decal->Paint(hit, math::FromToRotation(math::back, glm::normalize(hit)));
//
// The extra arguments behave as on SpherePainter.
#pragma once

#include "engine/paint/BasePainter.h"

namespace engine {

class DecalPainter : public BasePainter {
public:
    std::shared_ptr<const PaintMask> shape;

    int64_t Paint(const Vector3& position, const Quaternion& rotation, bool preview = false, int priority = 0,
                  float pressure = 0, int seed = 0);
};

}  // namespace engine
