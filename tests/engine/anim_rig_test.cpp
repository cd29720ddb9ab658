// BoneChainRig: a body that trails its head along the path the head took, its gaps kept at
// any frame rate, across switching the rig off and on, and from a bunched-up start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimRegistration.h"
#include "engine/anim/BoneChainRig.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// A winding path in the x-z plane: a wide circle with a wobble, at `speed` units per second.
Vector3 Winding(float s) {
    const float a = s / 6.0f;
    const float r = 6.0f + 0.8f * std::sin(s * 0.9f);
    return {r * std::cos(a), 0.3f * std::sin(s * 0.5f), r * std::sin(a)};
}

// Distance from p to the winding path, by sampling it finely up to arc parameter `upTo`.
float DistanceToWinding(const Vector3& p, float upTo) {
    float best = 1e9f;
    for (float s = -20.0f; s <= upTo; s += 0.005f) best = std::min(best, glm::length(p - Winding(s)));
    return best;
}

class RigTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterAnimComponents();
        world.MakeCurrent();
    }

    // A head and `bones` body bones in a straight line behind it (along -z at `gap`),
    // all children of one object that carries the rig.
    BoneChainRig* Build(int boneCount, float gap, float spacing = 0, const Vector3& start = {6, 0, 0}) {
        return Build(world, boneCount, gap, spacing, start);
    }
    static BoneChainRig* Build(World& world, int boneCount, float gap, float spacing = 0, const Vector3& start = {6, 0, 0}) {
        GameObject* body = world.CreateGameObject("Serpent");
        GameObject* head = world.CreateGameObject("Head", &body->transform());
        head->transform().SetPosition(start);
        for (int i = 1; i <= boneCount; ++i) {
            GameObject* b = world.CreateGameObject("Bone" + std::to_string(i), &body->transform());
            b->transform().SetPosition(start + Vector3(0, 0, -gap * static_cast<float>(i)));
        }
        // Set up like a template: the fields are in place before the rig wakes.
        body->SetActive(false);
        auto* rig = body->AddComponent<BoneChainRig>();
        rig->leader = "Head";
        rig->spacing = spacing;
        body->SetActive(true);
        return rig;
    }

    // Moves the head along the winding path (from arc parameter `from`) for `seconds`.
    float Drive(BoneChainRig& rig, float from, float seconds, float fps, float speed) {
        return Drive(world, rig, from, seconds, fps, speed);
    }
    static float Drive(World& world, BoneChainRig& rig, float from, float seconds, float fps, float speed) {
        const float dt = 1.0f / fps;
        float s = from;
        for (int i = 0, n = static_cast<int>(std::lround(seconds * fps)); i < n; ++i) {
            s += speed * dt;
            rig.chain()[0]->SetPosition(Winding(s));
            world.Step(dt);
        }
        return s;
    }

    World world;
};

TEST_F(RigTest, BodyKeepsItsGapsOnTheHeadsPathAtAnyFrameRate) {
    struct Case {
        float fps, speed;
    };
    const Case cases[] = {{10, 3}, {30, 3}, {60, 8}, {90, 3}, {144, 12}, {24, 15}};
    for (const Case& c : cases) {
        World fresh;  // a clean world per case
        fresh.MakeCurrent();
        BoneChainRig* rig = Build(fresh, 24, 0.5f);
        rig->chain()[0]->SetPosition(Winding(0));
        // Lay the body out along the path behind the head, as a level would place it.
        std::vector<float> laid{0.0f};
        for (size_t k = 1; k < rig->chain().size(); ++k) {
            rig->chain()[k]->SetPosition(Winding(-0.5f * static_cast<float>(k)));
            laid.push_back(glm::length(Winding(-0.5f * static_cast<float>(k)) - Winding(-0.5f * static_cast<float>(k - 1))));
        }
        rig->ResetChain();
        const float s = Drive(fresh, *rig, 0, 6.0f, c.fps, c.speed);
        const auto& chain = rig->chain();
        ASSERT_EQ(chain.size(), 25u);
        for (size_t k = 1; k < chain.size(); ++k) {
            const float gap = glm::length(chain[k]->position() - chain[k - 1]->position());
            EXPECT_NEAR(gap, rig->Gap(k), 0.005f) << c.fps << " fps, bone " << k;
            // On the path the head drew (between frames the path is a chord of the curve).
            const float chord = c.speed / c.fps;
            EXPECT_LT(DistanceToWinding(chain[k]->position(), s), 0.02f + chord * chord * 0.1f)
                << c.fps << " fps, bone " << k;
            // Each bone faces the one ahead of it.
            const Vector3 ahead = glm::normalize(chain[k - 1]->position() - chain[k]->position());
            EXPECT_GT(glm::dot(chain[k]->forward(), ahead), 0.999f) << c.fps << " fps, bone " << k;
        }
        for (size_t k = 1; k < chain.size(); ++k) EXPECT_NEAR(rig->Gap(k), laid[k], 1e-4f) << "gaps from the laid-out pose";
    }
}

TEST_F(RigTest, SwitchingOffAndOnDoesNotMoveOrShrinkTheBody) {
    BoneChainRig* rig = Build(16, 0.6f);
    rig->chain()[0]->SetPosition(Winding(0));
    for (size_t k = 1; k < rig->chain().size(); ++k) rig->chain()[k]->SetPosition(Winding(-0.6f * static_cast<float>(k)));
    rig->ResetChain();
    float s = Drive(*rig, 0, 3.0f, 60, 4);  // the body now lies on a bend
    std::vector<float> gaps;
    for (size_t k = 1; k < rig->chain().size(); ++k) gaps.push_back(rig->Gap(k));

    for (int cycle = 0; cycle < 5; ++cycle) {
        std::vector<Vector3> before;
        for (Transform* t : rig->chain()) before.push_back(t->position());
        rig->SetEnabled(false);
        world.Step(1.0f / 60.0f);
        rig->SetEnabled(true);
        world.Step(1.0f / 60.0f);  // the head stood still: nothing may move
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_LT(glm::length(rig->chain()[k]->position() - before[k]), 1e-4f) << "cycle " << cycle << ", bone " << k;
        for (size_t k = 1; k < rig->chain().size(); ++k) EXPECT_EQ(rig->Gap(k), gaps[k - 1]) << "cycle " << cycle;
        s = Drive(*rig, s, 0.5f, 60, 4);
    }
    for (size_t k = 1; k < rig->chain().size(); ++k)
        EXPECT_NEAR(glm::length(rig->chain()[k]->position() - rig->chain()[k - 1]->position()), gaps[k - 1], 0.005f);
}

TEST_F(RigTest, ASolveWithNothingMovedWritesNothingAndAnyMoveSolvesAgain) {
    // Twin bodies driven alike; one is also solved again each frame before the pass, as a
    // worm does before it digs. The extra solves may change nothing at all.
    World twinWorld;
    twinWorld.MakeCurrent();
    BoneChainRig* twin = Build(twinWorld, 12, 0.5f);
    world.MakeCurrent();
    BoneChainRig* rig = Build(12, 0.5f);
    float s = 0;
    for (int frame = 0; frame < 90; ++frame) {
        s += 4.0f / 60.0f;
        for (BoneChainRig* r : {rig, twin}) r->chain()[0]->SetPosition(Winding(s));
        rig->Solve();
        std::vector<uint64_t> stamps;
        for (Transform* t : rig->chain()) stamps.push_back(t->changeStamp());
        rig->Solve();  // nothing moved since: nothing is written
        for (size_t k = 0; k < stamps.size(); ++k) ASSERT_EQ(rig->chain()[k]->changeStamp(), stamps[k]) << frame;
        world.Step(1.0f / 60.0f);
        twinWorld.MakeCurrent();
        twinWorld.Step(1.0f / 60.0f);
        world.MakeCurrent();
    }
    for (size_t k = 0; k < rig->chain().size(); ++k) {
        EXPECT_EQ(rig->chain()[k]->position(), twin->chain()[k]->position()) << "bone " << k;
        EXPECT_EQ(rig->chain()[k]->rotation(), twin->chain()[k]->rotation()) << "bone " << k;
    }
    // A bone pushed aside by someone else goes back on the path at the next solve.
    Transform* bone = rig->chain()[5];
    const Vector3 placed = bone->position();
    bone->SetPosition(placed + Vector3(0, 2, 0));
    rig->Solve();
    EXPECT_LT(glm::length(bone->position() - placed), 1e-4f);
    // The whole body carried off by its parent is solved again too.
    rig->transform()->SetPosition({0, 3, 0});
    const uint64_t carried = bone->changeStamp();
    rig->Solve();
    EXPECT_GT(bone->changeStamp(), carried);
    // And so is a change of the axis the bones face along, though no transform moved.
    const Quaternion faced = bone->rotation();
    rig->forwardAxis = {1, 0, 0};
    rig->Solve();
    EXPECT_LT(std::abs(glm::dot(bone->rotation(), faced)), 0.99f);
}

TEST_F(RigTest, BonesMovedWhileOffStartAfreshFromTheirNewPose) {
    BoneChainRig* rig = Build(8, 0.5f);
    Drive(*rig, 0, 1.0f, 60, 3);
    rig->SetEnabled(false);
    // A reset while off: the body laid out again, shorter.
    const Vector3 head = rig->chain()[0]->position();
    for (size_t k = 1; k < rig->chain().size(); ++k)
        rig->chain()[k]->SetPosition(head + Vector3(0.25f * static_cast<float>(k), 0, 0));
    rig->SetEnabled(true);
    world.Step(1.0f / 60.0f);
    for (size_t k = 1; k < rig->chain().size(); ++k) {
        EXPECT_NEAR(rig->Gap(k), 0.25f, 1e-4f) << "bone " << k;
        EXPECT_LT(glm::length(rig->chain()[k]->position() - (head + Vector3(0.25f * static_cast<float>(k), 0, 0))), 1e-4f)
            << "the new pose stands until the head moves";
    }
}

TEST_F(RigTest, BunchedBodyWithAFixedSpacingUnfoldsBehindTheHead) {
    // Every bone starts on the head: the body uncoils out of one point as the head leaves.
    BoneChainRig* rig = Build(20, 0.0f, 0.4f, {0, 0, 0});
    auto& tweenless = *rig;
    const float dt = 1.0f / 60.0f;
    for (int i = 1; i <= 240; ++i) {  // 4 s at 3 units a second along +x then curving up
        const float t = static_cast<float>(i) * dt;
        const float a = std::min(t, 2.0f) * 3.0f;
        const Vector3 p = t < 2.0f ? Vector3(a, 0, 0) : Vector3(6, 0, 0) + 3.0f * Vector3(std::sin((t - 2) * 1.0f), 1 - std::cos((t - 2) * 1.0f), 0);
        tweenless.chain()[0]->SetPosition(p);
        world.Step(dt);
        if (i == 30) {
            // Half a second in: the head is 1.5 out, so the first three bones have unfolded
            // and the rest still wait at the start.
            EXPECT_NEAR(tweenless.chain()[3]->position().x, 1.5f - 1.2f, 0.01f);
            EXPECT_LT(glm::length(tweenless.chain()[20]->position()), 1e-4f);
        }
    }
    for (size_t k = 1; k < rig->chain().size(); ++k) {
        EXPECT_NEAR(rig->Gap(k), 0.4f, 1e-6f);
        EXPECT_NEAR(glm::length(rig->chain()[k]->position() - rig->chain()[k - 1]->position()), 0.4f, 0.003f) << k;
    }
}

TEST_F(RigTest, TemplateRigFollowsAlongItsOwnForwardAxis) {
    // A body whose model looks down -x, written as content, cloned twice: each clone leads
    // its own bones.
    const std::string text = R"({ "name": "Worm", "components": [
        { "type": "BoneChainRig", "leader": "Armature/Head", "bones": "Armature", "forwardAxis": [-1, 0, 0] } ],
      "children": [ { "name": "Armature", "children": [
        { "name": "Head", "position": [0, 0, 0] },
        { "name": "B1", "position": [1, 0, 0] }, { "name": "B2", "position": [2, 0, 0] },
        { "name": "B3", "position": [3, 0, 0] } ] } ] })";
    std::string error;
    auto tpl = Template::ParseText(text, "test:Worm", error);
    ASSERT_TRUE(tpl) << error;
    GameObject* a = world.Instantiate(*tpl, {0, 0, 0}, math::identity);
    GameObject* b = world.Instantiate(*tpl, {0, 5, 0}, math::identity);
    world.Step(1.0f / 60.0f);
    for (GameObject* worm : {a, b}) {
        auto* rig = worm->GetComponent<BoneChainRig>();
        ASSERT_NE(rig, nullptr);
        ASSERT_EQ(rig->chain().size(), 4u);
        EXPECT_EQ(rig->chain()[0]->gameObject()->name, "Head");
        EXPECT_TRUE(rig->chain()[1]->IsChildOf(&worm->transform())) << "its own bones, not the other clone's";
    }
    // The head dives: the body bends after it with -x towards the bone ahead.
    auto* rig = a->GetComponent<BoneChainRig>();
    for (int i = 1; i <= 60; ++i) {
        rig->chain()[0]->SetPosition({-0.05f * static_cast<float>(i), -0.05f * static_cast<float>(i), 0});
        world.Step(1.0f / 60.0f);
    }
    for (size_t k = 1; k < 4; ++k) {
        const Vector3 ahead = glm::normalize(rig->chain()[k - 1]->position() - rig->chain()[k]->position());
        EXPECT_GT(glm::dot(rig->chain()[k]->rotation() * Vector3(-1, 0, 0), ahead), 0.999f) << k;
        EXPECT_NEAR(glm::length(rig->chain()[k]->position() - rig->chain()[k - 1]->position()), 1.0f, 0.005f) << k;
    }
}

}  // namespace
