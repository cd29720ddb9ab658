// One animation as data: property tracks made of eased keyframes, and events that call a
// named operation at a time. Clips are written in JSON, inside an animator controller:
//
//   { "name": "Explode", "loop": false, "length": 1.2, "speed": 1,
//     "tracks": [ { "path": "glow", "property": "scale",
//                   "keys": [ {"t": 0, "v": 0.2, "ease": "OutBack"}, {"t": 0.4, "v": [1, 1, 1]} ] },
//                 { "property": "alpha", "keys": [ {"t": 0.8, "v": 1}, {"t": 1.2, "v": 0} ] } ],
//     "events": [ { "time": 1.2, "function": "DespawnSelf" } ] }
//
// A key's ease shapes the segment that starts at it. "path" names a descendant of the
// animator's object ("a/b"); empty means the object itself. Without "length" the clip lasts
// until its last key or event.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The standard easing set, by the names tweens also use ("Linear", "OutSine", "InBack" ...).
// Constant holds the key's value until the next key (for on/off tracks such as "active").
enum class AnimationEase {
    Linear, Constant,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic,
    InBounce, OutBounce,
};

// False for an unknown name.
bool ParseAnimationEase(std::string_view name, AnimationEase& out);
// Eased progress for t in [0, 1].
float EvaluateEase(AnimationEase ease, float t);

struct AnimationKey {
    float time = 0;
    std::array<float, 4> value{};
    AnimationEase ease = AnimationEase::Linear;
};

struct AnimationTrack {
    std::string path;
    std::string property;
    int valueCount = 1;               // the same for every key of the track
    std::vector<AnimationKey> keys;   // sorted by time

    // Value at `time` (clamped to the first and last key); writes valueCount floats.
    void Sample(float time, float* out) const;
};

struct AnimationEvent {
    float time = 0;
    std::string function;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    float speed = 1;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // sorted by time

    // Fills `out` from JSON; false with `error` saying what and where (without the file name).
    static bool Parse(const nlohmann::json& j, AnimationClip& out, std::string& error);
};

}  // namespace engine
