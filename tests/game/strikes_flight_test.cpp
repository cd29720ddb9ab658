// Planet strikes that fly on their own: the homing steering of the warship, the big rocket
// under physics and the curved salvo rockets, against the real voxel planet of the strike
// test world.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/planet_strikes/MissileFollow.h"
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

Homing MakeHoming(engine::World& world, Vector3 at) {
    GameObject* obj = world.CreateGameObject("Homing");
    obj->transform().SetPosition(at);
    auto* body = obj->AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    body->angularDrag = 0;
    obj->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    auto* follow = obj->AddComponent<Orbivex::MissileFollow>();
    return {obj, body, follow};
}

TEST_F(StrikeWorld, MissileFollowWithoutATargetLeavesTheBodyAlone) {
    Homing h = MakeHoming(world, {60, 0, 0});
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
    marker->transform().SetPosition({60, 40, 0});
    h.follow->target = marker;
    Step();
    const Vector3 v = h.body->velocity();
    world.Destroy(marker);
    h.body->SetAngularVelocity({0.3f, 0, 0});
    Step(5);
    EXPECT_NEAR(glm::length(h.body->velocity() - v), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(h.body->angularVelocity() - Vector3(0.3f, 0, 0)), 0.0f, 1e-4f);
}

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
        EXPECT_NEAR(glm::length(h.body->velocity() - h.obj->transform().forward() * c.speed), 0.0f, 1e-3f)
            << "along the nose at speed";
        EXPECT_NEAR(glm::length(h.follow->targetDir - dir), 0.0f, 1e-3f);

        const Vector3 noseBefore = h.obj->transform().forward();
        const int frames = 5;
        float expected = 0;
        for (int i = 0; i < frames; ++i) {
            const float off = std::acos(std::clamp(glm::dot(h.obj->transform().forward(), dir), -1.0f, 1.0f));
            expected += c.speed * std::sin(off) * 0.02f;
            world.Step(0.02f);
        }
        const float turned = std::acos(std::clamp(glm::dot(noseBefore, h.obj->transform().forward()), -1.0f, 1.0f));
        EXPECT_NEAR(turned, expected, expected * 0.05f);
        world.Destroy(h.obj);
        world.Destroy(marker);
    }
}

TEST_F(StrikeWorld, MissileFollowEndsUpFlyingAtItsTarget) {
    Homing h = MakeHoming(world, {60, 0, 0});
    GameObject* marker = world.CreateGameObject("marker");
    marker->transform().SetPosition({60, 30, -30});  // above and behind
    h.follow->target = marker;
    Step(300);
    const Vector3 toTarget = glm::normalize(marker->transform().position() - h.obj->transform().position());
    EXPECT_GT(glm::dot(h.obj->transform().forward(), toTarget), 0.95f);
    EXPECT_NEAR(glm::length(h.body->velocity()), 5.0f, 1e-3f);
}

}  // namespace
