// The world's tweens: every tween in play, advanced once per frame after the routines
// (Phase::Tweens), scaled tweens by the game's delta time and unscaled ones by real time.
// Reach it with world.Service<TweenManager>().
//
//   auto& tweens = world()->Service<engine::TweenManager>();
//   tweens.Move(*transform(), hit, speed).SetSpeedBased().SetEase(engine::Ease::Linear)
//         .OnComplete([this] { Despawn(); });
//   tweens.To(&alphaSurfaceValue, 30.0f, 15.0f).SetTarget(this).OnUpdate([this] { Apply(); });
//   tweens.Kill(transform());            // every tween of that object, left where it is
//
// Transform tweens belong to the transform's GameObject; they end silently when it is
// destroyed and keep playing while it is inactive. Callbacks run inside Advance and may
// start, kill or complete any tween, their own included. A tween started during a frame's
// Advance first moves in the next frame. Tweens live in a pool: a frame allocates nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/WorldService.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

// How a rotation given as Euler angles is reached.
enum class RotateMode {
    Fast,           // the shortest way to the end orientation, never beyond 360 degrees
    FastBeyond360,  // the Euler angles themselves, so (0, 0, 360) is a whole turn
    WorldAxisAdd,   // the angles are added about the world axes (always relative)
    LocalAxisAdd,   // the angles are added about the object's own axes (always relative)
};

class TweenManager : public WorldService {
public:
    explicit TweenManager(World& world);
    ~TweenManager() override;

    void OnPhase(Phase phase) override;
    // One frame: scaled tweens move by `deltaTime`, unscaled ones by `unscaledDeltaTime`.
    void Advance(float deltaTime, float unscaledDeltaTime);

    // --- transforms (target: the transform's GameObject) ---
    Tween Move(Transform& transform, const Vector3& to, float duration, bool snapping = false);
    Tween LocalMove(Transform& transform, const Vector3& to, float duration, bool snapping = false);
    Tween RotateQuaternion(Transform& transform, const Quaternion& to, float duration);
    Tween LocalRotateQuaternion(Transform& transform, const Quaternion& to, float duration);
    Tween Rotate(Transform& transform, const Vector3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
    Tween LocalRotate(Transform& transform, const Vector3& eulerDegrees, float duration,
                      RotateMode mode = RotateMode::Fast);
    Tween Scale(Transform& transform, const Vector3& to, float duration);
    Tween Scale(Transform& transform, float to, float duration) { return Scale(transform, Vector3(to), duration); }
    // Shakes the local position around where it was and returns there at the end.
    // `vibrato` is shakes per second, `randomness` (0-180 degrees) how far each shake
    // turns from the opposite of the last one; `fadeOut` lets the shakes die down.
    Tween ShakePosition(Transform& transform, float duration, const Vector3& strength, int vibrato = 10,
                        float randomness = 90, bool snapping = false, bool fadeOut = true);
    Tween ShakePosition(Transform& transform, float duration, float strength = 1, int vibrato = 10,
                        float randomness = 90, bool snapping = false, bool fadeOut = true) {
        return ShakePosition(transform, duration, Vector3(strength), vibrato, randomness, snapping, fadeOut);
    }
    // Along a path from the current position through `waypoints` (world or local space).
    Tween Path(Transform& transform, std::vector<Vector3> waypoints, float duration,
               PathType type = PathType::CatmullRom, int resolution = 10);
    Tween LocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration,
                    PathType type = PathType::CatmullRom, int resolution = 10);

    // --- values: `setter` receives the value every frame; no target unless SetTarget ---
    Tween Value(float from, float to, float duration, std::function<void(float)> setter);
    Tween Value(int from, int to, float duration, std::function<void(int)> setter);
    Tween Value(const Color& from, const Color& to, float duration, std::function<void(const Color&)> setter);
    Tween Value(const Vector3& from, const Vector3& to, float duration, std::function<void(const Vector3&)> setter);
    // A field tweened from its value at start to `to`; the field's address is the target
    // until SetTarget names its owner (do that: the owner's destruction then ends it).
    Tween To(float* field, float to, float duration);
    Tween To(int* field, int to, float duration);
    Tween To(Color* field, const Color& to, float duration);
    Tween To(Vector3* field, const Vector3& to, float duration);

    // Kills every tween of `target`; returns how many. See Tween::Kill for `complete`.
    int Kill(const TweenTarget& target, bool complete = false);
    int Complete(const TweenTarget& target) { return Kill(target, true); }
    void KillAll(bool complete = false);
    bool IsTweening(const TweenTarget& target) const;
    // Tweens waiting or playing.
    int activeCount() const;

private:
    friend class Tween;
    TweenData* Find(uint32_t slot, uint32_t generation) const;
    TweenData& Allocate(int kind, const TweenTarget& target, float duration, Tween& handle);
    Tween TransformTween(int kind, Transform& transform, float duration);
    void Step(TweenData& t, float dt);
    bool Startup(TweenData& t);  // false when its object is gone
    void Apply(TweenData& t, float fraction, int loop);
    void Finish(TweenData& t, bool callUpdate);
    void ShiftLoops(TweenData& t, int loops);
    bool EndTween(TweenData& t);
    void Compact();

    static constexpr uint32_t kChunk = 256;
    std::vector<std::unique_ptr<TweenData[]>> chunks_;
    uint32_t slotCount_ = 0;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;  // creation order; dead entries are swept by Compact
    std::vector<uint32_t> dead_;    // ended, awaiting Compact before their slot is reused
    int depth_ = 0;                 // inside Advance or a callback: slots are not reused
    int live_ = 0;
};

}  // namespace engine
