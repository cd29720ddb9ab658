// The directional light of the scene: light travels along its object's forward (+z).
// The renderer uses the first enabled one; without any the scene is lit by ambient only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    Vector3 direction() const;  // the way the light travels, world space
};

}  // namespace engine
