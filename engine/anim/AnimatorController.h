// The states an Animator can play: layers, each with named states whose clips are written
// inline. Either a content file ("Animations/Bomb" -> content/Animations/Bomb.json) or the
// Animator's own "layers" field holds it:
//
//   { "layers": [ { "name": "Base Layer", "default": "Idle",
//                   "states": [ { "name": "Idle", "loop": true, "tracks": [...] },
//                               { "name": "Explode", "events": [...] } ] } ] }
//
// {"states": [...]} alone is a single layer named "Base Layer". Without "default" a layer
// starts in its first state. Controllers are immutable once parsed and shared by clones.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationClip.h"
#include "engine/core/FieldCodec.h"

namespace engine {

struct AnimatorLayer {
    std::string name;
    int defaultState = -1;
    std::vector<AnimationClip> states;  // a state is named after its clip

    int FindState(std::string_view state) const;
};

class AnimatorController {
public:
    // Null with `error` naming `source` and the layer and state at fault.
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& j, const std::string& source,
                                                           std::string& error);
    // The controller at a content path, parsed on first use and cached; null (logged once)
    // when missing or bad.
    static std::shared_ptr<const AnimatorController> Load(std::string_view path);
    static void ClearCache();

    std::vector<AnimatorLayer> layers;
};

// The Animator's "controller" field: a content path resolved on first use.
struct AnimatorControllerRef {
    std::string path;
};

// The Animator's "layers" field: a controller written inline, parsed with the template.
struct InlineAnimatorLayers {
    std::shared_ptr<const AnimatorController> controller;
};

template <>
struct FieldCodec<AnimatorControllerRef> {
    static constexpr const char* kType = "animator controller path";
    static bool Read(const nlohmann::json& j, AnimatorControllerRef& out, std::string& error);
};

template <>
struct FieldCodec<InlineAnimatorLayers> {
    static constexpr const char* kType = "animator layers";
    static bool Read(const nlohmann::json& j, InlineAnimatorLayers& out, std::string& error);
};

}  // namespace engine
