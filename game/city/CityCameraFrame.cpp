/*
 * Works out how far back a camera must stand and puts it there. The distance is computed afresh on
 * every update, so a changed aspect or field of view takes effect at the next one.
 */
#include "game/city/CityCameraFrame.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

float CityCameraFrame::FitDistance(float radius, float radiusVertical, float verticalFovDegrees, float aspect) {
    const float halfV = std::max(1e-3f, glm::radians(verticalFovDegrees * 0.5f));
    const float halfH = std::atan(std::tan(halfV) * std::max(1e-3f, aspect));
    // The sine makes the edge rays touch a sphere of that radius: 50 at a half angle of 30 degrees
    // gives 100.
    return std::max(radius / std::sin(halfH), radiusVertical / std::sin(halfV));
}

void CityCameraFrame::LateUpdate() {
    auto* cam = GetComponent<engine::Camera>();
    if (!cam) return;
    const float d = FitDistance(radius * margin, radiusVertical * margin, cam->fieldOfView, cam->aspect());
    const engine::Vector3 back = -(transform()->localRotation() * engine::math::forward);
    transform()->SetLocalPosition(focus + back * d);
}
