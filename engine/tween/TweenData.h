// The pooled record behind a Tween handle: options, start and end values and callbacks.
// Internal to the tween module; game code talks to Tween and TweenManager.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenTarget.h"

namespace engine {

enum class TweenKind : uint8_t {
    Move, LocalMove,
    RotateQuaternion, LocalRotateQuaternion,
    RotateEuler, LocalRotateEuler,
    Scale,
    Shake,
    Path, LocalPath,
    Float, Int, Color, Vector3,
};

enum class TweenState : uint8_t { Free, Waiting, Playing, Dead };

struct TweenData {
    // identity
    uint32_t slot = 0;
    uint32_t generation = 1;
    TweenState state = TweenState::Free;
    TweenKind kind = TweenKind::Float;
    TweenTarget target;

    // options
    float duration = 0;   // seconds, or a speed until started when speedBased
    float delay = 0;
    int loops = 1;        // -1 forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool useCurve = false;
    bool speedBased = false;
    bool relative = false;
    bool unscaled = false;
    bool snapping = false;
    bool lookAt = false;
    bool lookUpFollows = false;
    RotateMode rotateMode = RotateMode::Fast;
    float lookAhead = 0;
    engine::Vector3 lookAxis = math::forward;
    engine::Vector3 lookUp = math::up;
    // The frame that turns +z onto lookAxis, and its inverse: made when the look is set, as
    // a path tween needs them every frame (valid while lookAt).
    Quaternion lookFrame{1, 0, 0, 0}, lookFrameInverse{1, 0, 0, 0};
    AnimationCurve curve;

    // progress
    float elapsed = 0;    // within the current loop
    int completedLoops = 0;

    // values: `from`/`to` hold positions, scales, Euler angles and plain values; `change`
    // is to - from (the Euler angles themselves for the axis-adding modes)
    Vector4 from{0}, to{0}, change{0};
    Quaternion qFrom{1, 0, 0, 0}, qTo{1, 0, 0, 0};

    // shakes: per-axis strength; `points` then holds the offsets of each shake
    engine::Vector3 strength{0};
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
    // paths: `points` holds the waypoints given, then the path's points once started
    std::vector<engine::Vector3> points;
    CatmullRomPath path;

    // value tweens write either a field or a setter
    void* field = nullptr;
    std::variant<std::monostate, std::function<void(float)>, std::function<void(int)>,
                 std::function<void(const engine::Color&)>, std::function<void(const engine::Vector3&)>>
        setter;

    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    bool alive() const { return state == TweenState::Waiting || state == TweenState::Playing; }
    bool isTransformKind() const { return kind < TweenKind::Float; }
    // Back to defaults, keeping buffers so the slot's next tween does not allocate for them.
    void Reset();
};

}  // namespace engine
