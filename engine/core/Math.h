// Vector, quaternion and colour types the whole engine speaks, on top of GLM.
// Conventions: right-handed, y up, the object's forward is +z, angles in degrees at the
// API surface (Euler(x, y, z) applies z, then x, then y, as most game engines do).
#pragma once

#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cstdint>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// Linear RGBA colour with components in [0, 1] (values above 1 are allowed for glow).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    }
    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

inline Color Lerp(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

namespace math {
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline const Quaternion identity{1, 0, 0, 0};

// Rotation from Euler angles in degrees: z first, then x, then y (yaw outermost).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// Euler angles in degrees in [0, 360) matching Euler().
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward (+z) looks along `forward` with `up` as close to up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = math::up);
// Shortest rotation taking direction `from` to direction `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
float Angle(const Quaternion& a, const Quaternion& b);  // degrees
float Angle(const Vector3& a, const Vector3& b);        // degrees
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
float Clamp01(float v);
float InverseLerp(float a, float b, float v);
// Normalized copy, or zero for a (near) zero vector.
Vector3 SafeNormalize(const Vector3& v);
bool IsFinite(const Vector3& v);
bool IsFinite(const Quaternion& q);
// Scrambles the bits of `x` (an integer finalizer): deterministic hash noise for procedural
// content, the same on every machine and without any global random state.
inline uint32_t Hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}
}  // namespace math

}  // namespace engine
