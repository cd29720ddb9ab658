// Rotation helpers: Euler order and round trips, look rotations.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace engine;

namespace {

// Builds quaternions from Euler angles in degrees and from look directions, then compares the
// turns they make instead of their components, because several angle triples can describe one
// turn. Unit vectors passed through the quaternion pin down the axis and sign conventions.
TEST(Math, EulerRoundTripsAndAppliesZThenXThenY) {
    const Vector3 cases[] = {{30, 45, 60}, {0, 90, 0}, {10, 200, 300}, {80, 10, 0}, {0, 0, 0}, {359, 1, 2}};
    for (const Vector3& e : cases) {
        const Quaternion q = math::Euler(e);
        const Quaternion back = math::Euler(math::ToEuler(q));
        EXPECT_LT(math::Angle(q, back), 0.01f) << e.x << " " << e.y << " " << e.z;
    }
    // Yaw 90 turns forward (+z) to +x; pitch 90 turns forward down (-y).
    EXPECT_NEAR(glm::distance(math::Euler(0, 90, 0) * math::forward, Vector3(1, 0, 0)), 0, 1e-5);
    EXPECT_NEAR(glm::distance(math::Euler(90, 0, 0) * math::forward, Vector3(0, -1, 0)), 0, 1e-5);
    const Quaternion composed = math::Euler(0, 40, 0) * math::Euler(20, 0, 0) * math::Euler(0, 0, 70);
    EXPECT_LT(math::Angle(composed, math::Euler(20, 40, 70)), 0.01f);
}

TEST(Math, LookRotationPointsForwardAndKeepsUp) {
    // The last two directions are vertical, so they cannot be paired with a vertical up vector by
    // a cross product, which would be zero there.
    const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {0, -1, 0}};
    for (const Vector3& d : dirs) {
        const Quaternion q = math::LookRotation(d);
        EXPECT_NEAR(glm::distance(q * math::forward, glm::normalize(d)), 0, 1e-4);
    }
    EXPECT_GT((math::LookRotation({1, 0, 0}) * math::up).y, 0.999f);
    EXPECT_EQ(math::LookRotation(Vector3(0)), math::identity);
}

}  // namespace
