/*
 * Collects 2D quads for one world during a frame and hands them out sorted for drawing. The list
 * is cleared in the input phase, so quads must be added again each frame.
 */
#include "engine/render/Overlay2D.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/Texture.h"

namespace engine {

OverlayQuad OverlayQuad::Rect(Vector2 min, Vector2 size, Color color, std::shared_ptr<Texture> texture) {
    OverlayQuad q;
    q.corners[0] = min;
    q.corners[1] = {min.x + size.x, min.y};
    q.corners[2] = min + size;
    q.corners[3] = {min.x, min.y + size.y};
    q.color = color;
    q.texture = std::move(texture);
    return q;
}

Overlay2D::Overlay2D(World& world) : WorldService(world) { world.Subscribe(Phase::Input, this); }
Overlay2D::~Overlay2D() { world().Unsubscribe(this); }

void Overlay2D::OnPhase(Phase phase) {
    if (phase == Phase::Input) Clear();
}

// The pointers refer into the quad list itself, so adding or clearing quads makes the result
// invalid.
std::vector<const OverlayQuad*> Overlay2D::DrawOrder() const {
    std::vector<const OverlayQuad*> order;
    order.reserve(quads_.size());
    for (const auto& q : quads_) order.push_back(&q);
    std::stable_sort(order.begin(), order.end(), [](const OverlayQuad* a, const OverlayQuad* b) { return a->layer < b->layer; });
    return order;
}

}  // namespace engine
