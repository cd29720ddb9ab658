// What a component offers an Animator beyond the transform and its registered float fields:
// named float properties such as a rect's "anchoredPosition" or a graphic's "alpha".
// The animation module knows nothing about the components that implement it, so any module
// can make its components animatable:
//
//   class Image : public Component, public AnimatedProperties {
//       bool SetAnimatedProperty(std::string_view name, const float* v, int n) override {
//           if (name != "alpha") return false;
//           color.a = v[0];
//           return true;
//       }
//   };
#pragma once

#include <string_view>

namespace engine {

class AnimatedProperties {
public:
    virtual ~AnimatedProperties() = default;
    // Writes `count` values to the named property; false when the component has no such property.
    virtual bool SetAnimatedProperty(std::string_view name, const float* values, int count) = 0;
};

}  // namespace engine
