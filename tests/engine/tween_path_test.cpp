// Paths: the Catmull-Rom spline through its points, arc-length travel, speed-based path
// tweens, and turning to look along the path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

// The step also sets how close a moving object can be seen to a waypoint: at speed 5 it travels 5
// / 16 = 0.3125 units per frame.
constexpr float kDt = 1.0f / 16;

void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(CatmullRomPath, PassesThroughEveryPoint) {
    const std::vector<std::vector<Vector3>> sets = {
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {4, 3, 0}, {4, 3, 9}},
        {{1, 2, 3}, {-5, 0, 2}, {0, 7, -1}, {3, 3, 3}, {10, -4, 0}},
        {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}},  // a repeated point
    };
    for (PathType type : {PathType::CatmullRom, PathType::Linear}) {
        for (const auto& points : sets) {
            CatmullRomPath path;
            path.Build(points, type, 10);
            // Each neighbouring pair is one segment, so a repeated point still counts although its
            // segment has no length.
            ASSERT_EQ(path.segmentCount(), static_cast<int>(points.size()) - 1);
            // Evaluate takes a parameter whose whole numbers are the points themselves, while
            // PointAt takes a fraction 0..1 of the travelled length. Both must hit the points
            // exactly.
            for (size_t i = 0; i < points.size(); ++i) ExpectNear(path.Evaluate(static_cast<float>(i)), points[i], 0);
            ExpectNear(path.PointAt(0), points.front(), 0);
            ExpectNear(path.PointAt(1), points.back(), 0);
        }
    }
}

TEST(CatmullRomPath, CollinearPointsMakeAStraightLineTravelledEvenly) {
    CatmullRomPath path;
    const std::vector<Vector3> points = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}};
    path.Build(points, PathType::CatmullRom, 10);
    EXPECT_NEAR(path.length(), 6, 1e-4);
    // Equal fractions must cover equal distances, so 0.25 of this 6 unit line is x = 1.5 whichever
    // segment that falls in.
    for (float f : {0.1f, 0.25f, 0.5f, 0.9f}) ExpectNear(path.PointAt(f), {6 * f, 0, 0}, 1e-4f);
    // The size of the derivative depends on the parametrization, so only its direction is checked.
    ExpectNear(glm::normalize(path.Derivative(1.5f)), {1, 0, 0});
}

TEST(CatmullRomPath, LengthConvergesOnTheCurveWithResolution) {
    // Four points on a circle of radius 10; the spline stays close to the arc.
    std::vector<Vector3> arc;
    // Steps of 22.5 degrees from 0 to 90, a quarter circle whose arc is 10 * pi / 2, about 15.71.
    // The 2 percent allowed below is about 0.31.
    for (int i = 0; i <= 4; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 8;
        arc.emplace_back(10 * std::cos(a), 10 * std::sin(a), 0);
    }
    CatmullRomPath coarse, fine;
    coarse.Build(arc, PathType::CatmullRom, 1);
    fine.Build(arc, PathType::CatmullRom, 50);
    const float arcLength = 10 * 3.14159265f / 2;
    EXPECT_LT(coarse.length(), fine.length()) << "chords are shorter than the curve";
    EXPECT_NEAR(fine.length(), arcLength, 0.02f * arcLength);
}

class PathTween : public ::testing::Test {
protected:
    void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // Has to be declared before tweens, which is initialized from it.
    World world;
    TweenManager& tweens = world.Service<TweenManager>();
};

TEST_F(PathTween, SpeedBasedPathStartsHereAndPassesEveryWaypoint) {
    GameObject* go = world.CreateGameObject("rocket");
    go->transform().SetPosition({0, 0, 0});
    const std::vector<Vector3> waypoints = {{4, 4, 0}, {8, 0, 3}, {12, 4, 3}};
    int completed = 0;
    Tween t = tweens.Path(go->transform(), waypoints, 5).SetSpeedBased().SetEase(Ease::Linear)
                  .OnComplete([&] { ++completed; });
    // The duration comes from the path length, and that is known only after the tween has started
    // and read the object's position.
    world.Step(kDt);
    CatmullRomPath expected;
    // The tween puts the object's own position ahead of the waypoints, so the path built for
    // comparison must do the same.
    std::vector<Vector3> all = {{0, 0, 0}};
    all.insert(all.end(), waypoints.begin(), waypoints.end());
    // Measured length changes with the resolution, so this 10 has to agree with the tween's own
    // path for the durations to match within 1e-4.
    expected.Build(all, PathType::CatmullRom, 10);
    const float duration = t.Duration();
    EXPECT_NEAR(duration, expected.length() / 5, 1e-4);

    // Sampled finely, the object comes within a frame's travel of every waypoint.
    std::vector<float> closest(waypoints.size(), 1e9f);
    // Stops at completion. The cap of 1000 frames keeps a tween that never completes from hanging
    // the test.
    for (int frame = 0; completed == 0 && frame < 1000; ++frame) {
        for (size_t i = 0; i < waypoints.size(); ++i)
            closest[i] = std::min(closest[i], glm::length(go->transform().position() - waypoints[i]));
        world.Step(kDt);
    }
    // Leaves out the last waypoint: distances are taken before each step, so the final position is
    // not among them. The next check covers it exactly.
    for (size_t i = 0; i + 1 < waypoints.size(); ++i) EXPECT_LT(closest[i], 5 * kDt) << "waypoint " << i;
    ExpectNear(go->transform().position(), waypoints.back(), 0);
    EXPECT_EQ(completed, 1);
}

TEST_F(PathTween, LooksAlongThePathWithTheChosenAxis) {
    struct Case {
        const char* name;
        Vector3 axis;
        float lookAhead;
    };
    const Case cases[] = {
        {"forward along the tangent", math::forward, 0},
        {"negative x as the nose", -math::right, 0},
        {"up axis as the nose", math::up, 0},
        {"looking a quarter ahead", math::forward, 0.25f},
    };
    // A half circle in the ground plane around the origin, starting at (10, 0, 0).
    std::vector<Vector3> waypoints;
    for (int i = 1; i <= 8; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 8;
        waypoints.emplace_back(10 * std::cos(a), 0, 10 * std::sin(a));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = world.CreateGameObject("craft");
        go->transform().SetPosition({10, 0, 0});
        // After 1 of 4 s at a linear ease the object is at fraction 0.25. A look-ahead of 0.25
        // therefore aims at fraction 0.5.
        Tween t = tweens.Path(go->transform(), waypoints, 4).SetEase(Ease::Linear).SetLookAt(c.lookAhead, c.axis);
        Run(1);
        CatmullRomPath path;
        std::vector<Vector3> all = {{10, 0, 0}};
        all.insert(all.end(), waypoints.begin(), waypoints.end());
        path.Build(all, PathType::CatmullRom, 10);
        const Vector3 here = path.PointAt(0.25f);
        ExpectNear(go->transform().position(), here, 1e-3f);
        // Derivative wants a path parameter and not a fraction of the length, so ParameterAt
        // converts it first.
        const Vector3 want = c.lookAhead > 0 ? glm::normalize(path.PointAt(0.5f) - here)
                                             : glm::normalize(path.Derivative(path.ParameterAt(0.25f)));
        const Vector3 nose = go->transform().rotation() * c.axis;
        ExpectNear(nose, want, 1e-3f);
        // With the up axis as the nose, up points along the path and cannot also stay vertical, so
        // that row is skipped.
        if (c.axis != math::up) {
            EXPECT_GT(glm::dot(go->transform().rotation() * math::up, math::up), 0.99f) << "kept upright";
        }
        // Only a quarter of the path has been played, so the tween is ended before the next row
        // reuses the world.
        t.Kill();
    }
}

TEST_F(PathTween, RollingLookKeepsTheObjectsBackAwayFromTheSphereItCirclesOverThePoles) {
    // Once round a sphere of radius 10 through both poles; the craft starts belly down.
    std::vector<Vector3> waypoints;
    for (int i = 1; i <= 16; ++i) {
        const float a = static_cast<float>(i) * 2 * 3.14159265f / 16;
        waypoints.emplace_back(10 * std::cos(a), 10 * std::sin(a), 0);
    }
    struct Case {
        const char* name;
        Vector3 axis;
    };
    const Case cases[] = {{"nose on +z", math::forward}, {"nose on -x", -math::right}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = world.CreateGameObject("serpent");
        // Nose along the first bend (+y), back to the sky (+x): the frame the look axis needs.
        const Quaternion start = math::LookRotation({0, 1, 0}, {1, 0, 0}) * glm::inverse(math::LookRotation(c.axis, math::up));
        go->transform().SetPositionAndRotation({10, 0, 0}, start);
        // Taking the up direction from the object itself lets it roll over the poles, where a
        // fixed world up would not match its back.
        Tween t = tweens.Path(go->transform(), waypoints, 8).SetEase(Ease::Linear).SetLookAt(0, c.axis).SetLookUpFollowsObject();
        float worst = 1;
        // Covers 7.5 of the 8 s, which takes the craft past both poles while the tween is still
        // running.
        for (int i = 0; i < static_cast<int>(std::lround(7.5f / kDt)); ++i) {
            world.Step(kDt);
            const Transform& tr = go->transform();
            // Cancels the inverse built into the start pose, so for either nose axis this frame
            // has the nose as forward and the back as up.
            const Quaternion frame = tr.rotation() * math::LookRotation(c.axis, math::up);
            // The sphere is centred on the origin, so the normalized position points straight out.
            // The limit of 0.97 allows the back to lean about 14 degrees.
            worst = std::min(worst, glm::dot(frame * math::up, glm::normalize(tr.position())));
        }
        EXPECT_GT(worst, 0.97f) << "its back stays to the sky past both poles";
        t.Kill();
    }
}

TEST_F(PathTween, LocalPathFollowsItsParentAndIncrementalPathsGoOn) {
    GameObject* parent = world.CreateGameObject("holder");
    parent->transform().SetPosition({100, 0, 0});
    GameObject* child = world.CreateGameObject("child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 0});
    // Waypoints are in the parent's space. Each loop adds the path's full offset of 4, so 1.5
    // loops give 4 + 2 = 6 locally and 106 in the world.
    tweens.LocalPath(child->transform(), {{2, 0, 0}, {4, 0, 0}}, 1).SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Incremental);
    Run(1.5f);
    ExpectNear(child->transform().localPosition(), {6, 0, 0}, 1e-3f);
    ExpectNear(child->transform().position(), {106, 0, 0}, 1e-3f);
    Run(0.5f);
    // The last loop must end exactly on 2 * 4 = 8, with no error left over from adding up loops.
    ExpectNear(child->transform().localPosition(), {8, 0, 0}, 0);
}

}  // namespace
