// A curve of keys (time, value, in and out tangents) evaluated by cubic Hermite
// interpolation between neighbouring keys and held flat before the first and after the
// last key. Game components keep one as a field (a particle's motion, a heating glow) and
// tweens use one as their easing (see Tween::SetEase).
//
//   engine::AnimationCurve c{{0, 0, 0, 2}, {1, 1, 0, 0}};
//   float v = c.Evaluate(0.25f);
//
// Templates write a curve as a preset name ("Linear", "EaseInOut", both from (0, 0) to
// (1, 1)) or as keys: {"keys": [[time, value, inTangent, outTangent], [time, value], ...]};
// a key without tangents gets flat ones.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/FieldCodec.h"

namespace engine {

class AnimationCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;   // slope arriving at the key
        float outTangent = 0;  // slope leaving it
        bool operator==(const Key&) const = default;
    };

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Key> keys);
    explicit AnimationCurve(std::vector<Key> keys);

    // Straight line through (t0, v0) and (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // S-curve with flat ends from (t0, v0) to (t1, v1).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // An empty curve evaluates to 0.
    float Evaluate(float time) const;

    // Inserts keeping the keys sorted by time; returns the key's index.
    int AddKey(const Key& key);
    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }
    int length() const { return static_cast<int>(keys_.size()); }
    float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Key> keys_;
};

template <>
struct FieldCodec<AnimationCurve> {
    static constexpr const char* kType = "curve";
    static bool Read(const nlohmann::json& j, AnimationCurve& out, std::string& error);
};

}  // namespace engine
