/*
 * Scrolls a content element sideways within a viewport by changing its anchoredPosition.x. Rects
 * date from the last layout, so positions are read as those rects plus any move made since, and
 * are set through the same measure. Drag places the content relative to where BeginDrag found it;
 * LateUpdate measures velocity meanwhile, then applies spring-back or inertia once the drag ends.
 * Notify tells listeners when the normalized position has changed.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace engine {
namespace {

// How far an element pulled past its limit actually follows: less and less the further.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result approaches viewSize but never reaches it: a pull of 1000 in a view of 1000
    // follows by about 355.
    return (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize * (overStretch < 0 ? -1.0f : 1.0f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime, x = omega * dt;
    const float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    float out = target + (change + temp) * k;
    // A step that reaches or passes the target lands exactly on it and stops, so the spring
    // doesn't oscillate.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

RectTransform* FindRect(const Transform& from, const std::string& path) {
    if (path.empty()) return from.gameObject()->GetComponent<RectTransform>();
    Transform* t = from.Find(path);
    return t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

void ScrollRect::Awake() {
    contentRect();
    viewportRect();
}

// Resolved again whenever the path changes (code may set it after the component was added).
RectTransform* ScrollRect::contentRect() const {
    auto* self = const_cast<ScrollRect*>(this);
    // An unresolved element is looked up again on each call, so a child added later is still
    // found. An empty content path gives null, whereas an empty viewport path means this element.
    if ((!content_ || resolvedContent_ != content) && transform()) {
        self->content_ = content.empty() ? nullptr : FindRect(*transform(), content);
        self->resolvedContent_ = content;
    }
    return content_.Get();
}

RectTransform* ScrollRect::viewportRect() const {
    auto* self = const_cast<ScrollRect*>(this);
    if ((!viewport_ || resolvedViewport_ != viewport) && transform()) {
        self->viewport_ = FindRect(*transform(), viewport);
        self->resolvedViewport_ = viewport;
    }
    return viewport_.Get();
}

float ScrollRect::ParentScale() const {
    RectTransform* v = viewportRect();
    // Before a usable layout the scale counts as 1, which also keeps callers from dividing by
    // zero.
    if (!v || v->layoutSize().x <= 0 || v->rect().width() <= 0) return 1;
    return v->rect().width() / v->layoutSize().x;
}

float ScrollRect::ContentLeft() const {
    RectTransform* c = contentRect();
    RectTransform* v = viewportRect();
    if (!c || !v) return 0;
    // The rects are from the last layout; a move since then shows in anchoredPosition.
    return (c->rect().min.x - v->rect().min.x) / ParentScale() + (c->anchoredPosition.x - c->anchoredPositionAtLayout().x);
}

void ScrollRect::SetContentLeft(float left) {
    // Adding the difference keeps repeated calls correct before the next layout, because
    // ContentLeft already includes the earlier moves.
    if (RectTransform* c = contentRect()) c->anchoredPosition.x += left - ContentLeft();
}

float ScrollRect::ContentWidth() const {
    RectTransform* c = contentRect();
    return c ? c->rect().width() / ParentScale() : 0;
}

float ScrollRect::ViewWidth() const {
    RectTransform* v = viewportRect();
    return v ? v->rect().width() / ParentScale() : 0;
}

// Content 3000 wide in a view of 1000 can go to -2000; content that fits has 0 as its only resting
// place.
float ScrollRect::MinContentX() const { return std::min(0.0f, ViewWidth() - ContentWidth()); }

// Positive past the left end, negative past the right: with a minimum of -2000, a left of -2100
// gives -100.
float ScrollRect::Overshoot(float left) const {
    if (left > 0) return left;
    const float lo = MinContentX();
    return left < lo ? left - lo : 0;
}

float ScrollRect::UnitsPerPixel() const { return 1 / (Canvas::ScaleFactor() * ParentScale()); }

float ScrollRect::horizontalNormalizedPosition() const {
    const float range = ContentWidth() - ViewWidth();
    // Content that fits has no range to divide by, so the result is just 0 or 1. Otherwise it
    // isn't clamped, and an elastic pull can go outside 0 to 1.
    if (range <= 0) return ContentLeft() > 0 ? 1.0f : 0.0f;
    return -ContentLeft() / range;
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    const float range = std::max(0.0f, ContentWidth() - ViewWidth());
    SetContentLeft(-value * range);
    velocity_ = 0;
    // Keeps a running drag from reading this jump as finger speed in LateUpdate.
    prevLeft_ = ContentLeft();
    Notify();
}

bool ScrollRect::ScrollIntoView(const RectTransform& target) {
    RectTransform* c = contentRect();
    RectTransform* v = viewportRect();
    if (!c || !v || !target.laidOut()) return false;
    const float scale = ParentScale();
    const float moved = c->anchoredPosition.x - c->anchoredPositionAtLayout().x;
    const float lo = (target.rect().min.x - v->rect().min.x) / scale + moved;
    const float hi = lo + target.rect().width() / scale;
    const float view = ViewWidth();
    float shift = 0;
    if (hi > view) shift = view - hi;
    // Checked last so the left edge wins when the target is wider than the view: a target from 200
    // to 1400 in a view of 1000 first shifts by -400, then settles on -200.
    if (lo + shift < 0) shift = -lo;
    const float left = ContentLeft();
    // The upper bound allows for content already pulled past the left end, so this call doesn't
    // snap it back.
    const float want = std::clamp(left + shift, MinContentX(), std::max(0.0f, left));
    if (std::abs(want - left) < 1e-3f) return false;
    SetContentLeft(want);
    velocity_ = 0;
    prevLeft_ = ContentLeft();
    Notify();
    return true;
}

bool ScrollRect::BringIntoView(GameObject& control) {
    auto* target = control.GetComponent<RectTransform>();
    if (!target) return false;
    std::vector<ScrollRect*> views;
    for (Transform* t = control.transform().parent(); t; t = t->parent())
        if (auto* s = t->gameObject()->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) views.push_back(s);
    bool moved = false;
    // The list was gathered innermost first, so it is walked backwards. Laying out after each move
    // gives the next view and the caller fresh rects.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->ScrollIntoView(*target)) {
            moved = true;
            if (auto* ui = (*it)->world()->FindService<UISystem>()) ui->Layout();
        }
    }
    return moved;
}

void ScrollRect::BeginDrag(Vector2 pixel) {
    if (!contentRect()) return;
    dragging_ = true;
    dragStartPointer_ = pixel.x;
    dragStartLeft_ = ContentLeft();
    velocity_ = 0;
}

void ScrollRect::Drag(Vector2 pixel) {
    if (!dragging_) return;
    // Measured from the start of the drag, not the previous event, so the rubber resistance
    // doesn't build up from one event to the next.
    float target = dragStartLeft_ + (pixel.x - dragStartPointer_) * UnitsPerPixel();
    const float over = Overshoot(target);
    if (over != 0 && movementType == MovementType::Elastic) target -= over - RubberDelta(over, ViewWidth());
    else if (over != 0 && movementType == MovementType::Clamped) target -= over;
    SetContentLeft(target);
}

// Leaves velocity_ alone, so LateUpdate carries the release speed on.
void ScrollRect::EndDrag() { dragging_ = false; }

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = 0;
}

void ScrollRect::LateUpdate() {
    const float dt = world()->time.unscaledDeltaTime;
    // Speed is a division by dt, so a frame without elapsed time is skipped.
    if (dt <= 0 || !contentRect() || !viewportRect()) return;
    float left = ContentLeft();
    if (dragging_) {
        if (inertia) {
            const float v = (left - prevLeft_) / dt;
            // Blends towards the latest speed, about a sixth of the way at 60 frames per second,
            // so one jerky frame doesn't decide the throw and a finger held still lets it fade.
            velocity_ += (v - velocity_) * std::min(1.0f, dt * 10);
        }
    } else {
        const float over = Overshoot(left);
        if (over != 0 && movementType == MovementType::Elastic) {
            // Subtracting the overshoot gives the nearest limit as target; remaining velocity
            // feeds the spring, so a throw past the end slows and returns.
            left = SmoothDamp(left, left - over, velocity_, elasticity, dt);
            if (std::abs(Overshoot(left)) < 0.5f) left -= Overshoot(left), velocity_ = 0;
        } else if (over != 0 && movementType == MovementType::Clamped) {
            left -= over;
            velocity_ = 0;
        } else if (inertia && velocity_ != 0) {
            // The power makes the decay independent of frame rate: a rate of 0.135 leaves 13.5% of
            // the speed after one second, however many frames that took.
            velocity_ *= std::pow(decelerationRate, dt);
            if (std::abs(velocity_) < 1) velocity_ = 0;
            left += velocity_ * dt;
        } else {
            velocity_ = 0;
        }
        SetContentLeft(left);
    }
    prevLeft_ = ContentLeft();
    Notify();
}

void ScrollRect::Notify() {
    const float n = horizontalNormalizedPosition();
    if (std::abs(n - lastNotified_) < 1e-5f) return;
    // Stored before the calls, so a listener that sets the same position again doesn't notify
    // endlessly.
    lastNotified_ = n;
    // Looping over a copy lets a listener add or remove listeners during the calls.
    const auto listeners = onValueChanged;
    for (const auto& f : listeners)
        if (f) f(n);
}

}  // namespace engine
