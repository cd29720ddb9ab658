/*
 * Records where the object has been and draws that path as a ribbon. LateUpdate drops points older
 * than the trail time and appends new ones at the back, so points_ stays ordered oldest first;
 * Collect walks it backwards, from head to tail.
 */
#include "engine/fx/TrailRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/FxTypes.h"
#include "engine/render/Mesh.h"

namespace engine {

TrailRenderer::TrailRenderer() : mesh_(std::make_shared<Mesh>()) { mesh_->dynamic = true; }
TrailRenderer::TrailRenderer(const TrailRenderer& o)
    : Drawable(o), time(o.time), startWidth(o.startWidth), endWidth(o.endWidth), startColor(o.startColor),
      endColor(o.endColor), minVertexDistance(o.minVertexDistance), emitting(o.emitting), materialRef(o.materialRef),
      mesh_(std::make_shared<Mesh>()) {
    mesh_->dynamic = true;
}
TrailRenderer::~TrailRenderer() = default;

void TrailRenderer::LateUpdate() {
    World* w = world();
    if (!w) return;
    const double now = w->time.time;
    while (!points_.empty() && now - points_.front().time > time) points_.erase(points_.begin());
    // Tested after the expiry above, so a trail that stops emitting still shrinks away.
    if (!emitting) return;
    const Vector3 p = transform()->position();
    // An object at rest adds nothing until its last point expires, then records its position
    // afresh.
    if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, now});
}

void TrailRenderer::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    const auto& mat = materialRef.Get();
    World* w = world();
    if (!mat || !w || points_.empty()) return;
    // The head follows the object between recorded points.
    std::vector<Vector3> pts;
    std::vector<float> widths;
    std::vector<Color> colors;
    const double now = w->time.time;
    auto add = [&](const Vector3& p, double t) {
        // A point 0.5 seconds old in a 2 second trail gets 0.25.
        const float k = time > 0 ? static_cast<float>(std::clamp((now - t) / time, 0.0, 1.0)) : 0.0f;  // 0 head, 1 tail
        pts.push_back(p);
        widths.push_back(startWidth + (endWidth - startWidth) * k);
        colors.push_back(Lerp(startColor, endColor, k));
    };
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        // pts is empty only on the first pass, so the live position is added once, ahead of the
        // newest point. When not emitting, the ribbon begins at that recorded point instead.
        if (pts.empty() && emitting) add(transform()->position(), now);
        add(it->position, it->time);
    }
    if (pts.size() < 2) return;
    Mesh& m = *mesh_;
    m.positions.clear(), m.normals.clear(), m.uvs.clear(), m.colors.clear(), m.indices.clear();
    AppendRibbon(m, pts, widths, colors, view);
    m.MarkChanged();
    DrawItem item;
    item.mesh = &m;
    item.material = mat.get();
    item.sortPosition = m.bounds().center;
    item.sortingOrder = sortingOrder;
    out.push_back(item);
}

}  // namespace engine
