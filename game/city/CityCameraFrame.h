// Keeps the whole city in view on any screen shape: every frame it moves its camera along
// the camera's own forward axis (in the holder's space, so the earthquake shake of the
// holder still shows) until a sphere of `radius` around `focus` fits both the vertical and
// the horizontal field of view. A phone held upright therefore sees the city from further
// away than a wide window does.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class CityCameraFrame : public engine::Component {
public:
    engine::Vector3 focus{0.0f};  // in the camera holder's space
    float radius = 60;
    float margin = 1.05f;

    // The distance from focus at which the sphere fits a camera of this field and aspect.
    static float FitDistance(float radius, float verticalFovDegrees, float aspect);
    void LateUpdate() override;
    void Start() override { LateUpdate(); }
};
