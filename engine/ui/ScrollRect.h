// A horizontal scroll view: drag its content left and right inside the viewport; it goes on
// with inertia after release and springs back when pulled past an end (elastic movement).
// horizontalNormalizedPosition is 0 with the content's left edge at the viewport's left and
// 1 with its right edge at the viewport's right.
//
//   { "type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport" }
//   scroll->SetHorizontalNormalizedPosition(1);
//
// A press that moves further than the drag threshold becomes a drag and no longer clicks the
// button it started on. UI motion runs on real time, so it works while the game is paused.
// Positions are in the content's own units (its parent's layout space), so a scaled frame
// scrolls with the finger too. A control deep inside can be brought into view, as a test
// tool or a keyboard focus would:
//
//   ScrollRect::BringIntoView(*item);   // every scroll view around item shows it whole
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class GameObject;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component {
public:
    std::string content;   // path from this object to the content element
    std::string viewport;  // path to the viewport; empty = this element
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;        // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    std::vector<std::function<void(float)>> onValueChanged;

    RectTransform* contentRect() const;
    RectTransform* viewportRect() const;
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    float velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    void StopMovement() { velocity_ = 0; }
    // Scrolls the least distance that shows `target` (a descendant of the content) whole, or
    // as much of it as fits; rects must be laid out. False when there is nothing to scroll.
    bool ScrollIntoView(const RectTransform& target);
    // ScrollIntoView on every scroll view that holds `control`, outermost first, laying the
    // UI out again between them. True when anything moved.
    static bool BringIntoView(GameObject& control);

    // Pointer positions in pixels; the UI system calls these.
    void BeginDrag(Vector2 pixel);
    void Drag(Vector2 pixel);
    void EndDrag();

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    // How far the content is past its limits, in canvas units (0 inside).
    float Overshoot(float contentX) const;
    float ContentWidth() const;
    float ViewWidth() const;
    float MinContentX() const;  // viewport-relative left edge of content, most scrolled
    void SetContentLeft(float left);
    float ContentLeft() const;  // content's left edge relative to the viewport's, canvas units
    float UnitsPerPixel() const;
    // Canvas units per unit of the content's parent space (the scales of the frames above).
    float ParentScale() const;
    void Notify();

    Ref<RectTransform> content_, viewport_;
    std::string resolvedContent_, resolvedViewport_;
    bool dragging_ = false;
    float dragStartPointer_ = 0, dragStartLeft_ = 0;
    float velocity_ = 0;  // canvas units per second
    float prevLeft_ = 0;
    float lastNotified_ = -1;
};

}  // namespace engine
