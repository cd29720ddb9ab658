// Keeps the whole city in view on any screen shape: every frame it moves its camera along
// the camera's own forward axis (in the holder's space, so the earthquake shake of the
// holder still shows) until the city around `focus` fits: `radius` across the screen and
// `radiusVertical` up and down it (a city seen from above at a slant is foreshortened). A
// phone held upright therefore sees the city from further away than a wide window does.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class CityCameraFrame : public engine::Component {
public:
    engine::Vector3 focus{0.0f};  // in the camera holder's space
    float radius = 60;
    float radiusVertical = 50;
    float margin = 1.05f;

    // The distance from focus at which both extents fit a camera of this field and aspect.
    static float FitDistance(float radius, float radiusVertical, float verticalFovDegrees, float aspect);
    void LateUpdate() override;
    void Start() override { LateUpdate(); }
};
