// Rigid bodies on the real simulation: free fall, force modes, explosion forces,
// constraints, kinematic followers, removal and re-adding, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Drives a real World in fixed steps and compares what comes back through transforms, bodies,
// raycasts and captured log lines with hand-computed values. Tests build objects through the
// fixture helpers, change a body or the scene settings, step with Frames and then read the result,
// so the order of change, step and check carries the meaning. Table-driven tests that reuse one
// world destroy their object at the end of a case or clear the scene before the next. The second
// fixture adds settling on top of the first and shares its world and helpers.
constexpr float kDt = 0.02f;

// GoogleTest constructs a new fixture for each test, so bodies, gravity and physics settings start
// fresh and tests cannot affect each other through the world.
class PhysicsBody : public ::testing::Test {
protected:
    // Component types are registered before the physics service is fetched and before a test adds
    // colliders or bodies. The pointer kept here is non-owning: the service belongs to the world.
    void SetUp() override {
        RegisterPhysicsComponents();
        physics = &world.Service<PhysicsWorld>();
    }
    // With body false the object gets only a collider, which makes it static, and mass is ignored.
    GameObject* Sphere(const char* name, const Vector3& pos, float radius, bool body, float mass = 1) {
        GameObject* g = world.CreateGameObject(name);
        g->transform().SetPosition(pos);
        g->AddComponent<SphereCollider>()->radius = radius;
        if (body) g->AddComponent<Rigidbody>()->SetMass(mass);
        return g;
    }
    // Size is the full extent, not half: a ground of height 1 centred at y -0.5 has its top at y
    // 0. There is no mass parameter, so the body keeps its default of 1.
    GameObject* Box(const char* name, const Vector3& pos, const Vector3& size, bool body) {
        GameObject* g = world.CreateGameObject(name);
        g->transform().SetPosition(pos);
        g->AddComponent<BoxCollider>()->SetSize(size);
        if (body) g->AddComponent<Rigidbody>();
        return g;
    }
    // One frame is 0.02 s, so 50 frames make one simulated second while timeScale is 1.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    World world;
    PhysicsWorld* physics = nullptr;
};

// Compares position with the closed form g t²/2 and velocity with g t, for different directions,
// strengths and durations of gravity, including one with a sideways part.
TEST_F(PhysicsBody, FreeFallFollowsHalfGTSquared) {
    struct Case {
        Vector3 gravity;
        int steps;
    };
    const Case cases[] = {{{0, -9.81f, 0}, 50}, {{0, -3, 0}, 100}, {{2, 0, -4}, 25}};
    for (const Case& c : cases) {
        // A separate world per case lets gravity be set before the physics service is first
        // requested; the fixture's own world is not used here.
        World w;
        w.sceneSettings.gravity = c.gravity;
        PhysicsWorld& p = w.Service<PhysicsWorld>();
        GameObject* g = w.CreateGameObject("ball");
        g->transform().SetPosition({0, 100, 0});
        g->AddComponent<SphereCollider>();
        auto* rb = g->AddComponent<Rigidbody>();
        for (int i = 0; i < c.steps; ++i) w.Step(kDt);
        const float t = c.steps * kDt;
        // First case: 50 steps give t = 1, so the expected y is 100 - 4.905 = 95.095. An
        // integrator that updates velocity before position lands about 0.098 lower, within the
        // slack of about 0.197.
        const Vector3 expected = Vector3(0, 100, 0) + 0.5f * c.gravity * t * t;
        // The integrator is first order: it may lead by at most one step's worth of travel.
        const float slack = glm::length(c.gravity) * kDt * t + 1e-3f;
        EXPECT_LE(glm::distance(g->transform().position(), expected), slack) << "g " << c.gravity.x << "," << c.gravity.y;
        EXPECT_NEAR(glm::distance(rb->velocity(), c.gravity * t), 0, 1e-3f);
        EXPECT_EQ(p.gravity(), c.gravity);
    }
}

// Gravity is changed between steps on a live world, so it has to be picked up from the scene
// settings while running and not just at creation. Body b must ignore it while a, under the same
// settings, falls.
TEST_F(PhysicsBody, GravityIsASceneSettingAndUseGravityOptsOut) {
    GameObject* a = Sphere("a", {0, 10, 0}, 0.5f, true);
    GameObject* b = Sphere("b", {5, 10, 0}, 0.5f, true);
    b->GetComponent<Rigidbody>()->SetUseGravity(false);
    world.sceneSettings.gravity = {0, 0, 0};
    Frames(10);
    EXPECT_NEAR(a->transform().position().y, 10, 1e-4f);
    world.sceneSettings.gravity = {0, -10, 0};
    Frames(10);
    EXPECT_LT(a->transform().position().y, 9.9f);
    EXPECT_NEAR(b->transform().position().y, 10, 1e-4f);
}

TEST_F(PhysicsBody, NoStepWhileTimeScaleIsZero) {
    GameObject* a = Sphere("a", {0, 10, 0}, 0.5f, true);
    world.time.timeScale = 0;
    Frames(30);
    // Exact equality is intended: with no step taken, not even rounding may touch the position.
    EXPECT_EQ(a->transform().position().y, 10);
    world.time.timeScale = 1;
    Frames(1);
    EXPECT_LT(a->transform().position().y, 10);
}

// Force and Acceleration are spread over the step and so scale with kDt, while Impulse and
// VelocityChange apply whole. Force and Impulse divide by mass; the other two ignore it. For mass
// 2, a Force of 10 gives 10 / 2 * 0.02 = 0.1, and an Impulse of 10 gives 5.
TEST_F(PhysicsBody, ForceModesChangeVelocityAsDefined) {
    struct Case {
        ForceMode mode;
        float mass;
        Vector3 value;
        Vector3 dv;
    };
    const Case cases[] = {
        {ForceMode::Force, 2, {10, 0, 0}, {10 / 2.0f * kDt, 0, 0}},
        {ForceMode::Acceleration, 2, {0, 10, 0}, {0, 10 * kDt, 0}},
        {ForceMode::Impulse, 2, {0, 0, 10}, {0, 0, 5}},
        {ForceMode::VelocityChange, 2, {3, -4, 0}, {3, -4, 0}},
        {ForceMode::Force, 0.5f, {1, 1, 0}, {2 * kDt, 2 * kDt, 0}},
    };
    world.sceneSettings.gravity = {0, 0, 0};
    for (const Case& c : cases) {
        GameObject* g = Sphere("ball", {0, 0, 0}, 0.5f, true, c.mass);
        auto* rb = g->GetComponent<Rigidbody>();
        // A starting velocity other than zero shows that the force adds to the motion and does not
        // replace it.
        rb->SetVelocity({1, 0, 0});
        rb->AddForce(c.value, c.mode);
        Frames(1);
        const Vector3 dv = rb->velocity() - Vector3(1, 0, 0);
        EXPECT_NEAR(glm::distance(dv, c.dv), 0, 1e-4f) << "mode " << static_cast<int>(c.mode);
        // Forces last one step only.
        const Vector3 v = rb->velocity();
        Frames(1);
        EXPECT_NEAR(glm::distance(rb->velocity(), v), 0, 1e-5f);
        // The next case spawns its ball at the same point, so this one has to go first or the two
        // would overlap and push each other.
        world.Destroy(g);
    }
}

// Strength falls linearly from full at the centre to nothing at the radius, measured to the
// nearest point of the collider and not to the body's centre. The mode then treats that strength
// as AddForce would.
TEST_F(PhysicsBody, ExplosionForceFallsOffWithDistanceAndRespectsRadiusAndModifier) {
    struct Case {
        const char* what;
        Vector3 bodyAt;  // sphere of radius 0.5, mass 2; explosion at the origin
        float force, radius, upwards;
        ForceMode mode;
        Vector3 dv;
    };
    // The sphere's centre is 3 away and its radius 0.5, so the nearest point is 2.5 away and half
    // the strength is left: f = 50. On mass 2 that is 0.5 as a force over one step and 25 as an
    // impulse.
    const float f = 100 * (1 - 2.5f / 5);  // nearest point 2.5 away, radius 5
    // An upwards value of 3 moves the origin of the push to (0, -3, 0), so a body at (3, 0, 0) is
    // driven along (3, 3, 0). Only the direction changes: the expected strength is still f, with
    // distance taken from the real centre.
    const Vector3 diag = glm::normalize(Vector3(3, 3, 0));
    const Case cases[] = {
        {"falloff as force", {3, 0, 0}, 100, 5, 0, ForceMode::Force, {f / 2 * kDt, 0, 0}},
        {"falloff as acceleration", {3, 0, 0}, 100, 5, 0, ForceMode::Acceleration, {f * kDt, 0, 0}},
        {"falloff as impulse", {0, 0, -3}, 100, 5, 0, ForceMode::Impulse, {0, 0, -f / 2}},
        {"beyond the radius", {6, 0, 0}, 100, 5, 0, ForceMode::Impulse, {0, 0, 0}},
        {"radius 0 is full force anywhere", {20, 0, 0}, 100, 0, 0, ForceMode::Impulse, {50, 0, 0}},
        {"upwards modifier lowers the centre", {3, 0, 0}, 100, 5, 3, ForceMode::Impulse, diag * (f / 2)},
        {"inside the body", {0.2f, 0, 0}, 10, 5, 0, ForceMode::VelocityChange, {10, 0, 0}},
    };
    world.sceneSettings.gravity = {0, 0, 0};
    for (const Case& c : cases) {
        GameObject* g = Sphere("piece", c.bodyAt, 0.5f, true, 2);
        auto* rb = g->GetComponent<Rigidbody>();
        rb->AddExplosionForce(c.force, {0, 0, 0}, c.radius, c.upwards, c.mode);
        // The velocity is read after a step because the Force and Acceleration cases need one to
        // take effect.
        Frames(1);
        EXPECT_NEAR(glm::distance(rb->velocity(), c.dv), 0, 2e-3f) << c.what;
        world.Destroy(g);
    }
}

// Pushes a box with torque and gravity together, then checks that frozen axes stay still and that
// the free ones still respond, so a constraint that froze too much would fail as well.
TEST_F(PhysicsBody, FrozenAxesHoldUnderTorqueAndGravity) {
    struct Case {
        int constraints;
        Vector3 torque;
        Vector3 frozenAngular;  // 1 where the angular velocity must stay zero
        bool fallsInY;
    };
    using namespace RigidbodyConstraints;
    const Case cases[] = {
        {FreezeRotation, {5, 5, 5}, {1, 1, 1}, true},
        {FreezeRotationY, {5, 5, 0}, {0, 1, 0}, true},
        {FreezeAll, {5, 5, 5}, {1, 1, 1}, false},
        {FreezePositionY, {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        GameObject* g = Box("piece", {0, 10, 0}, {1, 1, 1}, true);
        auto* rb = g->GetComponent<Rigidbody>();
        rb->SetConstraints(c.constraints);
        const Quaternion start = g->transform().rotation();
        for (int i = 0; i < 20; ++i) {
            // Torque is added again before every step because it acts for one step only. On a free
            // 1 kg unit cube, with inertia 1/6, a torque of 5 adds about 0.6 rad/s per step, far
            // above the 0.1 asked for below.
            rb->AddTorque(c.torque);
            Frames(1);
        }
        const Vector3 w = rb->angularVelocity();
        for (int k = 0; k < 3; ++k) {
            // An axis that is neither frozen nor given torque is not checked.
            if (c.frozenAngular[k] > 0) {
                EXPECT_NEAR(w[k], 0, 1e-5f) << "constraints " << c.constraints << " axis " << k;
            } else if (c.torque[k] != 0) {
                EXPECT_GT(std::abs(w[k]), 0.1f) << "constraints " << c.constraints << " axis " << k;
            }
        }
        // Orientation is compared only when all three axes are frozen; with one axis free the box
        // is expected to turn.
        if (c.frozenAngular == Vector3(1)) {
            EXPECT_LT(math::Angle(start, g->transform().rotation()), 0.01f);
        }
        EXPECT_EQ(g->transform().position().y < 9.9f, c.fallsInY) << "constraints " << c.constraints;
        world.Destroy(g);
    }
}

// The fraction is moved only through its parent's transform, so the simulated pose has to be
// updated from the hierarchy on each step, and in a way that carries a resting body along.
TEST_F(PhysicsBody, KinematicChildFollowsItsMovingParent) {
    GameObject* building = world.CreateGameObject("building");
    GameObject* fraction = world.CreateGameObject("fraction", &building->transform());
    fraction->transform().SetLocalPosition({0, 1, 0});
    fraction->AddComponent<BoxCollider>();
    auto* rb = fraction->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    // A crate resting on the fraction rides along when the building moves sideways slowly.
    GameObject* crate = Box("crate", {0, 2.0f, 0}, {0.5f, 0.5f, 0.5f}, true);
    // The crate starts with its underside at 1.75, a quarter unit above the fraction's top at 1.5,
    // and needs these frames to land before the building moves.
    Frames(20);
    for (int i = 0; i < 50; ++i) {
        // The building advances 0.01 per step, or 0.5 units per second, and the last value of i is
        // 49, which gives the final x of 0.49.
        building->transform().SetPosition({i * 0.01f, 0, 0});
        Frames(1);
        EXPECT_NEAR(glm::distance(rb->position(), fraction->transform().position()), 0, 1e-4f);
    }
    EXPECT_NEAR(fraction->transform().position().x, 0.49f, 1e-4f);
    // At x 0.9 the ray hits the fraction only if its collider really moved: it reached 0.5 at the
    // start and reaches 0.99 now. z -0.4 keeps the ray clear of the crate, whose half width is
    // 0.25.
    auto hit = physics->Raycast({0.9f, 10, -0.4f}, {0, -1, 0}, 20, Layers::MaskOf(0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, fraction->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit->point.y, 1.5f, 1e-3f);
    // Kinematic bodies do not fall.
    EXPECT_NEAR(fraction->transform().position().y, 1, 1e-5f);
    EXPECT_GT(crate->transform().position().x, 0.3f);
}

// A transform written from outside must win over the simulated pose, not be overwritten by it on
// the next step. The 0.1 allowance on y covers the one step of falling after the move.
TEST_F(PhysicsBody, SettingADynamicBodysTransformTeleportsIt) {
    GameObject* g = Sphere("ball", {0, 10, 0}, 0.5f, true);
    Frames(5);
    g->transform().SetPosition({30, 50, 0});
    Frames(1);
    EXPECT_NEAR(g->GetComponent<Rigidbody>()->position().x, 30, 1e-4f);
    EXPECT_NEAR(g->transform().position().y, 50, 0.1f);
    // The ray covers y 20 down to -20 at the old x, so a collider left behind near y 10 would be
    // hit.
    EXPECT_FALSE(physics->Raycast({0, 20, 0}, {0, -1, 0}, 40));
}

TEST_F(PhysicsBody, RemovingABodyLeavesAStaticColliderAndReAddingRestoresDefaults) {
    GameObject* g = Box("building", {0, 10, 0}, {2, 2, 2}, true);
    auto* rb = g->GetComponent<Rigidbody>();
    rb->SetMass(60);
    Frames(10);
    // Only the component is destroyed; the object and its collider stay. The pointer rb must not
    // be used after this.
    world.Destroy(rb);
    const float y = g->transform().position().y;
    EXPECT_LT(y, 10);
    Frames(10);
    // Exact equality: without a body nothing may move the object at all, even though it was
    // falling when the body was removed.
    EXPECT_EQ(g->transform().position().y, y);
    auto hit = physics->Raycast({0, 30, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->attachedRigidbody(), nullptr);
    auto* again = g->AddComponent<Rigidbody>();
    // The 60 set on the removed body must not leak into the new one.
    EXPECT_EQ(again->mass, 1);
    EXPECT_TRUE(again->useGravity);
    Frames(10);
    EXPECT_LT(g->transform().position().y, y - 0.1f);
    EXPECT_EQ(g->GetComponent<BoxCollider>()->attachedRigidbody(), again);
}

// A collider without its own body belongs to the body of its ancestor, while a child with its own
// Rigidbody leaves the compound. Both attachments are expected before the first step.
TEST_F(PhysicsBody, CollidersOfOneBodyMakeACompoundAndAChildBodyIsIndependent) {
    GameObject* car = Box("car", {0, 1, 0}, {2, 0.5f, 1}, true);
    GameObject* roof = world.CreateGameObject("roof", &car->transform());
    roof->transform().SetLocalPosition({0, 0.5f, 0});
    roof->AddComponent<BoxCollider>()->SetSize({1, 0.5f, 1});
    GameObject* loose = world.CreateGameObject("loose", &car->transform());
    loose->transform().SetLocalPosition({3, 0, 0});
    loose->AddComponent<SphereCollider>();
    auto* looseBody = loose->AddComponent<Rigidbody>();
    looseBody->SetUseGravity(false);
    auto* carBody = car->GetComponent<Rigidbody>();
    EXPECT_EQ(roof->GetComponent<BoxCollider>()->attachedRigidbody(), carBody);
    EXPECT_EQ(loose->GetComponent<SphereCollider>()->attachedRigidbody(), looseBody);
    world.sceneSettings.gravity = {0, 0, 0};
    carBody->SetVelocity({0, 0, 1});
    // 25 frames are 0.5 s, so at 1 unit per second the car ends at z 0.5.
    Frames(25);
    // The roof moved with the car; the loose child kept its own world place.
    auto hit = physics->Raycast(roof->transform().position() + Vector3(0, 5, 0), {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, roof->GetComponent<BoxCollider>());
    EXPECT_NEAR(car->transform().position().z, 0.5f, 1e-3f);
    EXPECT_NEAR(loose->transform().position().z, 0, 1e-4f);
}

// Bad values arrive through body methods and through the transform. Each must leave the earlier
// state in force, so the body keeps its mass, stays finite and goes on falling.
TEST_F(PhysicsBody, BadInputIsRefusedWithOneLineAndTheSimulationGoesOn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        void (*poke)(GameObject*);
    };
    // The table stores plain function pointers, and only a lambda without captures converts to
    // one. Statics can be used without a capture, so they carry the values in.
    static float sNan, sInf;
    sNan = nan;
    sInf = inf;
    const Case cases[] = {
        {"zero mass", [](GameObject* g) { g->GetComponent<Rigidbody>()->SetMass(0); }},
        {"negative mass", [](GameObject* g) { g->GetComponent<Rigidbody>()->SetMass(-3); }},
        {"NaN force", [](GameObject* g) { g->GetComponent<Rigidbody>()->AddForce({sNan, 0, 0}); }},
        {"infinite velocity", [](GameObject* g) { g->GetComponent<Rigidbody>()->SetVelocity({0, sInf, 0}); }},
        {"NaN explosion", [](GameObject* g) { g->GetComponent<Rigidbody>()->AddExplosionForce(sNan, {0, 0, 0}, 1); }},
        {"NaN position", [](GameObject* g) { g->transform().SetPosition({sNan, 0, 0}); }},
        {"infinite rotation", [](GameObject* g) { g->transform().SetRotation(Quaternion(sInf, 0, 0, 1)); }},
    };
    for (const Case& c : cases) {
        GameObject* g = Sphere("victim", {0, 10, 0}, 0.5f, true, 3);
        Frames(2);
        // Capture starts after the healthy frames and spans the poke and three steps. A count of
        // exactly one therefore also rules out a message repeated on every frame.
        LogCapture log;
        c.poke(g);
        Frames(3);
        EXPECT_EQ(log.Count("victim"), 1u) << c.what;
        auto* rb = g->GetComponent<Rigidbody>();
        EXPECT_EQ(rb->mass, 3) << c.what;
        EXPECT_TRUE(math::IsFinite(g->transform().position())) << c.what;
        EXPECT_TRUE(math::IsFinite(rb->velocity())) << c.what;
        const float y = g->transform().position().y;
        Frames(5);
        EXPECT_LT(g->transform().position().y, y) << c.what << ": still falling";
        world.Destroy(g);
    }
}

// Writing the mass field directly bypasses SetMass, so the zero can be caught only later. The
// object is inactive while it is set up, and the replacement by 1 and its log line are expected on
// activation.
TEST_F(PhysicsBody, TemplateMassOfZeroIsReplacedAndLogged) {
    GameObject* g = world.CreateGameObject("crate");
    g->SetActive(false);
    g->AddComponent<BoxCollider>();
    g->AddComponent<Rigidbody>()->mass = 0;
    LogCapture log;
    g->SetActive(true);
    EXPECT_EQ(log.Count("crate"), 1u);
    EXPECT_EQ(g->GetComponent<Rigidbody>()->mass, 1);
    Frames(5);
    // No position was ever set, so falling shows as a y below 0.
    EXPECT_LT(g->transform().position().y, 0);
}

TEST_F(PhysicsBody, RestingBodiesFallAsleepAndWakeWhenPushed) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    GameObject* g = Box("crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    auto* rb = g->GetComponent<Rigidbody>();
    Frames(100);
    EXPECT_TRUE(rb->IsSleeping());
    // The ground has no Rigidbody and does not count, so a sleeping crate leaves zero awake
    // bodies.
    EXPECT_EQ(physics->stats().awakeBodies, 0);
    // The push must wake the body at once, before any step, or the force could be lost on a
    // sleeping body. On 1 kg it gives 500 * 0.02 = 10 units per second upwards.
    rb->AddForce({0, 500, 0});
    EXPECT_FALSE(rb->IsSleeping());
    Frames(2);
    EXPECT_GT(g->transform().position().y, 0.5f);
}

}  // namespace

// Settling: Bullet sleeps a group of bodies only together, so one moving body within reach of
// a resting one keeps it awake; with settling on, the resting one is held still on its own
// and is let go as soon as anything disturbs it.
class PhysicsSettling : public PhysicsBody {
public:
    using PhysicsBody::Box;
    using PhysicsBody::Sphere;
    using PhysicsBody::world;
    // Starts from the current settings so that only the settle time changes. A value of 0 turns
    // settling off.
    void SettleAfter(float seconds) {
        PhysicsSettings s = physics->settings();
        s.settleTime = seconds;
        physics->SetSettings(s);
    }
    // A crate on the ground and, a centimetre from its side, a ball spinning on the spot:
    // never touching the crate, but close enough to share its group.
    Rigidbody* CrateBesideASpinningBall() {
        Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
        crate = Box("crate", {0, 0.5f, 0}, {1, 1, 1}, true);
        // The crate's side is at x 0.5 and the ball's surface begins at 1.01 - 0.5 = 0.51.
        ball = Sphere("ball", {1.01f, 0.5f, 0}, 0.5f, true);
        return crate->GetComponent<Rigidbody>();
    }
    // The spin is set again before every step so that friction with the ground cannot bring the
    // ball to rest. The axis is vertical, so the ball turns in place and does not roll away.
    void SpinFrames(int n) {
        for (int i = 0; i < n; ++i) {
            ball->GetComponent<Rigidbody>()->SetAngularVelocity({0, 3, 0});
            world.Step(kDt);
        }
    }
    GameObject* crate = nullptr;
    GameObject* ball = nullptr;
};

TEST_F(PhysicsSettling, AStillBodySleepsBesideAMovingOneOnlyWithSettlingOn) {
    Rigidbody* rb = CrateBesideASpinningBall();
    SpinFrames(150);
    EXPECT_FALSE(rb->IsSleeping()) << "off by default: the spinning ball keeps it awake";
    SettleAfter(0.3f);
    // 30 frames are 0.6 s, twice the settle time.
    SpinFrames(30);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_FALSE(ball->GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_EQ(physics->stats().awakeBodies, 1);
    SpinFrames(100);
    EXPECT_TRUE(rb->IsSleeping()) << "held still while the ball goes on spinning";
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crate->transform().position().x, 0.0f, 0.02f);
    // The held body must be released inside the settings change itself: no step runs before the
    // check.
    SettleAfter(0);
    EXPECT_FALSE(rb->IsSleeping()) << "turning settling off lets every held body go";
}

// Every case rebuilds the same settled stack, disturbs it in one way and gives it a second to wake
// and show movement.
TEST_F(PhysicsSettling, ASettledBodyIsLetGoWhenDisturbed) {
    struct Case {
        const char* what;
        // The fixture is passed by reference because these are plain function pointers. Access
        // through a base reference needs public members, which is why the fixture re-exports its
        // protected helpers and world.
        void (*disturb)(PhysicsSettling&);
        bool (*moved)(const GameObject& crate);  // within a second of the disturbance
    };
    const Case cases[] = {
        {"a force", [](PhysicsSettling& t) { t.crate->GetComponent<Rigidbody>()->AddForce({0, 800, 0}); },
         [](const GameObject& c) { return c.transform().position().y > 0.7f; }},
        {"a velocity", [](PhysicsSettling& t) { t.crate->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0}); },
         [](const GameObject& c) { return c.transform().position().x > 0.3f; }},
        {"a ball dropped on it",
         [](PhysicsSettling& t) { t.Sphere("falling", {0, 3, 0}, 0.3f, true, 40); },
         [](const GameObject&) { return true; }},  // awake is all: a 1 kg crate under a ball barely moves
        {"its support removed",
         [](PhysicsSettling& t) { t.world.Destroy(t.world.Find("support")); },
         [](const GameObject& c) { return c.transform().position().y < 0.55f; }},
        {"a teleport", [](PhysicsSettling& t) { t.crate->transform().SetPosition({0, 2, 0}); },
         [](const GameObject& c) { return c.transform().position().y < 1.5f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list is copied first, so destroying objects cannot disturb the loop.
        const std::vector<GameObject*> old = world.rootObjects();
        for (GameObject* g : old) world.Destroy(g);
        Frames(1);
        SettleAfter(0.3f);
        Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
        Box("support", {0, 0.05f, 0}, {1, 0.1f, 1}, true);  // a plank the crate rests on
        // The crate rests at y 0.6: 0.1 of plank plus half its own height. The thresholds in the
        // table start from there; without the plank it drops to 0.5, below the 0.55 asked for.
        crate = Box("crate", {0, 0.6f, 0}, {1, 1, 1}, true);
        Frames(60);
        Rigidbody* rb = crate->GetComponent<Rigidbody>();
        // Waking would prove nothing if the crate were not asleep first. A failure here ends the
        // whole test, including the remaining cases.
        ASSERT_TRUE(rb->IsSleeping());
        c.disturb(*this);
        bool woke = false, moved = false;
        for (int i = 0; i < 50 && !moved; ++i) {
            world.Step(kDt);
            woke = woke || !rb->IsSleeping();
            // Movement counts only once the body has been seen awake. The teleport case asks for y
            // below 1.5 after a move to 2, so the crate has to fall from its new place.
            moved = woke && c.moved(*crate);
        }
        EXPECT_TRUE(woke);
        EXPECT_TRUE(moved) << "at (" << crate->transform().position().x << ", " << crate->transform().position().y << ")";
    }
}

// Settle holds a body immediately, without waiting for it to come to rest, even in mid-air. The
// test then covers release by impact, release by loss of support, and the call with settling
// turned off.
TEST_F(PhysicsSettling, SettleHoldsABodyWhereItIsUntilDisturbed) {
    SettleAfter(0.3f);
    Box("ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    GameObject* held = Box("held", {0, 3, 0}, {1, 1, 1}, true);
    GameObject* free = Box("free", {4, 3, 0}, {1, 1, 1}, true);
    Rigidbody* rb = held->GetComponent<Rigidbody>();
    rb->Settle();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_FALSE(rb->isKinematic) << "still a free body to the game";
    // Two seconds are enough for the twin to drop 2.5 units and settle by itself, which is why no
    // body is awake afterwards.
    Frames(100);
    EXPECT_NEAR(held->transform().position().y, 3.0f, 1e-4f) << "held in the air";
    EXPECT_LT(free->transform().position().y, 0.6f) << "its twin fell";
    EXPECT_EQ(physics->stats().awakeBodies, 0);
    Sphere("falling", {0, 6, 0}, 0.3f, true, 40);
    bool woke = false;
    for (int i = 0; i < 60 && !woke; ++i) {
        world.Step(kDt);
        woke = !rb->IsSleeping();
    }
    EXPECT_TRUE(woke) << "a ball dropped on it lets it go";
    Frames(60);
    EXPECT_LT(held->transform().position().y, 0.6f) << "and it falls";

    // A crate held on a plank held in the air: the plank, let go, falls away from the crate
    // without ever pushing it, and the crate must fall after it, not hang where it was.
    GameObject* plank = Box("plank", {30, 2, 0}, {1, 0.1f, 1}, true);
    // The crate's underside and the plank's top are both at y 2.05, so they touch. At x 30 the
    // pair is beyond the ground's edge at x 10 and can fall freely.
    GameObject* crate = Box("crate", {30, 2.55f, 0}, {1, 1, 1}, true);
    plank->GetComponent<Rigidbody>()->Settle();
    crate->GetComponent<Rigidbody>()->Settle();
    Frames(5);
    ASSERT_TRUE(crate->GetComponent<Rigidbody>()->IsSleeping());
    plank->GetComponent<Rigidbody>()->WakeUp();
    // Half a second of free fall is roughly 1.2 units, taking the plank to about 0.8 and the crate
    // to about 1.3. The crate's limit of 1.6 leaves room for it to start a little later.
    Frames(25);
    EXPECT_LT(plank->transform().position().y, 1.0f);
    EXPECT_LT(crate->transform().position().y, 1.6f) << "fell after its support";

    SettleAfter(0);
    // Placed already resting on the ground and clear of the other boxes, so nothing disturbs it
    // before the check.
    GameObject* asleep = Box("asleep", {-4, 0.5f, 0}, {1, 1, 1}, true);
    asleep->GetComponent<Rigidbody>()->Settle();
    EXPECT_TRUE(asleep->GetComponent<Rigidbody>()->IsSleeping()) << "without settling it only sleeps";
}
