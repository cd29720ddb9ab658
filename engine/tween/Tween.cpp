/*
 * Forwards handle calls to the pooled record, looking it up afresh through Data() each time
 * instead of keeping a pointer, so an outdated handle finds nothing and its setters still return
 * *this for chaining. Options that Startup uses to work out values or duration are accepted only
 * while the tween is waiting; the others can change during play.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/TweenData.h"

namespace engine {

TweenData* Tween::Data() const { return manager_ ? manager_->Find(slot_, generation_) : nullptr; }

bool Tween::IsActive() const { return Data() != nullptr; }

void Tween::Kill(bool complete) {
    TweenData* t = Data();
    if (!t) return;
    if (!complete || !t->target.IsAlive()) {
        manager_->EndTween(*t);
    } else if (t->state != TweenState::Waiting || manager_->Startup(*t)) {
        manager_->Finish(*t, true);
    }
    // Recycles the slot at once, or does nothing inside a manager pass or completion callback,
    // where the outermost caller compacts later.
    manager_->Compact();
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenData* t = Data()) {
        t->ease = ease;
        t->useCurve = false;
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (TweenData* t = Data()) {
        // An empty curve evaluates to 0 throughout and would hold the tween at its start, so it is
        // replaced by linear easing.
        if (curve.empty()) {
            t->ease = Ease::Linear;
            t->useCurve = false;
        } else {
            t->curve = curve;
            t->useCurve = true;
        }
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    TweenData* t = Data();
    if (t && t->state == TweenState::Waiting) t->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenData* t = Data()) {
        // Any negative count becomes -1 and 0 becomes 1. A count lowered during play to loops
        // already done ends the tween when the current loop does.
        t->loops = loops < 0 ? -1 : std::max(1, loops);
        t->loopType = type;
    }
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    TweenData* t = Data();
    // Startup turns the speed into seconds, so switching this later would misread `duration`.
    if (t && t->state == TweenState::Waiting) t->speedBased = speedBased;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    TweenData* t = Data();
    if (t && t->state == TweenState::Waiting) t->relative = relative;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    if (TweenData* t = Data()) t->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetSnapping(bool snapping) {
    if (TweenData* t = Data()) t->snapping = snapping;
    return *this;
}

Tween& Tween::SetLookAt(float lookAhead, const Vector3& forwardAxis, const Vector3& up) {
    if (TweenData* t = Data()) {
        t->lookAt = true;
        t->lookAhead = std::isfinite(lookAhead) ? std::clamp(lookAhead, 0.0f, 1.0f) : 0.0f;
        // A zero or NaN axis fails the comparison and falls back to the default direction.
        t->lookAxis = glm::dot(forwardAxis, forwardAxis) > 0 ? forwardAxis : math::forward;
        t->lookUp = glm::dot(up, up) > 0 ? up : math::up;
        t->lookFrame = math::LookRotation(t->lookAxis, math::up);
        t->lookFrameInverse = glm::inverse(t->lookFrame);
    }
    return *this;
}

Tween& Tween::SetLookUpFollowsObject(bool follows) {
    if (TweenData* t = Data()) t->lookUpFollows = follows;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TweenData* t = Data()) t->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenData* t = Data()) t->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetTarget(const TweenTarget& target) {
    TweenData* t = Data();
    // Transform kinds keep their target because TransformOf casts its object to a GameObject.
    if (t && !t->isTransformKind()) t->target = target;
    return *this;
}

float Tween::Duration() const {
    const TweenData* t = Data();
    if (!t || (t->speedBased && t->state == TweenState::Waiting)) return 0.0f;
    return t->duration;
}

int Tween::CompletedLoops() const {
    const TweenData* t = Data();
    return t ? t->completedLoops : 0;
}

}  // namespace engine
