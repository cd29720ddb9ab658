/*
 * Builds, reads back and compares rotations, and supplies the small vector and scalar helpers
 * around them. Angles enter and leave in degrees and turn to radians only for the trigonometry.
 * LookRotation and FromToRotation pass directions through SafeNormalize and return identity when
 * one they cannot do without comes back as zero.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quaternion Euler(const Vector3& d) {
    const Vector3 r = glm::radians(d);
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float v = std::fmod(deg, 360.0f);
    if (v < 0) v += 360.0f;
    // Adding 360 to a tiny negative such as -1e-9 rounds to exactly 360, which must come back as
    // 0; -30 simply becomes 330.
    if (v >= 360.0f) v -= 360.0f;
    return v;
}

Vector3 ToEuler(const Quaternion& qIn) {
    const Quaternion q = glm::normalize(qIn);
    // Matrix of q = Ry * Rx * Rz; read the angles back from its elements.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // The elements read in this branch all carry a factor cos x, which cancels in atan2 but
    // vanishes as x nears 90 or -90.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(glm::radians(degrees), SafeNormalize(axis));
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn) {
    Vector3 f = SafeNormalize(forwardIn);
    if (f == Vector3(0)) return identity;
    Vector3 u = SafeNormalize(upIn);
    // An up parallel to forward gives no sideways axis, so another is chosen: world y, or x when
    // forward itself is nearly vertical.
    if (u == Vector3(0) || std::abs(glm::dot(f, u)) > 0.9999f) {
        u = std::abs(f.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
    }
    const Vector3 r = glm::normalize(glm::cross(u, f));
    const Vector3 u2 = glm::cross(f, r);
    glm::mat3 m(r, u2, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = SafeNormalize(from), b = SafeNormalize(to);
    if (a == Vector3(0) || b == Vector3(0)) return identity;
    return glm::rotation(a, b);
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot is dropped. What remains is the
    // cosine of half the angle: 0.7071 gives 45, doubled to 90.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

float Angle(const Vector3& a, const Vector3& b) {
    const float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (den < 1e-15f) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 d = target - current;
    const float len = glm::length(d);
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A falling range works too: a = 10, b = 0, v = 4 gives -6 / -10 = 0.6.
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

Vector3 SafeNormalize(const Vector3& v) {
    const float l2 = glm::dot(v, v);
    // The negated test also catches NaN, and isfinite catches a square that overflowed; both give
    // zero, as do lengths up to about 1e-10.
    if (!(l2 > 1e-20f) || !std::isfinite(l2)) return Vector3(0);
    return v / std::sqrt(l2);
}

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace engine::math
