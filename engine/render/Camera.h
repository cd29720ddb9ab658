// A camera: perspective or orthographic projection from its object's pose, looking along
// the object's forward (+z) with its up as the screen's up. Screen coordinates are pixels of
// the window with the origin at the bottom-left (as engine::Input reports the pointer);
// depth in ScreenToWorldPoint / WorldToScreenPoint is the distance along the view direction.
//
//   Camera* cam = Camera::main();                      // enabled camera tagged "MainCamera"
//   Ray ray = cam->ScreenPointToRay(world.input.pointerPosition);
//   Vector3 p = cam->ScreenToWorldPoint({x, y, 20});   // 20 units in front of the camera
//
// The screen's right is the camera's -x (right-handed world, forward +z): a camera turned
// to look along +z sees world -x on the right-hand side.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace engine {

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0, 0, 1};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { Skybox, SolidColor, DepthOnly };

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.02f, 0.02f, 0.04f, 1.0f};
    CameraClear clearFlags = CameraClear::Skybox;
    float depth = 0;  // cameras draw in increasing depth

    void OnEnable() override;
    void OnDisable() override;

    // First enabled, active camera tagged "MainCamera" in the current world, or null.
    static Camera* main();

    // Pixels of the screen the camera maps onto (engine::Screen's size unless overridden).
    float pixelWidth() const;
    float pixelHeight() const;
    float aspect() const { return pixelWidth() / pixelHeight(); }
    void SetPixelSize(float w, float h) { overrideW_ = w, overrideH_ = h; }

    Matrix4 viewMatrix() const;
    Matrix4 projectionMatrix() const;
    ViewInfo view() const;

    Vector3 ScreenToWorldPoint(const Vector3& screenPixelsAndDepth) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Ray ScreenPointToRay(const Vector2& pixels) const;

private:
    float overrideW_ = 0, overrideH_ = 0;
};

}  // namespace engine
