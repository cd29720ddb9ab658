/*
 * Turns the point list into a single view-dependent ribbon, rebuilt from scratch on every Collect;
 * nothing but the mesh object is kept between draws, so edits to the points or settings show at
 * the next one.
 */
#include "engine/fx/LineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/fx/FxTypes.h"
#include "engine/render/Mesh.h"

namespace engine {

LineRenderer::LineRenderer() : mesh_(std::make_shared<Mesh>()) { mesh_->dynamic = true; }
LineRenderer::LineRenderer(const LineRenderer& o)
    : Drawable(o), positions(o.positions), startWidth(o.startWidth), endWidth(o.endWidth), startColor(o.startColor),
      endColor(o.endColor), useWorldSpace(o.useWorldSpace), loop(o.loop), materialRef(o.materialRef),
      mesh_(std::make_shared<Mesh>()) {
    mesh_->dynamic = true;
}
LineRenderer::~LineRenderer() = default;

void LineRenderer::Collect(const ViewInfo& view, std::vector<DrawItem>& out) {
    const auto& mat = materialRef.Get();
    if (!mat || positions.size() < 2) return;
    // Works on a copy, since transforming positions in place would move the line further at each
    // draw.
    std::vector<Vector3> pts = positions;
    if (!useWorldSpace && transform())
        for (auto& p : pts) p = transform()->TransformPoint(p);
    std::vector<float> widths(pts.size());
    std::vector<Color> colors(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // Blends by point index, not by distance: five points get 0, 0.25, 0.5, 0.75 and 1 however
        // unevenly they are spaced.
        const float k = pts.size() > 1 ? float(i) / float(pts.size() - 1) : 0;
        widths[i] = startWidth + (endWidth - startWidth) * k;
        colors[i] = Lerp(startColor, endColor, k);
    }
    Mesh& m = *mesh_;
    m.positions.clear(), m.normals.clear(), m.uvs.clear(), m.colors.clear(), m.indices.clear();
    AppendRibbon(m, pts, widths, colors, view, loop);
    m.MarkChanged();
    DrawItem item;
    item.mesh = &m;
    item.material = mat.get();
    item.sortPosition = m.bounds().center;
    item.sortingOrder = sortingOrder;
    out.push_back(item);
}

}  // namespace engine
