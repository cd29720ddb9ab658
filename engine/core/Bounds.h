// An axis-aligned box: what colliders report as their extent and meshes as theirs.
#pragma once

#include "engine/core/Math.h"

namespace engine {

// Stores a box as centre and half size and derives min, max and size on demand. Both overlap tests
// compare centre distances with half sizes axis by axis, which relies on extents not being
// negative.
struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};  // half the size

    Bounds() = default;
    // Takes the full size: a size of 4 is stored as extents of 2.
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }
    static Bounds FromCenterExtents(const Vector3& c, const Vector3& halfSize) { return Bounds(c, halfSize * 2.0f); }

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(const Vector3& p) const {
        const Vector3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const {
        const Vector3 d = glm::abs(o.center - center), e = o.extents + extents;
        // Touching boxes count: centres 2 apart with extents 1 and 1 give 2 <= 2.
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    Vector3 ClosestPoint(const Vector3& p) const { return glm::clamp(p, min(), max()); }
};

}  // namespace engine
