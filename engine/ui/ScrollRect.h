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
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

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
