/*
 * Builds a sphere-shaped brush at the hit pose and paints it into the targets.
 */
#include "engine/paint/SpherePainter.h"

namespace engine {

int64_t SpherePainter::Paint(const Vector3& position, const Quaternion& rotation, bool preview, int, float, int) {
    if (preview) return 0;
    return PaintTargets(MakeBrush(PaintShape::Sphere, position, rotation));
}

}  // namespace engine
