// Where a UI element sits inside its parent's rectangle: anchors (fractions of the parent),
// a pivot (fraction of itself), the pivot's offset from the anchor point and the size beyond
// the anchors' span. Units are canvas units: a canvas is 2500 units high on every screen.
//
//   rect->anchorMin = {0, 1}; rect->anchorMax = {1, 1};     // stretch along the top edge
//   rect->pivot = {0.5f, 1}; rect->sizeDelta = {0, 300};   // 300 units high
//   rect->SetOffsetMin({0, 0}); rect->SetOffsetMax({0, 0}); // fill the parent
//
// The object's Transform scale (x, y) scales the element and its children about its pivot
// (animations and pressed buttons use it). The UI system lays everything out each frame;
// rect() and pixelRect() are the results of the last layout.
#pragma once

#include "engine/anim/AnimatedProperties.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// An axis-aligned rectangle: min corner (bottom-left) and max corner.
struct UIRect {
    Vector2 min{0, 0}, max{0, 0};
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    UIRect Intersect(const UIRect& o) const;
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
    bool operator==(const UIRect&) const = default;
};

class RectTransform : public Component, public AnimatedProperties {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // The lower-left and upper-right corners relative to the anchors.
    Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1) - pivot); }
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Fill the parent: anchors at the corners, no offsets.
    void Stretch();

    // From the last layout: the element's rectangle in canvas units (scales applied) and
    // in screen pixels (origin bottom-left), and the part of it not cut away by masks.
    const UIRect& rect() const { return canvasRect_; }
    const UIRect& pixelRect() const { return pixelRect_; }
    const UIRect& visiblePixelRect() const { return clipRect_; }
    // The rect's size before the Transform's scale, in canvas units.
    Vector2 layoutSize() const { return layoutSize_; }
    bool laidOut() const { return layoutStamp_ != 0; }
    // anchoredPosition as it was at the last layout: how far rect() lags behind a move since.
    Vector2 anchoredPositionAtLayout() const { return anchoredAtLayout_; }

    bool SetAnimatedProperty(std::string_view name, const float* values, int count) override;

private:
    friend class UISystem;
    UIRect canvasRect_, pixelRect_, clipRect_;
    Vector2 layoutSize_{0, 0};
    // Canvas position = origin_ + scale_ * (position in this element's own layout space).
    Vector2 origin_{0, 0}, scale_{1, 1};
    UIRect layoutRect_;  // own layout space
    Vector2 anchoredAtLayout_{0, 0};
    uint64_t layoutStamp_ = 0;
};

}  // namespace engine
