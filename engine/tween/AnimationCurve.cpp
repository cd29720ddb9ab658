/*
 * Builds, evaluates and parses curves whose keys stay sorted by time, the order that Evaluate's
 * binary search depends on. The vector constructor sorts and AddKey inserts in place, so
 * evaluation can assume the order. JSON enters through FieldCodec::Read, which picks a preset or
 * passes each key to ReadKey and leaves the sorting to the constructor.
 */
#include "engine/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Key> keys) : AnimationCurve(std::vector<Key>(keys)) {}

// The sort is stable so that keys sharing a time keep the order given: the first ends the segment
// before it and the last begins the one after, which makes a step.
AnimationCurve::AnimationCurve(std::vector<Key> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so such a curve gets flat tangents.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve{{t0, v0, 0, slope}, {t1, v1, slope, 0}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve{{t0, value, 0, 0}, {t1, value, 0, 0}};
}

int AnimationCurve::AddKey(const Key& key) {
    // upper_bound places the new key after existing keys of the same time, matching the
    // constructor's stable order.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Key& k) { return t < k.time; });
    it = keys_.insert(it, key);
    return static_cast<int>(it - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // Written as a negated comparison so that a NaN time also returns the first value instead of
    // reaching the search.
    if (!(time > keys_.front().time)) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The two checks above leave front.time < time < back.time, so hi is neither begin nor end and
    // hi - 1 is valid.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
    const Key& k1 = *hi;
    const Key& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0) return k1.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. With
    // keys {0, 0, 0, 2} and {1, 1, 0, 0} at 0.25, h10 is 0.140625 and h01 is 0.15625, giving
    // 0.28125 + 0.15625 = 0.4375.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

namespace {

bool ReadKey(const nlohmann::json& j, AnimationCurve::Key& key, std::string& error) {
    if (j.is_array()) {
        float v[4] = {0, 0, 0, 0};
        if (!detail::ReadFloats(j, v, 2, 4, error)) return false;
        // Three numbers would give one tangent without the other, so that length is refused.
        if (j.size() == 3) return error = "expected [time, value] or [time, value, inTangent, outTangent]", false;
        key = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (j.is_object()) {
        float* dest[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
        const char* names[] = {"time", "value", "inTangent", "outTangent"};
        for (const auto& [name, value] : j.items()) {
            int which = -1;
            for (int i = 0; i < 4; ++i)
                if (name == names[i]) which = i;
            if (which < 0) return error = "unknown key field '" + name + "'", false;
            if (!FieldCodec<float>::Read(value, *dest[which], error)) return error = name + ": " + error, false;
        }
        if (!j.contains("time") || !j.contains("value")) return error = "a key needs \"time\" and \"value\"", false;
        return true;
    }
    error = "expected a key as [time, value, inTangent, outTangent]";
    return false;
}

}  // namespace

bool FieldCodec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& out, std::string& error) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "Linear") return out = AnimationCurve::Linear(0, 0, 1, 1), true;
        if (name == "EaseInOut") return out = AnimationCurve::EaseInOut(0, 0, 1, 1), true;
        error = "unknown curve preset '" + name + "' (expected \"Linear\" or \"EaseInOut\")";
        return false;
    }
    const nlohmann::json* keys = &j;
    if (j.is_object()) {
        for (const auto& [name, value] : j.items())
            if (name != "keys") return error = "unknown curve field '" + name + "'", false;
        if (!j.contains("keys")) return error = "expected {\"keys\": [...]}", false;
        // The const operator[] of nlohmann::json must not be given an absent name, so the contains
        // check has to come first.
        keys = &j["keys"];
    }
    if (!keys->is_array()) return error = "expected a curve preset name or {\"keys\": [...]}", false;
    std::vector<AnimationCurve::Key> parsed(keys->size());
    for (size_t i = 0; i < keys->size(); ++i) {
        if (!ReadKey((*keys)[i], parsed[i], error)) {
            error = "key " + std::to_string(i) + ": " + error;
            return false;
        }
    }
    // `out` is assigned only after every key has parsed, so a failed read leaves it as it was.
    out = AnimationCurve(std::move(parsed));
    return true;
}

}  // namespace engine
