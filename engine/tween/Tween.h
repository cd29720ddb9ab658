// A handle to one running tween, returned by every TweenManager call. It is a small value
// (copy it, keep it in a field); once the tween has completed or was killed the handle is
// inactive and every call on it does nothing. Options chain and apply before the tween's
// first frame:
//
//   engine::Tween t = tweens.Move(*transform(), target, 1.5f)
//                         .SetEase(engine::Ease::OutSine)
//                         .SetDelay(0.2f)
//                         .OnComplete([this] { Despawn(); });
//   if (t.IsActive()) t.Kill();
//
// Defaults: ease OutQuad, no delay, one loop, duration-based, scaled time, absolute end
// value. A tween reads its start value when it starts (after its delay), so a delayed move
// starts from wherever the object is by then; a speed-based tween measures its length at
// that moment too (duration = length / speed).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

class TweenManager;
struct TweenData;

enum class LoopType {
    Restart,      // every loop starts again from the start value
    Yoyo,         // every other loop plays backwards
    Incremental,  // every loop goes on from where the last one ended, by the same change
};

class Tween {
public:
    Tween() = default;

    // True while the tween is waiting out its delay or playing.
    bool IsActive() const;
    // Stops the tween. Without `complete` the value stays where it is and OnComplete does
    // not run; with it the value jumps to its end and OnComplete runs once.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    Tween& SetEase(Ease ease);
    // The curve is sampled over its own key range, its first key's time standing for the
    // start and its last key's for the end of each loop. An empty curve eases linearly.
    Tween& SetEase(const AnimationCurve& curve);
    // Only before the first loop.
    Tween& SetDelay(float seconds);
    // -1 loops forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The duration given to the tween is then a speed (units, degrees or value per second).
    Tween& SetSpeedBased(bool speedBased = true);
    // The end value is an offset from the start value (a rotation composed onto it).
    Tween& SetRelative(bool relative = true);
    // Unscaled tweens run on real time and go on while the game is paused.
    Tween& SetUpdate(bool unscaled);
    // Round positions to whole units (moves, paths and shakes).
    Tween& SetSnapping(bool snapping = true);
    // Path tweens: turn the object to look along the path. `lookAhead` is a fraction of the
    // path ahead of the object (0 = along the tangent); `forwardAxis` is the object's local
    // axis to point that way, `up` the world direction to keep up.
    Tween& SetLookAt(float lookAhead, const Vector3& forwardAxis = math::forward, const Vector3& up = math::up);
    // Path tweens that look along the path: instead of a fixed world up, keep the object's
    // own up, turned only as far as each bend needs, so a creature crawling round a sphere
    // keeps its back to the sky and never flips over a pole.
    Tween& SetLookUpFollowsObject(bool follows = true);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    // Value tweens without a target can be given one, so killing that target ends them.
    Tween& SetTarget(const TweenTarget& target);

    // Duration of one loop in seconds (for speed-based tweens: known once started).
    float Duration() const;
    // Loops finished so far.
    int CompletedLoops() const;

    bool operator==(const Tween&) const = default;

private:
    friend class TweenManager;
    Tween(TweenManager* manager, uint32_t slot, uint32_t generation)
        : manager_(manager), slot_(slot), generation_(generation) {}
    TweenData* Data() const;

    TweenManager* manager_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
