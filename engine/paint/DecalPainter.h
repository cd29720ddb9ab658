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
// The extra arguments behave as on SpherePainter. In a template the outline is a texture
// ("shape": "texture:softdot?size=64"), read once into the mask (brightness x alpha).
#pragma once

#include "engine/paint/BasePainter.h"
#include "engine/render/Texture.h"

namespace engine {

class DecalPainter : public BasePainter {
public:
    std::shared_ptr<const PaintMask> shape;
    TextureRef shapeTexture;  // "shape": used when `shape` is not set

    // A mask from a texture's brightness times its alpha; null for no texture.
    static std::shared_ptr<const PaintMask> MaskFromTexture(const Texture* texture);

    int64_t Paint(const Vector3& position, const Quaternion& rotation, bool preview = false, int priority = 0,
                  float pressure = 0, int seed = 0);
};

}  // namespace engine
