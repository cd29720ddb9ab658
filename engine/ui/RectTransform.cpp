/*
 * Edits an element's edges by changing size and position together, clips rectangles and applies
 * animated values by name.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

UIRect UIRect::Intersect(const UIRect& o) const {
    UIRect r{glm::max(min, o.min), glm::min(max, o.max)};
    // Rectangles that don't overlap collapse to zero size, never a negative one.
    if (r.max.x < r.min.x) r.max.x = r.min.x;
    if (r.max.y < r.min.y) r.max.y = r.min.y;
    return r;
}

void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 delta = v - offsetMin();
    // The opposite corner stays put: with pivot 0.5, size 100 and position 0, moving the minimum
    // from -50 to 0 gives size 50 and position 25, leaving the maximum at 50.
    sizeDelta -= delta;
    anchoredPosition += delta * (Vector2(1) - pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 delta = v - offsetMax();
    sizeDelta += delta;
    anchoredPosition += delta * pivot;
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    SetOffsetMin({0, 0});
    SetOffsetMax({0, 0});
}

bool RectTransform::SetAnimatedProperty(std::string_view name, const float* v, int count) {
    if (name == "anchoredPosition") {
        anchoredPosition.x = v[0];
        if (count > 1) anchoredPosition.y = v[1];
        return true;
    }
    if (name == "sizeDelta") {
        sizeDelta.x = v[0];
        if (count > 1) sizeDelta.y = v[1];
        return true;
    }
    return false;
}

}  // namespace engine
