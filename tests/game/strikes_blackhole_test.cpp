// The black hole against the real voxel planet of the strike test world: its bites, the
// debris it tears off, the growing and shrinking of its whole hierarchy, and its give-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/planet/SurfacePainter.h"
#include "game/planet_strikes/BlackholeController.h"
#include "game/shell/SimplePool.h"
#include "support/StrikeWorld.h"

using engine::GameObject;
using engine::Vector3;
using engine::math::identity;
using strike_test::StrikeWorld;

namespace {

// A black hole with the given times and one child whose own scale is 3.
std::shared_ptr<engine::Template> Hole(float timeAttack, float timeAppear) {
    const std::string text = R"({ "name": "Hole", "components": [ { "type": "BlackholeController", "timeAttack": )" +
                             std::to_string(timeAttack) + R"(, "timeAppear": )" + std::to_string(timeAppear) +
                             R"( } ], "children": [ { "name": "swirl", "scale": [3, 3, 3],
                                   "children": [ { "name": "dust" } ] } ] })";
    std::string error;
    auto t = engine::Template::ParseText(text, "test hole", error);
    EXPECT_NE(t, nullptr) << error;
    return t;
}

int Made(const engine::Template* t) {
    auto pool = SimplePool::FindPool(t);
    return pool ? pool->nextId - 1 : 0;
}

TEST_F(StrikeWorld, BlackHoleBitesOnTheTickScheduleWithGrowingRadii) {
    struct Case {
        float timeAttack, timeAppear;
        int ticks;
    };
    // Frames of 1/100 s: the ticks, 0.12 s apart, land on known frames.
    constexpr float dt = 0.01f;
    const Vector3 at{0, 0, -5.5f};  // half a unit above the surface, as the input loop places it
    for (const Case c : {Case{3, 1, 34}, Case{1, 1, 17}}) {
        SCOPED_TRACE(testing::Message() << "timeAttack " << c.timeAttack);
        auto tmpl = Hole(c.timeAttack, c.timeAppear);
        SurfaceSpherePainter* painter = planet->spherePainter;
        painter->radius = 0;
        GameObject* obj = SimplePool::Spawn(tmpl.get(), at, identity);
        auto* hole = obj->GetComponent<Orbivex::BlackholeController>();
        ASSERT_EQ(hole->trParticles.size(), 3u) << "the root and every descendant";
        EXPECT_FLOAT_EQ(painter->radius, 1.8f) << "the first bite, at once";
        const double spawned = world.time.time;
        std::vector<float> radii;
        std::vector<double> times;
        float seen = painter->radius;
        while (obj->activeSelf() && world.time.time - spawned < 10) {
            world.Step(dt);
            if (painter->radius != seen) {
                seen = painter->radius;
                radii.push_back(seen);
                times.push_back(world.time.time - spawned);
            }
        }
        ASSERT_FALSE(obj->activeSelf());
        EXPECT_NEAR(world.time.time - spawned, c.timeAppear + c.timeAttack + 2, 2 * dt) << "grow, hold, shrink";
        ASSERT_EQ(static_cast<int>(radii.size()), c.ticks);
        for (int i = 0; i < c.ticks; ++i) {
            EXPECT_NEAR(radii[i], 1.26f + 0.062f * i, 1e-4f) << "tick " << i;
            EXPECT_NEAR(times[i], 0.12 * (i + 1), dt + 1e-6) << "tick " << i;
        }
        // The crater reached 2.8 + 0.07 * (ticks - 1) from the hole toward the planet centre.
        const float reach = 2.8f + 0.07f * (c.ticks - 1);
        EXPECT_GT(volume->SampleLocal(at + Vector3(0, 0, reach - 0.3f)), 7.5f) << "hollow inside the last bite";
        EXPECT_LT(volume->SampleLocal(at + Vector3(0, 0, reach + 0.4f)), 7.5f) << "rock just beyond it";
        planet->ResetPlanet(0);
        Step(40);
    }
}

TEST_F(StrikeWorld, BlackHoleScalesItsWholeHierarchyInAndOut) {
    auto tmpl = Hole(3, 1);
    GameObject* obj = SimplePool::Spawn(tmpl.get(), {0, 0, -30}, identity);
    auto* hole = obj->GetComponent<Orbivex::BlackholeController>();
    for (engine::Transform* t : hole->trParticles) EXPECT_EQ(t->localScale(), Vector3(0)) << t->gameObject()->name;
    Step(63);  // a little past the second of growth
    for (engine::Transform* t : hole->trParticles)
        EXPECT_NEAR(glm::length(t->localScale() - Vector3(1)), 0.0f, 1e-4f) << t->gameObject()->name << " replaced, not kept";
    Step(60 * 3 + 57);  // five seconds in: halfway through the shrink
    const float mid = hole->trParticles[1]->localScale().x;
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 0.8f);
    ASSERT_TRUE(StepUntil([&] { return !obj->activeSelf(); }, 70));
    EXPECT_EQ(SimplePool::Spawn(tmpl.get(), {0, 0, -30}, identity), obj) << "back in the pool";
    for (engine::Transform* t : hole->trParticles) EXPECT_EQ(t->localScale(), Vector3(0)) << "grows again from nothing";
}

TEST_F(StrikeWorld, BlackHoleTearsDebrisOnlyWhereTheSurfaceIsNear) {
    const engine::Template* debris1 = root->prefabMgr->GetPrefab(PrefabName::Debris1);
    const engine::Template* debris2 = root->prefabMgr->GetPrefab(PrefabName::Debris2);
    ASSERT_NE(debris1, nullptr);
    ASSERT_NE(debris2, nullptr);
    const engine::Template* t = Load("Weapons/BlackholePrefab");

    // Far out in space: the rays never meet the planet within reach.
    GameObject* far = SimplePool::Spawn(t, {0, 0, -30}, identity);
    ASSERT_TRUE(StepUntil([&] { return !far->activeSelf(); }, 60 * 7));
    EXPECT_EQ(Made(debris1) + Made(debris2), 0);

    // Just above the surface: chunks come off and fly into the hole.
    const Vector3 at{0, 0, -5.5f};
    GameObject* near = SimplePool::Spawn(t, at, identity);
    EXPECT_EQ(near, far) << "the same black hole, reused";
    Step(60 * 2);
    const int made = Made(debris1) + Made(debris2);
    EXPECT_GE(made, 4) << "about a third of the bites tear a chunk off";
    EXPECT_GT(Made(debris1), 0);
    EXPECT_GT(Made(debris2), 0);
    ASSERT_TRUE(StepUntil([&] { return !near->activeSelf(); }, 60 * 5));
    Step(120);
    EXPECT_EQ(ActiveOf(debris1) + ActiveOf(debris2), 0) << "every chunk reached the hole and left";
}

TEST_F(StrikeWorld, PlanetSwitchMidBiteStopsTheBlackHole) {
    GameObject* obj = SimplePool::Spawn(Load("Weapons/BlackholePrefab"), {0, 0, -5.5f}, identity);
    Step(60);
    root->gameEvents->onSwitchPlanet.Invoke();
    ASSERT_FALSE(obj->activeSelf());
    SurfaceSpherePainter* painter = planet->spherePainter;
    painter->radius = 0;
    const int64_t solid = volume->solidVoxelCount();
    Step(60 * 6);
    EXPECT_EQ(painter->radius, 0.0f) << "no bite after the give-back";
    EXPECT_EQ(volume->solidVoxelCount(), solid);
    EXPECT_FALSE(obj->activeSelf());
}

}  // namespace
