// Plays the states of an animator controller on its object: each layer is in one state at
// a time, its clip's tracks pose the object (and named descendants) and its events call
// operations registered with the ComponentRegistry on the object's components:
//
//   { "type": "Animator", "controller": "Animations/Bomb" }        // or "layers": [...] inline
//   animator->Play("Explode");                                      // from the start
//   animator->Play("Spin", 0, 0.5f);                                // layer 0, from halfway
//   if (animator->GetCurrentState(0).IsName("Idle")) ...
//
// Animators advance once a frame after LateUpdate on scaled time (unscaledTime: real time).
// Each enable starts every layer afresh in its default state, so pooled objects replay.
// An event fires exactly once each time the state's time reaches it, end frame included;
// a state started this frame fires its events at the start time on that frame.
//
// Properties a track can drive: "scale" (1 or 3 values), "position" (local, 2 or 3),
// "rotation" (local Euler degrees; 1 value is z), "active" (on at >= 0.5), "Type.field"
// (a float field registered for component Type), and anything a component offers through
// AnimatedProperties ("anchoredPosition", "alpha", ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;        // empty when the layer plays nothing
    float normalizedTime = 0;  // time / length; loops count up past 1
    float length = 0;        // seconds at speed 1
    bool loop = false;
    bool IsName(std::string_view state) const { return !name.empty() && name == state; }
};

class Animator : public Component {
public:
    AnimatorControllerRef controller;
    InlineAnimatorLayers layers;
    bool unscaledTime = false;
    float speed = 1;

    // Starts `state` at `normalizedTime` of its length. Layer -1 picks the first layer that
    // has the state. False (and logged) when no such state exists.
    bool Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentState(int layer = 0) const;
    bool HasState(std::string_view state, int layer = -1) const;
    int layerCount() const;

    // Moves every layer on by `dt` seconds (before speed): fires events, applies the pose.
    // The animator system calls it; tests may too.
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerPlayback {
        int state = -1;
        double time = 0;
        bool fresh = false;     // started since the last advance: fire events at the start time
        bool finished = false;  // a once-state that reached its end
        uint32_t generation = 0;
    };

    const AnimatorController* Controller();
    void StartLayer(size_t layer, int state, float normalizedTime);
    // Fires the events of `clip` with lo < time <= hi (lo <= time when inclusive). False when
    // an event changed what this layer plays or turned the animator off.
    bool FireEvents(size_t layer, const AnimationClip& clip, double lo, double hi, bool inclusive);
    void CallFunction(const std::string& function, const AnimationClip& clip);
    void ApplyPose(const AnimationClip& clip, float time);
    bool StillRunning(size_t layer, uint32_t generation) const;

    std::shared_ptr<const AnimatorController> resolved_;
    std::vector<LayerPlayback> playback_;
};

}  // namespace engine
