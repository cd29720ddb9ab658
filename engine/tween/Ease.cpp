/*
 * Computes eased progress from closed formulas and converts easings to and from their names.
 * EvaluateEase settles both ends before choosing a formula, so the formulas see only 0 < t < 1.
 * Most out and in-out variants are mirrored or halved forms of an in curve, while the name
 * functions and the JSON reader depend on kNames following the enum's order.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;            // ~10% overshoot
constexpr float kBackInOut = kBack * 1.525f;

float OutBounce(float t) {
    // Four parabolas of equal steepness, each moved to its own low point. The first reaches 7.5625
    // / 2.75² = 1 at t = 1 / 2.75, and the later ones dip to 0.75, 0.9375 and 0.984375 before
    // returning to 1.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InPower(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}
// The in curve turned about its centre: with n = 2, t = 0.25 gives 1 - 0.75² = 0.4375.
float OutPower(float t, int n) { return 1 - InPower(1 - t, n); }
float InOutPower(float t, int n) {
    // Two half-size curves that meet at 0.5; with n = 2, t = 0.75 gives 1 - 0.5² / 2 = 0.875.
    return t < 0.5f ? InPower(2 * t, n) / 2 : 1 - InPower(2 - 2 * t, n) / 2;
}

// Indexed by the enum's integer value, so the order must match Ease. A missing entry still
// compiles but leaves a null pointer at the end, which ParseEase would then compare with.
constexpr const char* kNames[kEaseCount] = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float EvaluateEase(Ease ease, float t) {
    // The ends cannot be left to the formulas: InExpo at 0 would give 2^-10, about 0.001, instead
    // of 0.
    if (!(t > 0)) return 0;  // also NaN
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return InPower(t, 2);
        case Ease::OutQuad: return OutPower(t, 2);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::OutCubic: return OutPower(t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::OutQuart: return OutPower(t, 4);
        case Ease::InOutQuart: return InOutPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::OutQuint: return OutPower(t, 5);
        case Ease::InOutQuint: return InOutPower(t, 5);
        case Ease::InExpo: return std::exp2(10 * t - 10);
        case Ease::OutExpo: return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(10 - 20 * t)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (2 - 2 * t) * (2 - 2 * t)) + 1) / 2;
        case Ease::InElastic: {
            // This constant makes the sine repeat every 0.3 of t, and the 10.75 offset puts it at
            // -1 when t = 1, so the curve arrives at exactly 1.
            constexpr float c = 2 * kPi / 3;
            return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2 * kPi / 3;
            return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * c) + 1;
        }
        case Ease::InOutElastic: {
            // Here the sine repeats every 0.225 of t and is -1 at t = 0.5, where both halves give
            // 0.5 and join without a jump.
            constexpr float c = 2 * kPi / 4.5f;
            const float s = std::sin((20 * t - 11.125f) * c);
            return t < 0.5f ? -std::exp2(20 * t - 10) * s / 2 : std::exp2(10 - 20 * t) * s / 2 + 1;
        }
        // The squared term wins early on, so the value falls to about -0.1 near t = 0.42 before it
        // rises to 1.
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            constexpr float c = kBackInOut;
            if (t < 0.5f) {
                const float u = 2 * t;
                return u * u * ((c + 1) * u - c) / 2;
            }
            const float u = 2 * t - 2;
            return (u * u * ((c + 1) * u + c) + 2) / 2;
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enum, which then eases linearly; EaseName falls back to
    // "Linear" as well.
    return t;
}

const char* EaseName(Ease ease) {
    const int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : "Linear";
}

bool ParseEase(std::string_view name, Ease& out) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (name == kNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

bool FieldCodec<Ease>::Read(const nlohmann::json& j, Ease& out, std::string& error) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (ParseEase(name, out)) return true;
        error = "unknown easing '" + name + "'";
        return false;
    }
    if (j.is_number_integer()) {
        // Read as 64 bits so that 4294967296 fails the range check instead of wrapping to 0.
        const auto v = j.get<int64_t>();
        if (v >= 0 && v < kEaseCount) {
            out = static_cast<Ease>(v);
            return true;
        }
        error = "easing value out of range";
        return false;
    }
    error = "expected an easing name such as \"OutSine\"";
    return false;
}

}  // namespace engine
