/*
 * Turns the outline texture into a mask on the first real dab, then paints with the shared brush
 * settings plus that mask.
 */
#include "engine/paint/DecalPainter.h"

#include <algorithm>

namespace engine {

std::shared_ptr<const PaintMask> DecalPainter::MaskFromTexture(const Texture* texture) {
    if (!texture) return nullptr;
    auto mask = std::make_shared<PaintMask>();
    mask->width = texture->width();
    mask->height = texture->height();
    mask->values.resize(static_cast<size_t>(mask->width) * mask->height);
    const uint8_t* p = texture->pixels().data();
    // The product is taken in int, so it cannot overflow a byte: (200, 100, 50) with alpha 128
    // gives 200 * 128 / 255 = 100.
    for (size_t i = 0; i < mask->values.size(); ++i, p += 4)
        mask->values[i] = static_cast<uint8_t>(std::max({p[0], p[1], p[2]}) * p[3] / 255);
    return mask;
}

int64_t DecalPainter::Paint(const Vector3& position, const Quaternion& rotation, bool preview, int, float, int) {
    if (preview) return 0;
    // The result stays in shape, so a later change of shapeTexture has no effect until shape is
    // reset.
    if (!shape && !shapeTexture.path.empty()) shape = MaskFromTexture(shapeTexture.Get().get());
    PaintBrush b = MakeBrush(PaintShape::Decal, position, rotation);
    b.mask = shape;
    return PaintTargets(b);
}

}  // namespace engine
