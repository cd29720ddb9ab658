/*
 * Runs an animator controller on a game object. Enabling puts each layer in its default state and
 * registers with the AnimatorSystem, and Play switches a layer through StartLayer. Advance then
 * moves each layer's time, calls the events passed on the way and finally poses the object from
 * the clip's tracks. Event calls and "active" tracks can run code that calls Play or disables this
 * animator, so the steps compare the layer's generation and the animator's own state afterwards,
 * and stop working on a clip that is no longer current.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimatedProperties.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// More loops than this in one frame means a tiny clip and a long hitch: skip ahead.
constexpr int kMaxLoopsPerAdvance = 64;

// Walks up the base types, so a track that names a base type also drives components derived from
// it.
bool IsOfType(const ComponentType* type, const ComponentType* wanted) {
    for (; type; type = type->base)
        if (type == wanted) return true;
    return false;
}

}  // namespace

// Resolves once and keeps the result: later changes to `layers` or `controller` have no effect on
// a resolved animator. Inline layers win over a path. While nothing has resolved, each call tries
// again, and null means there is nothing to play.
const AnimatorController* Animator::Controller() {
    if (!resolved_) {
        if (layers.controller)
            resolved_ = layers.controller;
        else if (!controller.path.empty())
            resolved_ = AnimatorController::Load(controller.path);
    }
    return resolved_.get();
}

// Does not resolve the controller itself, so it is 0 until something else has.
int Animator::layerCount() const { return resolved_ ? static_cast<int>(resolved_->layers.size()) : 0; }

void Animator::Awake() { Controller(); }

// Throws away earlier playback, including a Play made before this enable. Without a controller
// there are no layers, but the animator is still registered.
void Animator::OnEnable() {
    const AnimatorController* c = Controller();
    playback_.assign(c ? c->layers.size() : 0, LayerPlayback{});
    for (size_t i = 0; i < playback_.size(); ++i) StartLayer(i, c->layers[i].defaultState, 0);
    if (World* w = world()) w->Service<AnimatorSystem>().Add(this);
}

// playback_ is left as it is, so GetCurrentState keeps answering with the last state while
// disabled.
void Animator::OnDisable() {
    if (World* w = world())
        if (auto* s = w->FindService<AnimatorSystem>()) s->Remove(this);
}

// `state` must be a valid index in the layer or -1 for nothing. The new generation tells an
// Advance in progress that its clip has been replaced, even when the same state is restarted.
// Events and pose wait for the next Advance, which `fresh` marks.
void Animator::StartLayer(size_t layer, int state, float normalizedTime) {
    LayerPlayback& p = playback_[layer];
    p.state = state;
    p.generation++;
    p.finished = false;
    p.fresh = state >= 0;
    p.time = 0;
    if (state >= 0) {
        const AnimationClip& clip = resolved_->layers[layer].states[state];
        p.time = std::max(0.0f, normalizedTime) * clip.length;
        // A loop keeps just the fraction of the start position: 1.5 on a 2 s clip gives 3 s,
        // wrapped to 1 s. A clip that plays once stops at its end instead. The length test keeps
        // fmod from dividing by zero.
        if (clip.loop && clip.length > 0) p.time = std::fmod(p.time, static_cast<double>(clip.length));
        else p.time = std::min(p.time, static_cast<double>(clip.length));
    }
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
    const AnimatorController* c = Controller();
    const std::string owner = gameObject() ? gameObject()->name : std::string("?");
    if (!c) {
        Log::WarnOnce("animator-none:" + owner, "Animator on '{}' has no controller; cannot play '{}'", owner, state);
        return false;
    }
    // Play can come before the first OnEnable, when playback_ is still empty and StartLayer would
    // index past its end.
    if (playback_.size() != c->layers.size()) playback_.assign(c->layers.size(), LayerPlayback{});
    int found = -1;
    // Any negative layer means a search, and the first layer with the state wins. `layer` is
    // overwritten with the one found, for StartLayer below.
    if (layer < 0) {
        for (size_t i = 0; i < c->layers.size() && found < 0; ++i)
            if (c->layers[i].FindState(state) >= 0) layer = static_cast<int>(i), found = c->layers[i].FindState(state);
    } else if (static_cast<size_t>(layer) < c->layers.size()) {
        found = c->layers[layer].FindState(state);
    }
    // An infinite start is refused as well, because fmod in StartLayer would turn it into NaN.
    if (found < 0 || !std::isfinite(normalizedTime)) {
        Log::WarnOnce("animator-state:" + owner + ":" + std::string(state), "Animator on '{}': no state '{}' (layer {})",
                      owner, state, layer);
        return false;
    }
    StartLayer(static_cast<size_t>(layer), found, normalizedTime);
    return true;
}

bool Animator::HasState(std::string_view state, int layer) const {
    // Resolving is a cache fill, hence the cast in a const method. The second call happens just
    // when Controller() gave a result, so resolved_ is set by then and the recursion goes one
    // level deep.
    if (!resolved_) return const_cast<Animator*>(this)->Controller() && HasState(state, layer);
    for (size_t i = 0; i < resolved_->layers.size(); ++i)
        if ((layer < 0 || static_cast<int>(i) == layer) && resolved_->layers[i].FindState(state) >= 0) return true;
    return false;
}

// Returns an info with an empty name when the layer is out of range or plays nothing. A clip of
// zero length reports a normalizedTime of 1, as if at its end.
AnimatorStateInfo Animator::GetCurrentState(int layer) const {
    AnimatorStateInfo info;
    if (!resolved_ || layer < 0 || static_cast<size_t>(layer) >= playback_.size()) return info;
    const LayerPlayback& p = playback_[layer];
    if (p.state < 0) return info;
    const AnimationClip& clip = resolved_->layers[layer].states[p.state];
    info.name = clip.name;
    info.length = clip.length;
    info.loop = clip.loop;
    info.normalizedTime = clip.length > 0 ? static_cast<float>(p.time / clip.length) : 1.0f;
    return info;
}

// Asked after anything that can run foreign code. Comparing generations rather than state indices
// also catches a restart of the same state.
bool Animator::StillRunning(size_t layer, uint32_t generation) const {
    return IsAlive() && isActiveAndEnabled() && layer < playback_.size() && playback_[layer].generation == generation;
}

// Each layer goes through time, events and pose in that order, so later layers overwrite
// properties that earlier ones also drive. A negative or non-finite dt is ignored.
void Animator::Advance(float dt) {
    const AnimatorController* c = Controller();
    if (!c || !std::isfinite(dt) || dt < 0) return;
    for (size_t li = 0; li < playback_.size() && li < c->layers.size(); ++li) {
        LayerPlayback& p = playback_[li];
        if (p.state < 0) continue;
        const AnimationClip& clip = c->layers[li].states[p.state];
        const uint32_t gen = p.generation;
        const double length = clip.length;
        const bool looping = clip.loop && length > 0;

        // The first advance after a start does not use dt: it shows the start pose and fires
        // events lying exactly at the start time. A once-state started at its end, or one of zero
        // length, is finished right here.
        if (p.fresh) {
            p.fresh = false;
            if (!looping && p.time >= length) p.finished = true;
            if (!FireEvents(li, clip, p.time, p.time, true)) continue;
        } else if (!p.finished) {
            // The loop counter keeps the absolute time in cycles for normalizedTime.
            double lo = p.time, hi = p.time + static_cast<double>(dt) * speed * clip.speed;
            // Splits the step at each end of the clip. With length 1, time 2.75 and a step of 0.5,
            // cycles is 2 and the range 0.75 to 1.25. Events in (0.75, 1] fire, then those in [0,
            // 0.25], and the new time is 3.25.
            if (looping) {
                double cycles = std::floor(lo / length);
                lo -= cycles * length;
                hi -= cycles * length;
                bool inclusive = false, stopped = false;
                for (int n = 0; hi >= length; ++n) {
                    if (!FireEvents(li, clip, lo, length, inclusive)) {
                        stopped = true;
                        break;
                    }
                    lo = 0;
                    hi -= length;
                    cycles += 1;
                    // After a wrap, time 0 belongs to the new cycle and has not fired yet, so the
                    // range now includes its start.
                    inclusive = true;
                    // Drops the whole cycles still left in one go, without their events. They are
                    // added to `cycles`, so normalizedTime stays correct.
                    if (n >= kMaxLoopsPerAdvance) {
                        cycles += std::floor(hi / length);
                        hi = std::fmod(hi, length);
                    }
                }
                // When an event has restarted the layer, p.time already belongs to the new state
                // and must not be overwritten below.
                if (stopped || !FireEvents(li, clip, lo, hi, inclusive)) continue;
                p.time = cycles * length + hi;
            } else {
                if (hi >= length) {
                    hi = length;
                    p.finished = true;
                }
                // Stored before the events fire, so that a Play from an event has the last word on
                // the time.
                p.time = hi;
                if (!FireEvents(li, clip, lo, hi, false)) continue;
            }
        }
        if (!StillRunning(li, gen)) continue;
        // A finished state still gets here each frame, and so holds its end pose against other
        // changes to the driven properties.
        const double local = looping ? std::fmod(p.time, length) : p.time;
        ApplyPose(clip, static_cast<float>(local));
        // An "active" track may have switched this object off, in which case the remaining layers
        // are left alone.
        if (!IsAlive() || !isActiveAndEnabled()) return;
    }
}

// Relies on the events being sorted by time, as it stops at the first one past `hi`. Excluding
// `lo` by default keeps an event that ended the last step from firing again in this one.
bool Animator::FireEvents(size_t layer, const AnimationClip& clip, double lo, double hi, bool inclusive) {
    const uint32_t gen = playback_[layer].generation;
    for (const AnimationEvent& ev : clip.events) {
        const double t = ev.time;
        if (t > hi) break;
        if (t < lo || (t == lo && !inclusive)) continue;
        CallFunction(ev.function, clip);
        if (!StillRunning(layer, gen)) return false;
    }
    return true;
}

// Calls the operation on each living component that has it, not just the first. It returns at once
// if a call ends the object's life.
void Animator::CallFunction(const std::string& function, const AnimationClip& clip) {
    GameObject* go = gameObject();
    auto& registry = ComponentRegistry::Get();
    bool found = false;
    // By index: an operation may add components to the object.
    for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!c->IsAlive()) continue;
        const ComponentType* type = registry.TypeOf(*c);
        const MethodInfo* m = type ? type->FindMethod(function) : nullptr;
        if (!m) continue;
        found = true;
        m->call(*c);
        if (!go->IsAlive()) return;
    }
    if (!found)
        Log::WarnOnce("animator-event:" + go->name + ":" + clip.name + ":" + function,
                      "Animator on '{}', state '{}': no component has an operation '{}'", go->name, clip.name, function);
}

void Animator::ApplyPose(const AnimationClip& clip, float time) {
    GameObject* self = gameObject();
    auto& registry = ComponentRegistry::Get();
    // Shared by all tracks. Sample fills the first n slots, and the rest may hold values from an
    // earlier track, so the branches below check n before using them.
    float v[4] = {0, 0, 0, 0};
    for (const AnimationTrack& track : clip.tracks) {
        GameObject* target = self;
        if (!track.path.empty()) {
            Transform* t = self->transform().Find(track.path);
            if (!t) {
                Log::WarnOnce("animator-path:" + self->name + ":" + track.path,
                              "Animator on '{}', state '{}': no child '{}'", self->name, clip.name, track.path);
                continue;
            }
            target = t->gameObject();
        }
        track.Sample(time, v);
        const int n = track.valueCount;
        Transform& tr = target->transform();
        const std::string& prop = track.property;
        // With two values, scale keeps the target's current z, and position keeps each axis it was
        // not given. Rotation sets a missing z to 0.
        if (prop == "scale") {
            tr.SetLocalScale(n == 1 ? Vector3(v[0]) : Vector3(v[0], v[1], n > 2 ? v[2] : tr.localScale().z));
        } else if (prop == "position") {
            tr.SetLocalPosition(Vector3(v[0], n > 1 ? v[1] : tr.localPosition().y, n > 2 ? v[2] : tr.localPosition().z));
        } else if (prop == "rotation") {
            tr.SetLocalEulerAngles(n == 1 ? Vector3(0, 0, v[0]) : Vector3(v[0], v[1], n > 2 ? v[2] : 0));
        } else if (prop == "active") {
            const bool on = v[0] >= 0.5f;
            // SetActive is called on a change alone, not each frame. It may disable this animator
            // when the target is its own object or a parent, so the remaining tracks are skipped
            // then.
            if (target->activeSelf() != on) target->SetActive(on);
            if (!IsAlive() || !isActiveAndEnabled()) return;
        } else if (const size_t dot = prop.find('.'); dot != std::string::npos) {
            // "Type.field" is split at the first dot, and the field takes the first value of the
            // key. An unknown type matches no component and ends in the warning below.
            const ComponentType* wanted = registry.Find(std::string_view(prop).substr(0, dot));
            const std::string_view fieldName = std::string_view(prop).substr(dot + 1);
            bool set = false;
            for (const auto& c : target->components()) {
                if (!wanted || !IsOfType(registry.TypeOf(*c), wanted)) continue;
                const FieldInfo* f = registry.TypeOf(*c)->FindField(fieldName);
                if (f && f->floatPtr) {
                    *f->floatPtr(*c) = v[0];
                    set = true;
                }
            }
            if (!set)
                Log::WarnOnce("animator-field:" + target->name + ":" + prop,
                              "Animator on '{}', state '{}': '{}' has no float field '{}'", self->name, clip.name,
                              target->name, prop);
        } else {
            bool set = false;
            for (const auto& c : target->components())
                if (auto* a = dynamic_cast<AnimatedProperties*>(c.get()))
                    set = a->SetAnimatedProperty(prop, v, n) || set;
            if (!set)
                Log::WarnOnce("animator-prop:" + target->name + ":" + prop,
                              "Animator on '{}', state '{}': nothing on '{}' takes the property '{}'", self->name,
                              clip.name, target->name, prop);
        }
    }
}

}  // namespace engine
