/*
 * Copies the painter's settings into one brush, hands that brush to each texture it paints, and
 * adds up the texels they report as changed.
 */
#include "engine/paint/BasePainter.h"

#include "engine/core/World.h"

namespace engine {

PaintBrush BasePainter::MakeBrush(PaintShape shape, const Vector3& position, const Quaternion& rotation) const {
    PaintBrush b;
    b.shape = shape;
    b.position = position;
    b.rotation = rotation;
    b.radius = radius;
    b.hardness = hardness;
    b.opacity = opacity;
    b.color = color;
    b.blendMode = blendMode;
    return b;
}

int64_t BasePainter::PaintTargets(const PaintBrush& brush) {
    // A texture that defers its painting answers 0 at once, so a sum of 0 does not prove that
    // nothing will change.
    int64_t changed = 0;
    if (targets.empty()) {
        World* w = world();
        if (!w) return 0;
        // Copied: painting never enables or disables a texture, but keep the loop honest.
        const std::vector<PaintableTexture*> live = PaintableTexture::Live();
        for (PaintableTexture* t : live)
            if (t->world() == w) changed += t->Paint(brush);
        return changed;
    }
    // A list of only destroyed targets is still not empty: it paints nothing and does not fall
    // back to the whole world.
    for (const Ref<PaintableTexture>& target : targets)
        if (PaintableTexture* t = target.Get()) changed += t->Paint(brush);
    return changed;
}

}  // namespace engine
