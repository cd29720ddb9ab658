#include "engine/paint/DecalPainter.h"

namespace engine {

int64_t DecalPainter::Paint(const Vector3& position, const Quaternion& rotation, bool preview, int, float, int) {
    if (preview) return 0;
    PaintBrush b = MakeBrush(PaintShape::Decal, position, rotation);
    b.mask = shape;
    return PaintTargets(b);
}

}  // namespace engine
