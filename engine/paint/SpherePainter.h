// Paints a ball of colour into every PaintableTexture it targets: each texel whose surface
// point lies within `radius` (world units) of the hit point.
//
//   auto* painter = obj->AddComponent<SpherePainter>();
//   painter->targets.push_back(shellTexture);
//   painter->radius = 1.8f;  painter->hardness = 1;  painter->blendMode = PaintBlendMode::EraseAlpha;
//   painter->Paint(hitPoint, rotation);
//
// `preview`, `priority`, `pressure` and `seed` are accepted for callers that pass them;
// a preview paints nothing (no preview layer is drawn) and the other three change nothing.
// Answers the number of texels changed over all targets.
#pragma once

#include "engine/paint/BasePainter.h"

namespace engine {

class SpherePainter : public BasePainter {
public:
    int64_t Paint(const Vector3& position, const Quaternion& rotation, bool preview = false, int priority = 0,
                  float pressure = 0, int seed = 0);
};

}  // namespace engine
