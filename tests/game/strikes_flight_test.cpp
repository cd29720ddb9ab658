// Planet strikes that fly on their own: the homing steering of the warship, the big rocket
// under physics and the curved salvo rockets, against the real voxel planet of the strike
// test world.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/planet_strikes/BigRocketController.h"
#include "game/planet_strikes/MissileFollow.h"
#include "game/planet_strikes/RocketController.h"
#include "support/StrikeWorld.h"

using engine::GameObject;
using engine::Vector3;
using strike_test::StrikeWorld;

namespace {

constexpr float kPi = 3.14159265f;

// A free body far from the planet with the steering on it, nose along +z.
struct Homing {
    GameObject* obj;
    engine::Rigidbody* body;
    Orbivex::MissileFollow* follow;
};

// No line here assigns follow->rb. The first test expects it to be this body before any step has
// run, so the Rigidbody goes on ahead of the steering.
Homing MakeHoming(engine::World& world, Vector3 at) {
    GameObject* obj = world.CreateGameObject("Homing");
    obj->transform().SetPosition(at);
    auto* body = obj->AddComponent<engine::Rigidbody>();
    // Gravity and angular drag are off so that nothing but the steering can change the velocities,
    // which the tests compare to within 1e-4.
    body->useGravity = false;
    body->angularDrag = 0;
    obj->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    auto* follow = obj->AddComponent<Orbivex::MissileFollow>();
    return {obj, body, follow};
}

TEST_F(StrikeWorld, MissileFollowWithoutATargetLeavesTheBodyAlone) {
    Homing h = MakeHoming(world, {60, 0, 0});
    // The defaults matter beyond this test: the last homing test leaves speed alone and expects 5
    // units per second.
    EXPECT_FLOAT_EQ(h.follow->speed, 5.0f);
    EXPECT_FLOAT_EQ(h.follow->rotateSpeed, 200.0f);
    ASSERT_EQ(h.follow->rb, h.body);
    h.body->SetVelocity({1, 2, 0.5f});
    h.body->SetAngularVelocity({0, 0.4f, 0});
    Step(20);
    EXPECT_NEAR(glm::length(h.body->velocity() - Vector3(1, 2, 0.5f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(h.body->angularVelocity() - Vector3(0, 0.4f, 0)), 0.0f, 1e-4f);

    // A chased marker that is destroyed mid-chase also leaves the body as it was.
    GameObject* marker = world.CreateGameObject("marker");
    // The marker is straight above, 90 degrees from the nose, so the steering has a spin to set as
    // soon as it runs.
    marker->transform().SetPosition({60, 40, 0});
    h.follow->target = marker;
    Step();
    // Read after one step with a target, so v is the velocity the steering gave and no longer the
    // (1, 2, 0.5) from above.
    const Vector3 v = h.body->velocity();
    world.Destroy(marker);
    // Turning the nose from +z up to +y is a spin about -x, near 5 * sin(90) = 5 rad/s. This spin
    // is small and the other way round, so steering that still ran would overwrite it visibly.
    h.body->SetAngularVelocity({0.3f, 0, 0});
    Step(5);
    EXPECT_NEAR(glm::length(h.body->velocity() - v), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(h.body->angularVelocity() - Vector3(0.3f, 0, 0)), 0.0f, 1e-4f);
}

// The expected spin is speed * sin(angle) in rad/s: 5 for 90 degrees at speed 5, 2.5 for 30
// degrees, and 1 for 150 degrees at speed 2. The sine makes 150 degrees turn no faster than 30
// would at the same speed. rotateSpeed keeps its default and enters no expected value.
TEST_F(StrikeWorld, MissileFollowTurnsAtSpeedTimesTheSineOfTheAngle) {
    struct Case {
        float degreesOff;  // target direction from the nose, turned about +y
        float speed;
    };
    for (const Case c : {Case{90, 5}, Case{30, 5}, Case{150, 2}, Case{90, 2}}) {
        SCOPED_TRACE(testing::Message() << c.degreesOff << " degrees, speed " << c.speed);
        const Vector3 at{60, 0, 0};
        Homing h = MakeHoming(world, at);
        const float a = c.degreesOff * kPi / 180;
        // The nose +z turned about +y by a: 0 degrees gives (0, 0, 1) and 90 degrees gives (1, 0,
        // 0).
        const Vector3 dir{std::sin(a), 0, std::cos(a)};
        GameObject* marker = world.CreateGameObject("marker");
        marker->transform().SetPosition(at + dir * 1000.0f);  // far: the direction hardly changes as it flies
        h.follow->speed = c.speed;
        h.follow->target = marker;

        // One physics step per frame, so each frame turns by exactly what the last set.
        world.Step(0.02f);
        const Vector3 w = h.body->angularVelocity();
        EXPECT_NEAR(glm::length(w), c.speed * std::sin(a), 1e-3f);
        EXPECT_NEAR(w.y, c.speed * std::sin(a), 1e-3f) << "toward the target, about +y";
        // This also fixes the order within a step. Had the nose already turned by 5 * 0.02 = 0.1
        // rad after the velocity was set, the two would differ by about 0.5.
        EXPECT_NEAR(glm::length(h.body->velocity() - h.obj->transform().forward() * c.speed), 0.0f, 1e-3f)
            << "along the nose at speed";
        EXPECT_NEAR(glm::length(h.follow->targetDir - dir), 0.0f, 1e-3f);

        const Vector3 noseBefore = h.obj->transform().forward();
        const int frames = 5;
        float expected = 0;
        for (int i = 0; i < frames; ++i) {
            // The angle is read before the step because that step turns by the spin set at this
            // angle. For 90 degrees at speed 5 the first frame adds 0.1 rad, the second 5 *
            // sin(84.3 degrees) * 0.02 = 0.0995, and five frames come to about 0.486. Rounding can
            // push the dot product just past 1, where acos gives NaN, hence the clamp.
            const float off = std::acos(std::clamp(glm::dot(h.obj->transform().forward(), dir), -1.0f, 1.0f));
            expected += c.speed * std::sin(off) * 0.02f;
            world.Step(0.02f);
        }
        const float turned = std::acos(std::clamp(glm::dot(noseBefore, h.obj->transform().forward()), -1.0f, 1.0f));
        EXPECT_NEAR(turned, expected, expected * 0.05f);
        // The next case starts at the same point, so this body has to be gone first.
        world.Destroy(h.obj);
        world.Destroy(marker);
    }
}

TEST_F(StrikeWorld, MissileFollowEndsUpFlyingAtItsTarget) {
    Homing h = MakeHoming(world, {60, 0, 0});
    GameObject* marker = world.CreateGameObject("marker");
    // The direction (0, 30, -30) is 135 degrees from the nose. A target exactly behind would give
    // a sine of zero and so no turn at all.
    marker->transform().SetPosition({60, 30, -30});  // above and behind
    h.follow->target = marker;
    Step(300);
    const Vector3 toTarget = glm::normalize(marker->transform().position() - h.obj->transform().position());
    // A dot product of 0.95 allows about 18 degrees between nose and target.
    EXPECT_GT(glm::dot(h.obj->transform().forward(), toTarget), 0.95f);
    EXPECT_NEAR(glm::length(h.body->velocity()), 5.0f, 1e-3f);
}

}  // namespace

namespace {

using engine::math::identity;

// Frames until the object is given back, or -1 after `limit` frames.
template <class F>
int FramesUntil(F done, engine::World& world, int limit) {
    // The condition is tested before each step, so one that already holds gives 0. Callers that
    // ask for a result above 0 therefore reject both a timeout and a condition that was true from
    // the start.
    for (int i = 0; i < limit; ++i) {
        if (done()) return i;
        world.Step(strike_test::kDt);
    }
    return done() ? limit : -1;
}

TEST_F(StrikeWorld, RocketCurvesByItsOffsetAndAZeroOffsetFliesStraight) {
    struct Case {
        // Offsets of length 0.2 and 0.3 share the same bend bounds, because the reach depends on
        // the distance flown and not on the length of the offset.
        Vector3 curve;
        float minBend, maxBend;  // farthest sideways reach from the straight line
    };
    // From 20 units out toward the centre: the bend is d / r with d = 20, r in [8, 15],
    // less what the curve cuts off its waypoint.
    const Case cases[] = {{{0, 0, 0}, 0.0f, 1e-3f}, {{0.2f, 0, 0}, 0.9f, 2.6f}, {{0, -0.3f, 0}, 0.9f, 2.6f}};
    const engine::Template* t = Load("Weapons/Smallrocket");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve (" << c.curve.x << ", " << c.curve.y << ", " << c.curve.z << ")");
        const int64_t solidBefore = volume->solidVoxelCount();
        GameObject* obj = SimplePool::Spawn(t, {0, 0, -20}, identity);
        auto* rocket = obj->GetComponent<Orbivex::RocketController>();
        ASSERT_NE(rocket, nullptr);
        rocket->FlyToTarget({0, 0, 0}, c.curve);
        // The first case has a zero offset, which a plain normalize would turn into NaN.
        const Vector3 side = engine::math::SafeNormalize(c.curve);
        // 35 % of the 20 units from z = -20 ends at z = -13. The length of the push is taken from
        // the waypoint itself, so this checks its direction; the bend bounds below check its size.
        EXPECT_NEAR(glm::length(rocket->curveWaypoint() - (Vector3(0, 0, -13) + side * glm::length(
                                                              rocket->curveWaypoint() - Vector3(0, 0, -13)))),
                    0.0f, 1e-4f)
            << "the waypoint sits 35 % of the way, pushed along the offset";
        float bend = 0;
        Vector3 last = obj->transform().position();
        float travelled = 0;
        int frames = 0;
        while (obj->activeSelf() && frames < 300) {
            Step();
            ++frames;
            const Vector3 p = obj->transform().position();
            // The straight line is the z axis, so the length of (x, y) is the sideways reach.
            bend = std::max(bend, glm::length(Vector3(p.x, p.y, 0)));
            // The frame in which the rocket is given back adds no distance but is still counted in
            // frames. The 10 % tolerance on the speed covers that.
            if (obj->activeSelf()) {
                travelled += glm::length(p - last);
                // The nose looks along the path.
                if (glm::length(p - last) > 1e-3f) {
                    EXPECT_GT(glm::dot(obj->transform().forward(), glm::normalize(p - last)), 0.95f);
                }
            }
            last = p;
        }
        ASSERT_FALSE(obj->activeSelf()) << "it hit the planet";
        EXPECT_GE(bend, c.minBend);
        EXPECT_LE(bend, c.maxBend);
        EXPECT_NEAR(travelled / (frames * strike_test::kDt), rocket->speed, rocket->speed * 0.1f) << "flies at speed";
        EXPECT_LT(volume->solidVoxelCount(), solidBefore) << "carved where it struck";
        EXPECT_EQ(ActiveOf(rocket->explosionPrefab.Get()), 1);
        // The next case expects exactly one active explosion of the same prefab, so this one needs
        // time to end.
        Step(90);
    }
}

TEST_F(StrikeWorld, RocketThatMissesFliesOnOutwardAlongItsNoseAndLeaves) {
    GameObject* obj = SimplePool::Spawn(Load("Weapons/Smallrocket"), {30, 0, 0}, identity);
    auto* rocket = obj->GetComponent<Orbivex::RocketController>();
    rocket->FlyToTarget({30, 12, 0}, Vector3(0));  // straight up, past the planet
    ASSERT_GT(FramesUntil([&] { return obj->transform().position().y > 11.99f; }, world, 200), 0);
    // Then toward the point 50 units from the centre along its nose, (0, 50, 0).
    Step(20);
    // From (30, 12, 0) to (0, 50, 0) is 48.4 units, so x drops by about 0.62 for each unit flown.
    // Flying straight on would keep x at 30.
    const Vector3 p = obj->transform().position();
    EXPECT_LT(p.x, 29.0f) << "heading for the axis point, not straight on";
    EXPECT_GT(FramesUntil([&] { return !obj->activeSelf(); }, world, 600), 0);
    EXPECT_NEAR(glm::length(obj->transform().position() - Vector3(0, 50, 0)), 0.0f, 1e-3f);
}

TEST_F(StrikeWorld, RocketsOnAShieldHurtOnlyTheShipAndStillExplode) {
    struct Case {
        const char* path;
        float damage;
    };
    for (const Case c : {Case{"Weapons/Smallrocket", 25}, Case{"Weapons/Bigrocket", 95}}) {
        SCOPED_TRACE(c.path);
        strike_test::ShieldTarget* shieldShip = MakeShieldShip(-9);
        Step();

        const int64_t solidBefore = volume->solidVoxelCount();
        const engine::Template* t = Load(c.path);
        GameObject* obj = SimplePool::Spawn(t, {0, 0, -20}, identity);
        const engine::Template* blast = nullptr;
        // The two rockets start differently: the small one is given a target, while the big one
        // flies under physics and needs a velocity along its nose.
        if (auto* small = obj->GetComponent<Orbivex::RocketController>()) {
            small->FlyToTarget({0, 0, 0}, Vector3(0));
            blast = small->explosionPrefab.Get();
        } else {
            auto* big = obj->GetComponent<Orbivex::BigRocketController>();
            ASSERT_NE(big, nullptr);
            obj->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 7.5f});
            blast = big->prefabExplosion.Get();
        }
        ASSERT_GT(FramesUntil([&] { return !obj->activeSelf(); }, world, 300), 0);
        EXPECT_NEAR(obj->transform().position().z, -9.0f, 1.0f) << "stopped at the shield";
        // Exactly one hit, so a rocket that touches the shield for several frames must not hurt
        // the ship again.
        ASSERT_EQ(shieldShip->hits.size(), 1u);
        EXPECT_FLOAT_EQ(shieldShip->hits[0], c.damage);
        EXPECT_EQ(ActiveOf(blast), 1) << "and still explodes";
        // The wait comes before the voxel count so that carving done late by the explosion would
        // show as well.
        Step(60);
        EXPECT_EQ(volume->solidVoxelCount(), solidBefore) << "the planet stays whole";
        world.Destroy(shieldShip->gameObject());
        Step(60);
    }
}

TEST_F(StrikeWorld, BigRocketCarvesWhereItStrikesAndBlastsAlongItsFlight) {
    GameObject* obj = SimplePool::Spawn(Load("Weapons/Bigrocket"), {0, 20, 0}, engine::math::LookRotation({0, -1, 0}));
    auto* big = obj->GetComponent<Orbivex::BigRocketController>();
    obj->GetComponent<engine::Rigidbody>()->SetVelocity(obj->transform().forward() * 7.5f);
    const int64_t solidBefore = volume->solidVoxelCount();
    ASSERT_GT(FramesUntil([&] { return !obj->activeSelf(); }, world, 400), 0);
    // The rocket comes straight down the y axis, so it should stop near the surface at about y =
    // 5.
    EXPECT_NEAR(obj->transform().position().y, 5.0f, 1.0f);
    EXPECT_LT(volume->solidVoxelCount(), solidBefore);
    GameObject* blast = SimplePool::GetLastActiveobj(big->prefabExplosion.Get());
    ASSERT_NE(blast, nullptr);
    EXPECT_NEAR(glm::dot(blast->transform().forward(), Vector3(0, -1, 0)), 1.0f, 1e-3f) << "turned as the rocket was";
}

}  // namespace
