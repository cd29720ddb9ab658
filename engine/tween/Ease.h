// Easing functions: the Penner set by name, mapping a tween's linear progress t in [0, 1]
// to an eased fraction (0 at t = 0 and 1 at t = 1; Back and Elastic overshoot between).
//
//   float v = engine::EvaluateEase(engine::Ease::OutSine, 0.5f);
//   engine::Ease e;
//   if (engine::ParseEase("InOutSine", e)) ...
//
// Templates write an easing as its name ("OutSine"); FieldCodec<Ease> reads it.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/FieldCodec.h"

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Eased fraction for progress t; t is clamped to [0, 1] and the ends are exact.
float EvaluateEase(Ease ease, float t);

const char* EaseName(Ease ease);
// False (and `out` untouched) for a name that is not in the set; names are case-sensitive.
bool ParseEase(std::string_view name, Ease& out);

template <>
struct FieldCodec<Ease> {
    static constexpr const char* kType = "easing name";
    // A name ("OutSine") or the enumeration's integer value.
    static bool Read(const nlohmann::json& j, Ease& out, std::string& error);
};

}  // namespace engine
