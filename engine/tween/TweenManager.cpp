/*
 * Runs tweens out of a chunked pool. A start call allocates a record and returns a handle of slot
 * and generation; each Tweens phase, Advance steps the active records, and Step waits out the
 * delay, calls Startup once to capture the start values, then writes values through Apply until
 * Finish. Ending a tween only marks its record dead. Compact recycles dead records when depth_ is
 * zero, so loops and callbacks in progress keep valid indices and references.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/TweenData.h"

namespace engine {
namespace {

// Compositions of whole loops are exact but cost one multiply each; a frame that skips
// more loops than this (a tiny duration against a long frame) lands on the loop count
// but may round the rotation.
constexpr int kMaxComposedLoops = 1024;

Vector3 Xyz(const Vector4& v) { return {v.x, v.y, v.z}; }
// All kinds share the Vector4 fields of TweenData; w is 0 here so that it stays out of sums and
// differences.
Vector4 Xyz0(const Vector3& v) { return {v.x, v.y, v.z, 0}; }
Vector4 FromColor(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color ToColor(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

Vector3 Snap(const Vector3& v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }

Transform* TransformOf(const TweenData& t) {
    // Holds only for transform kinds, whose target TransformTween builds from a Transform.
    auto* go = static_cast<GameObject*>(t.target.object());
    return go ? &go->transform() : nullptr;
}

bool IsLocal(TweenKind k) {
    return k == TweenKind::LocalMove || k == TweenKind::LocalRotateQuaternion || k == TweenKind::LocalRotateEuler ||
           k == TweenKind::LocalPath || k == TweenKind::Scale || k == TweenKind::Shake;
}

Quaternion CurrentRotation(const Transform& tr, bool local) { return local ? tr.localRotation() : tr.rotation(); }

Vector3 CurrentPosition(const Transform& tr, bool local) { return local ? tr.localPosition() : tr.position(); }

// A direction `maxDegrees` or less away from `base`, turned about a random perpendicular axis.
Vector3 TurnRandomly(const Vector3& base, float maxDegrees) {
    // A cross product near zero means the random direction was almost parallel to base, so it is
    // drawn again, up to four times. The fallback then crosses with up, or with right when base
    // itself is nearly vertical.
    Vector3 axis(0);
    for (int i = 0; i < 4 && glm::dot(axis, axis) < 1e-6f; ++i) axis = glm::cross(base, Random::onUnitSphere());
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(base, std::abs(base.y) < 0.9f ? math::up : math::right);
    return math::AngleAxis(Random::Range(-maxDegrees, maxDegrees), axis) * base;
}

// Progress within one loop, turned around on the backward half of a yoyo.
float LoopFraction(const TweenData& t, float fraction, int loop) {
    // Odd loops run backwards: 0.25 into loop 1 becomes 0.75. Turning the fraction before easing
    // makes the way back retrace the same values as the way out.
    return t.loopType == LoopType::Yoyo && (loop & 1) ? 1 - fraction : fraction;
}

float Eased(const TweenData& t, float fraction) {
    if (t.useCurve) {
        // Spreads the loop over the curve's own key range: with keys from 2 to 6, a fraction of
        // 0.25 samples time 3.
        const float start = t.curve.startTime(), end = t.curve.endTime();
        return t.curve.Evaluate(start + (end - start) * std::clamp(fraction, 0.0f, 1.0f));
    }
    return EvaluateEase(t.ease, fraction);
}

}  // namespace

void TweenData::Reset() {
    // slot and generation are left alone on purpose. Generation must survive reuse, or an old
    // handle could match the slot's next tween. The path also stays, since Path rebuilds it, and
    // the look frames are read only while lookAt is set.
    target = {};
    duration = delay = 0;
    loops = 1;
    loopType = LoopType::Restart;
    ease = Ease::OutQuad;
    useCurve = speedBased = relative = unscaled = snapping = lookAt = lookUpFollows = false;
    rotateMode = RotateMode::Fast;
    lookAhead = 0;
    lookAxis = math::forward;
    lookUp = math::up;
    if (!curve.empty()) curve = AnimationCurve();
    elapsed = 0;
    completedLoops = 0;
    from = to = change = Vector4(0);
    qFrom = qTo = math::identity;
    strength = engine::Vector3(0);
    vibrato = 10;
    randomness = 90;
    fadeOut = true;
    points.clear();
    field = nullptr;
    setter = std::monostate{};
    // Clearing the callbacks also releases whatever they captured.
    onUpdate = nullptr;
    onComplete = nullptr;
}

TweenManager::TweenManager(World& world) : WorldService(world) { world.Subscribe(Phase::Tweens, this); }

// Defined here, where TweenData is complete, because destroying the chunk arrays needs the full
// type.
TweenManager::~TweenManager() = default;

void TweenManager::OnPhase(Phase phase) {
    if (phase == Phase::Tweens) Advance(world().time.deltaTime, world().time.unscaledDeltaTime);
}

// ---------------------------------------------------------------- pool

TweenData* TweenManager::Find(uint32_t slot, uint32_t generation) const {
    // A handle matches only while its slot still carries the generation it was issued with.
    // EndTween raises that number, so handles go inactive before the record is recycled.
    if (slot >= slotCount_) return nullptr;
    TweenData& t = chunks_[slot / kChunk][slot % kChunk];
    return t.generation == generation && t.alive() ? &t : nullptr;
}

TweenData& TweenManager::Allocate(int kind, const TweenTarget& target, float duration, Tween& handle) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        // slotCount_ at a multiple of kChunk means the existing chunks are full. Each chunk is its
        // own heap array, so adding one does not move records that callers hold by reference.
        if (slotCount_ % kChunk == 0) chunks_.push_back(std::make_unique<TweenData[]>(kChunk));
        slot = slotCount_++;
    }
    TweenData& t = chunks_[slot / kChunk][slot % kChunk];
    t.slot = slot;
    t.kind = static_cast<TweenKind>(kind);
    t.target = target;
    // Negative, infinite and NaN durations become 0, which makes a time-based tween finish on its
    // first step.
    t.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    t.state = TweenState::Waiting;
    // Appending keeps creation order, and a running pass, which took its count beforehand, does
    // not reach the new entry.
    active_.push_back(slot);
    ++live_;
    handle = Tween(this, slot, t.generation);
    return t;
}

bool TweenManager::EndTween(TweenData& t) {
    // Guards against ending a tween twice, which would lower live_ again and put the slot on the
    // free list twice.
    if (!t.alive()) return false;
    t.state = TweenState::Dead;
    ++t.generation;
    --live_;
    // The record stays in active_ with its values and callbacks intact, because Finish still uses
    // them after this call.
    dead_.push_back(t.slot);
    return true;
}

void TweenManager::Compact() {
    // Above depth zero a caller may be indexing active_ or running a callback stored in one of
    // these records, so removal and Reset must wait.
    if (depth_ > 0 || dead_.empty()) return;
    // Has to run before the loop below, which turns Dead into Free and would hide the entries from
    // this test.
    std::erase_if(active_, [this](uint32_t s) { return chunks_[s / kChunk][s % kChunk].state == TweenState::Dead; });
    for (uint32_t s : dead_) {
        TweenData& t = chunks_[s / kChunk][s % kChunk];
        t.Reset();
        t.state = TweenState::Free;
        free_.push_back(s);
    }
    dead_.clear();
}

int TweenManager::activeCount() const { return live_; }

// ---------------------------------------------------------------- starting

Tween TweenManager::TransformTween(int kind, Transform& transform, float duration) {
    Tween handle;
    Allocate(kind, TweenTarget(&transform), duration, handle);
    return handle;
}

Tween TweenManager::Move(Transform& transform, const Vector3& to, float duration, bool snapping) {
    Tween h = TransformTween(static_cast<int>(TweenKind::Move), transform, duration);
    // Data() cannot be null here, since Allocate has just made the slot Waiting with this
    // generation. Only the end value is stored; Startup reads the start.
    TweenData* t = h.Data();
    t->to = Xyz0(to);
    t->snapping = snapping;
    return h;
}

Tween TweenManager::LocalMove(Transform& transform, const Vector3& to, float duration, bool snapping) {
    Tween h = TransformTween(static_cast<int>(TweenKind::LocalMove), transform, duration);
    TweenData* t = h.Data();
    t->to = Xyz0(to);
    t->snapping = snapping;
    return h;
}

Tween TweenManager::RotateQuaternion(Transform& transform, const Quaternion& to, float duration) {
    Tween h = TransformTween(static_cast<int>(TweenKind::RotateQuaternion), transform, duration);
    // Normalised because Startup composes and measures it, and Apply slerps towards it, as a unit
    // quaternion.
    h.Data()->qTo = glm::normalize(to);
    return h;
}

Tween TweenManager::LocalRotateQuaternion(Transform& transform, const Quaternion& to, float duration) {
    Tween h = TransformTween(static_cast<int>(TweenKind::LocalRotateQuaternion), transform, duration);
    h.Data()->qTo = glm::normalize(to);
    return h;
}

Tween TweenManager::Rotate(Transform& transform, const Vector3& euler, float duration, RotateMode mode) {
    Tween h = TransformTween(static_cast<int>(TweenKind::RotateEuler), transform, duration);
    // The angles are kept as given because rotateMode decides in Startup whether they are a final
    // rotation, running angles or a turn to add.
    h.Data()->to = Xyz0(euler);
    h.Data()->rotateMode = mode;
    return h;
}

Tween TweenManager::LocalRotate(Transform& transform, const Vector3& euler, float duration, RotateMode mode) {
    Tween h = TransformTween(static_cast<int>(TweenKind::LocalRotateEuler), transform, duration);
    h.Data()->to = Xyz0(euler);
    h.Data()->rotateMode = mode;
    return h;
}

Tween TweenManager::Scale(Transform& transform, const Vector3& to, float duration) {
    Tween h = TransformTween(static_cast<int>(TweenKind::Scale), transform, duration);
    h.Data()->to = Xyz0(to);
    return h;
}

Tween TweenManager::ShakePosition(Transform& transform, float duration, const Vector3& strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
    Tween h = TransformTween(static_cast<int>(TweenKind::Shake), transform, duration);
    TweenData* t = h.Data();
    // Strength serves as a size per axis, so its sign is dropped; the direction comes from the
    // random offsets drawn in Startup.
    t->strength = glm::abs(strength);
    t->vibrato = std::max(1, vibrato);
    t->randomness = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 90.0f;
    t->snapping = snapping;
    t->fadeOut = fadeOut;
    return h;
}

Tween TweenManager::Path(Transform& transform, std::vector<Vector3> waypoints, float duration, PathType type,
                         int resolution) {
    Tween h = TransformTween(static_cast<int>(TweenKind::Path), transform, duration);
    TweenData* t = h.Data();
    // These are only the points to visit. Startup puts the object's position in front of them.
    t->points = std::move(waypoints);
    t->path.Build({}, type, resolution);  // keeps type and resolution until the tween starts
    return h;
}

Tween TweenManager::LocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration, PathType type,
                              int resolution) {
    Tween h = Path(transform, std::move(waypoints), duration, type, resolution);
    // Changing the kind after creation works because nothing has read it for positions yet;
    // Startup and Apply use it to choose local space.
    h.Data()->kind = TweenKind::LocalPath;
    return h;
}

Tween TweenManager::Value(float from, float to, float duration, std::function<void(float)> setter) {
    Tween h;
    TweenData& t = Allocate(static_cast<int>(TweenKind::Float), {}, duration, h);
    // `field` stays null for setter tweens, so Startup keeps this start value instead of reading
    // one.
    t.from.x = from;
    t.to.x = to;
    t.setter = std::move(setter);
    return h;
}

Tween TweenManager::Value(int from, int to, float duration, std::function<void(int)> setter) {
    Tween h;
    TweenData& t = Allocate(static_cast<int>(TweenKind::Int), {}, duration, h);
    t.from.x = static_cast<float>(from);
    t.to.x = static_cast<float>(to);
    t.setter = std::move(setter);
    return h;
}

Tween TweenManager::Value(const Color& from, const Color& to, float duration,
                          std::function<void(const Color&)> setter) {
    Tween h;
    TweenData& t = Allocate(static_cast<int>(TweenKind::Color), {}, duration, h);
    t.from = FromColor(from);
    t.to = FromColor(to);
    t.setter = std::move(setter);
    return h;
}

Tween TweenManager::Value(const Vector3& from, const Vector3& to, float duration,
                          std::function<void(const Vector3&)> setter) {
    Tween h;
    TweenData& t = Allocate(static_cast<int>(TweenKind::Vector3), {}, duration, h);
    t.from = Xyz0(from);
    t.to = Xyz0(to);
    t.setter = std::move(setter);
    return h;
}

Tween TweenManager::To(float* field, float to, float duration) {
    Tween h;
    // A null field returns an inactive handle and takes no slot.
    if (!field) return h;
    TweenData& t = Allocate(static_cast<int>(TweenKind::Float), TweenTarget(field), duration, h);
    // The start value is not read here but in Startup, so a delayed tween begins from what the
    // field holds by then.
    t.field = field;
    t.to.x = to;
    return h;
}

Tween TweenManager::To(int* field, int to, float duration) {
    Tween h;
    if (!field) return h;
    TweenData& t = Allocate(static_cast<int>(TweenKind::Int), TweenTarget(field), duration, h);
    t.field = field;
    t.to.x = static_cast<float>(to);
    return h;
}

Tween TweenManager::To(Color* field, const Color& to, float duration) {
    Tween h;
    if (!field) return h;
    TweenData& t = Allocate(static_cast<int>(TweenKind::Color), TweenTarget(field), duration, h);
    t.field = field;
    t.to = FromColor(to);
    return h;
}

Tween TweenManager::To(Vector3* field, const Vector3& to, float duration) {
    Tween h;
    if (!field) return h;
    TweenData& t = Allocate(static_cast<int>(TweenKind::Vector3), TweenTarget(field), duration, h);
    t.field = field;
    t.to = Xyz0(to);
    return h;
}

// ---------------------------------------------------------------- running

bool TweenManager::Startup(TweenData& t) {
    // Set first, so that options limited to waiting tweens are closed from here on. When this
    // returns false the tween has already been ended, and callers must not go on to Apply or
    // Finish.
    t.state = TweenState::Playing;
    Transform* tr = t.isTransformKind() ? TransformOf(t) : nullptr;
    if (t.isTransformKind() && !tr) {
        EndTween(t);
        return false;
    }
    const bool local = IsLocal(t.kind);
    // Distance, angle or value change covered by one loop; it is used only to turn a speed into a
    // duration.
    float length = 0;
    switch (t.kind) {
        case TweenKind::Move:
        case TweenKind::LocalMove:
        case TweenKind::Scale: {
            const Vector3 now = t.kind == TweenKind::Scale ? tr->localScale() : CurrentPosition(*tr, local);
            t.from = Xyz0(now);
            // For a relative tween `to` arrives as an offset: from 2 with to 3 becomes to 5,
            // change 3.
            if (t.relative) t.to += t.from;
            t.change = t.to - t.from;
            length = glm::length(Xyz(t.change));
            break;
        }
        case TweenKind::RotateQuaternion:
        case TweenKind::LocalRotateQuaternion:
            t.qFrom = CurrentRotation(*tr, local);
            // Multiplying on the right applies the offset in the object's own axes.
            if (t.relative) t.qTo = glm::normalize(t.qFrom * t.qTo);
            length = math::Angle(t.qFrom, t.qTo);
            break;
        case TweenKind::RotateEuler:
        case TweenKind::LocalRotateEuler:
            t.qFrom = CurrentRotation(*tr, local);
            switch (t.rotateMode) {
                case RotateMode::Fast:
                    // As a quaternion, 370 degrees is the same rotation as 10, so this mode drops
                    // full turns and slerp takes the short way.
                    t.qTo = math::Euler(Xyz(t.to));
                    if (t.relative) t.qTo = glm::normalize(t.qFrom * t.qTo);
                    length = math::Angle(t.qFrom, t.qTo);
                    break;
                case RotateMode::FastBeyond360:
                    // Interpolating the angles themselves keeps full turns: from 0 to 720 spins
                    // twice and has length 720.
                    t.from = Xyz0(math::ToEuler(t.qFrom));
                    if (t.relative) t.to += t.from;
                    t.change = t.to - t.from;
                    length = glm::length(Xyz(t.change));
                    break;
                case RotateMode::WorldAxisAdd:
                case RotateMode::LocalAxisAdd:
                    // The given angles are already the amount to add, so `relative` makes no
                    // difference and only qFrom is needed as a start.
                    t.change = t.to;
                    length = glm::length(Xyz(t.change));
                    break;
            }
            break;
        case TweenKind::Shake: {
            t.from = Xyz0(tr->localPosition());
            // A vibrato of 10 over 1.5 seconds gives 15 offsets. At least two are needed, as the
            // last is fixed at zero and the fade divides by n - 1.
            const int n = std::max(2, static_cast<int>(static_cast<float>(t.vibrato) * t.duration));
            t.points.resize(static_cast<size_t>(n));
            Vector3 dir = Random::onUnitSphere();
            for (int i = 0; i < n - 1; ++i) {
                // Starting from the opposite direction throws each offset roughly across the
                // centre; randomness limits how far it strays from that line.
                if (i > 0) dir = TurnRandomly(-dir, t.randomness);
                // With n = 5 the factors are 1, 0.75, 0.5 and 0.25, followed by the final zero.
                const float fade = t.fadeOut ? static_cast<float>(n - 1 - i) / static_cast<float>(n - 1) : 1.0f;
                t.points[i] = dir * t.strength * fade;
            }
            // The last offset is zero so that the shake ends where it began.
            t.points[n - 1] = Vector3(0);
            break;
        }
        case TweenKind::Path:
        case TweenKind::LocalPath: {
            const Vector3 start = CurrentPosition(*tr, local);
            if (t.relative)
                for (Vector3& p : t.points) p += start;
            // Inserted after the relative shift above, so the start itself is not moved. One
            // waypoint therefore makes a full segment, and with none the path is a single point.
            t.points.insert(t.points.begin(), start);
            t.path.Build(t.points, t.path.type(), t.path.resolution());
            length = t.path.length();
            break;
        }
        case TweenKind::Float:
        case TweenKind::Int:
        case TweenKind::Color:
        case TweenKind::Vector3:
            if (t.field) {
                switch (t.kind) {
                    case TweenKind::Float: t.from.x = *static_cast<float*>(t.field); break;
                    case TweenKind::Int: t.from.x = static_cast<float>(*static_cast<int*>(t.field)); break;
                    case TweenKind::Color: t.from = FromColor(*static_cast<Color*>(t.field)); break;
                    default: t.from = Xyz0(*static_cast<Vector3*>(t.field)); break;
                }
            }
            if (t.relative) t.to += t.from;
            t.change = t.to - t.from;
            // Colours include alpha in their length; the other kinds leave w out.
            length = t.kind == TweenKind::Color ? glm::length(t.change) : glm::length(Xyz(t.change));
            break;
    }
    // A shake has no length to measure, so its duration stays in seconds. For the rest, a change
    // of 6 at speed 3 takes 2 seconds, and a change of 0 finishes at once.
    if (t.speedBased && t.kind != TweenKind::Shake) {
        const float speed = t.duration;
        if (speed > 0 && std::isfinite(speed)) {
            t.duration = length / speed;
        } else {
            Log::WarnOnce("tween-speed", "tween speed must be above 0 (got {}); it jumps to its end", speed);
            t.duration = 0;
        }
    }
    return true;
}

void TweenManager::Apply(TweenData& t, float fraction, int loop) {
    // v can leave 0 to 1 with the Back and Elastic easings or a custom curve, and values then
    // overshoot by change * v.
    const float v = Eased(t, LoopFraction(t, fraction, loop));
    if (!t.isTransformKind()) {
        const Vector4 value = t.from + t.change * v;
        switch (t.kind) {
            case TweenKind::Float:
                if (t.field) *static_cast<float*>(t.field) = value.x;
                else if (auto* f = std::get_if<1>(&t.setter)) (*f)(value.x);
                break;
            case TweenKind::Int: {
                // Rounds to the nearest integer, halves away from zero; a plain cast would reach
                // each new value late when counting up.
                const int i = static_cast<int>(std::lround(value.x));
                if (t.field) *static_cast<int*>(t.field) = i;
                else if (auto* f = std::get_if<2>(&t.setter)) (*f)(i);
                break;
            }
            case TweenKind::Color:
                if (t.field) *static_cast<Color*>(t.field) = ToColor(value);
                else if (auto* f = std::get_if<3>(&t.setter)) (*f)(ToColor(value));
                break;
            default:
                if (t.field) *static_cast<Vector3*>(t.field) = Xyz(value);
                else if (auto* f = std::get_if<4>(&t.setter)) (*f)(Xyz(value));
                break;
        }
        return;
    }
    Transform* tr = TransformOf(t);
    if (!tr) return;
    const bool local = IsLocal(t.kind);
    switch (t.kind) {
        case TweenKind::Move:
        case TweenKind::LocalMove: {
            Vector3 p = Xyz(t.from + t.change * v);
            if (t.snapping) p = Snap(p);
            local ? tr->SetLocalPosition(p) : tr->SetPosition(p);
            break;
        }
        case TweenKind::Scale: tr->SetLocalScale(Xyz(t.from + t.change * v)); break;
        case TweenKind::RotateQuaternion:
        case TweenKind::LocalRotateQuaternion:
        case TweenKind::RotateEuler:
        case TweenKind::LocalRotateEuler: {
            Quaternion q;
            const bool euler = t.kind == TweenKind::RotateEuler || t.kind == TweenKind::LocalRotateEuler;
            const RotateMode mode = euler ? t.rotateMode : RotateMode::Fast;
            switch (mode) {
                case RotateMode::Fast: q = glm::slerp(t.qFrom, t.qTo, v); break;
                case RotateMode::FastBeyond360: q = math::Euler(Xyz(t.from + t.change * v)); break;
                // Right multiplication turns about the object's own axes, while the world mode
                // below multiplies on the left.
                case RotateMode::LocalAxisAdd: q = t.qFrom * math::Euler(Xyz(t.change) * v); break;
                case RotateMode::WorldAxisAdd: {
                    const Quaternion add = math::Euler(Xyz(t.change) * v);
                    if (local && tr->parent()) {
                        const Quaternion parent = tr->parent()->rotation();
                        // World rotation is parent * local, so a world turn becomes
                        // inverse(parent) * add * parent when applied to the local rotation.
                        q = glm::inverse(parent) * add * parent * t.qFrom;
                    } else {
                        q = add * t.qFrom;
                    }
                    break;
                }
            }
            q = glm::normalize(q);
            local ? tr->SetLocalRotation(q) : tr->SetRotation(q);
            break;
        }
        case TweenKind::Shake: {
            const int n = static_cast<int>(t.points.size());
            const float x = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(n);
            // Each segment leads from the previous offset to its own: with n = 4, v = 0.375 gives
            // x = 1.5, halfway from points[0] to points[1]. At v = 1 the cap keeps seg at n - 1
            // with a full step, which lands on the zero offset.
            const int seg = std::min(static_cast<int>(x), n - 1);
            const Vector3 prev = seg == 0 ? Vector3(0) : t.points[seg - 1];
            Vector3 p = Xyz(t.from) + prev + (t.points[seg] - prev) * (x - static_cast<float>(seg));
            if (t.snapping) p = Snap(p);
            tr->SetLocalPosition(p);
            break;
        }
        case TweenKind::Path:
        case TweenKind::LocalPath: {
            // ParameterAt limits v to the path's ends, so an overshooting ease stops there rather
            // than leaving the path.
            const float u = t.path.ParameterAt(v);
            Vector3 p = t.path.Evaluate(u);
            if (t.snapping) p = Snap(p);
            if (!t.lookAt) {
                local ? tr->SetLocalPosition(p) : tr->SetPosition(p);
                break;
            }
            Vector3 dir(0);
            if (t.lookAhead > 0) dir = t.path.PointAt(std::min(1.0f, v + t.lookAhead)) - p;
            // Used when lookAhead is 0 and near the end, where the point ahead meets the object
            // and gives no usable direction.
            if (glm::dot(dir, dir) < 1e-8f) dir = t.path.Derivative(u);
            // On a yoyo's way back the object moves against the path, so the direction is flipped
            // to face its motion.
            if (t.loopType == LoopType::Yoyo && (loop & 1)) dir = -dir;
            // No direction at all, for example when all points coincide: the position is written
            // and the rotation left alone.
            if (glm::dot(dir, dir) < 1e-12f) {
                local ? tr->SetLocalPosition(p) : tr->SetPosition(p);
                break;
            }
            // A rolling object keeps its own up, turned with each bend of the path.
            const Vector3 up =
                t.lookUpFollows ? (local ? tr->localRotation() : tr->rotation()) * (t.lookFrame * math::up) : t.lookUp;
            // The inverse frame first brings lookAxis onto +z, then LookRotation carries +z onto
            // dir, so the chosen axis ends up pointing along the path.
            const Quaternion q = glm::normalize(math::LookRotation(dir, up) * t.lookFrameInverse);
            local ? tr->SetLocalPositionAndRotation(p, q) : tr->SetPositionAndRotation(p, q);
            break;
        }
        default: break;
    }
}

void TweenManager::ShiftLoops(TweenData& t, int loops) {
    // Only incremental tweens move their range; the others replay the same start and change.
    if (t.loopType != LoopType::Incremental || loops <= 0) return;
    const float k = static_cast<float>(loops);
    switch (t.kind) {
        case TweenKind::RotateQuaternion:
        case TweenKind::LocalRotateQuaternion:
        case TweenKind::RotateEuler:
        case TweenKind::LocalRotateEuler: {
            const bool euler = t.kind == TweenKind::RotateEuler || t.kind == TweenKind::LocalRotateEuler;
            const RotateMode mode = euler ? t.rotateMode : RotateMode::Fast;
            if (mode == RotateMode::FastBeyond360) {
                // Apply computes from + change in this mode, so moving `from` is enough.
                t.from += t.change * k;
                break;
            }
            const int n = std::min(loops, kMaxComposedLoops);
            for (int i = 0; i < n; ++i) {
                if (mode == RotateMode::Fast) {
                    // The new start is the old end and the same turn is added again: 0 to 30
                    // degrees about an axis becomes 30 to 60.
                    const Quaternion delta = t.qTo * glm::inverse(t.qFrom);
                    t.qFrom = t.qTo;
                    t.qTo = glm::normalize(delta * t.qTo);
                } else if (mode == RotateMode::LocalAxisAdd) {
                    t.qFrom = glm::normalize(t.qFrom * math::Euler(Xyz(t.change)));
                } else {
                    t.qFrom = glm::normalize(math::Euler(Xyz(t.change)) * t.qFrom);
                }
            }
            break;
        }
        case TweenKind::Path:
        case TweenKind::LocalPath:
            // Shifts by the gap between the path's ends once per loop, so the next loop's first
            // point lands on the last loop's final one. A single point has no gap.
            if (t.path.points().size() >= 2) t.path.Translate((t.path.points().back() - t.path.points().front()) * k);
            break;
        case TweenKind::Shake: break;
        default:
            // From 0 with change 5, three loops give from 15 and to 20.
            t.from += t.change * k;
            t.to = t.from + t.change;
            break;
    }
}

void TweenManager::Finish(TweenData& t, bool callUpdate) {
    // Index of the loop whose end is shown. With 4 loops and 1 completed, last is 3 and two more
    // loops are shifted in. An endless tween ends with its current loop, and max covers a count
    // lowered below the loops already done.
    const int last = t.loops < 0 ? t.completedLoops : std::max(t.completedLoops, t.loops - 1);
    ShiftLoops(t, last - t.completedLoops);
    t.completedLoops = last + 1;
    // Ended before the value and callbacks go out, so a callback sees the handle as inactive and
    // killing it again does nothing. The raised depth_ keeps Compact from resetting the record
    // while its own callback runs; the caller compacts afterwards.
    EndTween(t);
    ++depth_;
    // Passing the last index matters for yoyo: an even loop count ends on an odd index, and so
    // back at the start value.
    Apply(t, 1.0f, last);
    if (callUpdate && t.onUpdate) t.onUpdate();
    if (t.onComplete) t.onComplete();
    --depth_;
}

void TweenManager::Step(TweenData& t, float dt) {
    if (!(dt > 0)) return;  // paused: nothing moves and no callback runs
    if (t.state == TweenState::Waiting) {
        if (t.delay > 0) {
            t.delay -= dt;
            if (t.delay > 0) return;
            // The part of the frame left after the delay goes to the tween: a delay of 0.1 with dt
            // 0.25 plays 0.15.
            dt = -t.delay;
            t.delay = 0;
        }
        if (!Startup(t)) return;
    }
    t.elapsed += dt;
    if (t.duration <= 0) {
        if (t.loops >= 0) return Finish(t, true);
        // Endless and instant: one loop a frame, so the frame still ends.
        Apply(t, 1.0f, t.completedLoops);
        ++t.completedLoops;
        ShiftLoops(t, 1);
        t.elapsed = 0;
    } else {
        if (t.elapsed >= t.duration) {
            // One frame may cover several loops: 2.5 seconds at duration 1 gives 2 whole loops and
            // leaves 0.5.
            const double whole = std::floor(static_cast<double>(t.elapsed) / t.duration);
            // Compared as a double before the cast below, since `whole` may be larger than an int
            // can hold.
            if (t.loops >= 0 && t.completedLoops + whole >= t.loops) return Finish(t, true);
            const int k = static_cast<int>(std::min(whole, 1.0e9));
            // Rounding can leave the remainder slightly below zero, hence the max.
            t.elapsed = std::max(0.0f, static_cast<float>(t.elapsed - whole * t.duration));
            // Shifted before Apply so that the new loop's first value already uses its new start.
            ShiftLoops(t, k);
            t.completedLoops += k;
        }
        Apply(t, t.elapsed / t.duration, t.completedLoops);
    }
    // A setter called by Apply may have killed this tween, in which case its update callback is
    // skipped.
    if (t.alive() && t.onUpdate) t.onUpdate();
}

void TweenManager::Advance(float deltaTime, float unscaledDeltaTime) {
    ++depth_;
    // Tweens started by callbacks during this pass are appended and wait for the next frame.
    const size_t n = active_.size();
    // Goes by index because callbacks can append to active_ and reallocate it, which would break
    // iterators.
    for (size_t i = 0; i < n; ++i) {
        TweenData& t = chunks_[active_[i] / kChunk][active_[i] % kChunk];
        if (!t.alive()) continue;
        // A tween whose target is gone ends quietly, without a last value or OnComplete.
        if (!t.target.IsAlive()) {
            EndTween(t);
            continue;
        }
        Step(t, t.unscaled ? unscaledDeltaTime : deltaTime);
    }
    --depth_;
    // Must follow the decrement, as Compact does nothing while depth_ is above zero.
    Compact();
}

// ---------------------------------------------------------------- killing

int TweenManager::Kill(const TweenTarget& target, bool complete) {
    // Value tweens are created with an empty target, so an empty argument must not be used for
    // matching.
    if (target.empty()) return 0;
    int count = 0;
    ++depth_;
    // Counted up front, so tweens that an OnComplete starts on the same target survive this call.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenData& t = chunks_[active_[i] / kChunk][active_[i] % kChunk];
        if (!t.alive() || !(t.target == target)) continue;
        ++count;
        if (!complete || !t.target.IsAlive()) {
            EndTween(t);
            continue;
        }
        // Completing a waiting tween needs its start and change, so it is started first; a failed
        // Startup has already ended it.
        if (t.state == TweenState::Waiting && !Startup(t)) continue;
        Finish(t, true);
    }
    --depth_;
    Compact();
    return count;
}

void TweenManager::KillAll(bool complete) {
    ++depth_;
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenData& t = chunks_[active_[i] / kChunk][active_[i] % kChunk];
        if (!t.alive()) continue;
        if (!complete || !t.target.IsAlive()) {
            EndTween(t);
            continue;
        }
        // As in Kill, but for all tweens active at the time of the call; ones started by their
        // callbacks are left running.
        if (t.state == TweenState::Waiting && !Startup(t)) continue;
        Finish(t, true);
    }
    --depth_;
    Compact();
}

bool TweenManager::IsTweening(const TweenTarget& target) const {
    if (target.empty()) return false;
    for (uint32_t s : active_) {
        const TweenData& t = chunks_[s / kChunk][s % kChunk];
        // Ended records remain in active_ until Compact, so they are filtered out here. A tween
        // still in its delay counts.
        if (t.alive() && t.target == target) return true;
    }
    return false;
}

}  // namespace engine
