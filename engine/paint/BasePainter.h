// What the sphere and decal painters share: the brush settings and the list of textures
// they paint into. Game code holds a SpherePainter or a DecalPainter, not this.
// With no targets a painter on an object paints every enabled PaintableTexture of its
// world, so a painter set up in a template reaches whichever shell is showing.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/paint/PaintableTexture.h"

namespace engine {

class BasePainter : public Component {
public:
    float radius = 0.1f;    // world units
    float hardness = 1.0f;
    float opacity = 1.0f;
    Color color{0, 0, 0, 1};
    PaintBlendMode blendMode = PaintBlendMode::AlphaBlend;
    std::vector<Ref<PaintableTexture>> targets;  // none: every live texture of the world

protected:
    PaintBrush MakeBrush(PaintShape shape, const Vector3& position, const Quaternion& rotation) const;
    // Answers the texels changed over all targets; destroyed targets are skipped.
    int64_t PaintTargets(const PaintBrush& brush);
};

}  // namespace engine
