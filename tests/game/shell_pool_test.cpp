// The object pool and the components that give objects back or switch them off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/shell/AutoDeSpawn.h"
#include "game/shell/AutoDisable.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

using engine::GameObject;
using engine::math::identity;
using engine::Vector3;

namespace {

// Pools are static and keyed by template address, so they outlast a single test. They are reset on
// both sides of it, and TearDown does so while the world and the rocket template still exist,
// since members are destroyed after it.
class PoolTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterShellComponents();
        SimplePool::Reset();
    }
    void TearDown() override { SimplePool::Reset(); }
    // Counts the instances waiting to be reused. A template that has never had a pool and one
    // whose stack is empty both give 0.
    size_t Stacked(const engine::Template* t) {
        auto pool = SimplePool::FindPool(t);
        return pool ? pool->inactive.size() : 0;
    }
    GameObject* Spawn(const engine::Template* t, Vector3 pos = {}) { return SimplePool::Spawn(t, pos, identity); }

    engine::World world;
    std::shared_ptr<engine::Template> rocket = engine::Template::Create("Rocket");
};

TEST_F(PoolTest, ReusesLastGivenBackFirstAndNamesNewInstancesInOrder) {
    GameObject* r1 = Spawn(rocket.get());
    GameObject* r2 = Spawn(rocket.get());
    GameObject* r3 = Spawn(rocket.get());
    EXPECT_EQ(r1->name, "Rocket (1)");
    EXPECT_EQ(r2->name, "Rocket (2)");
    EXPECT_EQ(r3->name, "Rocket (3)");

    SimplePool::Despawn(r1);
    EXPECT_FALSE(r1->activeSelf());
    // A reused object keeps its name but is switched on again and moved to the position asked for.
    GameObject* again = Spawn(rocket.get(), {4, 5, 6});
    EXPECT_EQ(again, r1);
    EXPECT_EQ(again->name, "Rocket (1)");
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->transform().position(), Vector3(4, 5, 6));

    // Waiting objects form a stack: r2 goes in first and r3 second, so r3 comes out first. With
    // the stack empty again the next Spawn has to create an instance, the fourth, and reuse has
    // not advanced the number.
    SimplePool::Despawn(r2);
    SimplePool::Despawn(r3);
    EXPECT_EQ(Spawn(rocket.get()), r3);
    EXPECT_EQ(Spawn(rocket.get()), r2);
    EXPECT_EQ(Spawn(rocket.get())->name, "Rocket (4)");
    EXPECT_EQ(world.objectCount(), 4u);
}

TEST_F(PoolTest, TemplateFromContentKeepsItsNameAndChildren) {
    const engine::Template* t = engine::Template::Load("Tests/Rocket");
    ASSERT_NE(t, nullptr);
    GameObject* r = Spawn(t);
    EXPECT_EQ(r->name, "Rocket (1)");
    ASSERT_EQ(r->transform().childCount(), 1);
    // Only the root is renamed with a number. Children keep their template names, so lookups by
    // name still work in an instance.
    EXPECT_EQ(r->transform().GetChild(0)->gameObject()->name, "model");
}

TEST_F(PoolTest, ADoubleGiveBackIsKeptOnce) {
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "plain");
        // Each round must start from an empty stack for the count of 1 to mean anything.
        SimplePool::Reset();
        GameObject* r = Spawn(rocket.get());
        SimplePool::Despawn(r);
        SimplePool::Despawn(r, force);
        EXPECT_EQ(Stacked(rocket.get()), 1u);
        // If the second give-back had stacked the object again, both calls would return it and two
        // users would share one instance.
        GameObject* first = Spawn(rocket.get());
        GameObject* second = Spawn(rocket.get());
        EXPECT_EQ(first, r);
        EXPECT_NE(second, r);
    }
}

TEST_F(PoolTest, ForcedGiveBackStacksAnObjectSwitchedOffWithoutReturning) {
    GameObject* r = Spawn(rocket.get());
    r->SetActive(false);
    // A plain give-back ignores an object that is already off, which is also what guards against
    // stacking it twice. One switched off by SetActive therefore needs the forced form to become
    // reusable.
    SimplePool::Despawn(r);
    EXPECT_EQ(Stacked(rocket.get()), 0u);
    SimplePool::Despawn(r, true);
    EXPECT_EQ(Stacked(rocket.get()), 1u);
    EXPECT_EQ(Spawn(rocket.get()), r);
}

TEST_F(PoolTest, LastActiveIsForgottenByAnyGiveBack) {
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket.get()), nullptr);
    GameObject* a = Spawn(rocket.get());
    GameObject* b = Spawn(rocket.get());
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket.get()), b);
    // Giving back a clears the record although b was the last one spawned and is still active. A
    // null answer therefore does not mean that no instance is in use.
    SimplePool::Despawn(a);
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket.get()), nullptr);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(Spawn(rocket.get()), a);
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket.get()), a);
    // Another template's pool is its own.
    auto other = engine::Template::Create("Spark");
    Spawn(other.get());
    // Giving back the spark clears the record of its own pool only, so the rocket pool still
    // answers with a.
    SimplePool::Despawn(SimplePool::GetLastActiveobj(other.get()));
    EXPECT_EQ(SimplePool::GetLastActiveobj(rocket.get()), a);
}

TEST_F(PoolTest, DestroyedInstancesAreSkippedWhenPopped) {
    GameObject* a = Spawn(rocket.get());
    GameObject* b = Spawn(rocket.get());
    SimplePool::Despawn(a);
    SimplePool::Despawn(b);
    world.Destroy(b);  // on top of the stack
    world.Step(1 / 60.0f);
    // Both were stacked and b is on top, but it no longer exists, so the pool drops it and returns
    // a. The next instance is number 3 because numbers count those created, not those alive.
    EXPECT_EQ(Spawn(rocket.get()), a);
    EXPECT_EQ(Spawn(rocket.get())->name, "Rocket (3)");
}

TEST_F(PoolTest, InstancesOfAnUnloadedSceneAreSkipped) {
    GameObject* a = Spawn(rocket.get());
    SimplePool::Despawn(a);
    ASSERT_TRUE(world.LoadSceneNow("TestEmpty"));  // any scene load destroys the instances
    GameObject* fresh = Spawn(rocket.get());
    ASSERT_NE(fresh, nullptr);
    // The stacked object went with the old scene, so a new one is created. Numbering carries on at
    // 2, as the pool itself outlives the scene.
    EXPECT_EQ(fresh->name, "Rocket (2)");
    EXPECT_TRUE(fresh->activeInHierarchy());
}

TEST_F(PoolTest, ObjectsNotFromAPoolAreDestroyedWithALogLine) {
    GameObject* loose = world.CreateGameObject("Loose");
    // A Ref turns false once its object is destroyed. The plain pointer would be left dangling and
    // could not be tested.
    engine::Ref<GameObject> ref(loose);
    engine::LogCapture log;
    SimplePool::Despawn(loose);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(log.Contains("Object 'Loose' wasn't spawned from a pool. Destroying it instead."));
}

TEST_F(PoolTest, EmptyTemplateSpawnsNothing) {
    // Null is accepted on both sides: spawning gives null back and despawning does nothing, so no
    // object appears in the world.
    EXPECT_EQ(SimplePool::Spawn(nullptr, {}, identity), nullptr);
    SimplePool::Despawn(nullptr);
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(PoolTest, PreloadLeavesInstancesWaitingOnTheStack) {
    // Preloaded instances are created and given back at once, so all three exist but wait on the
    // stack, with number 3 on top.
    SimplePool::Preload(rocket.get(), 3);
    EXPECT_EQ(Stacked(rocket.get()), 3u);
    EXPECT_EQ(world.objectCount(), 3u);
    EXPECT_EQ(Spawn(rocket.get())->name, "Rocket (3)");  // the last one given back
}

// AutoDeSpawn gives its object back after the delay on the clock it was told to use.
TEST_F(PoolTest, AutoDeSpawnWaitsItsDelayOnTheRightClock) {
    struct Case {
        const char* what;
        float probalityNoDespawn;
        bool ignoreTimescale;
        float timeScale;
        bool backAfterOneSecond;
    };
    // Values of zero or below give the object back, while 0.5 and even 0.001 keep it. With the
    // time scale at 0 the game clock stands still, so the delay can only run out when
    // ignoreTimescale is set.
    const Case cases[] = {
        {"default gives back", -1, false, 1, true},
        {"zero gives back", 0, false, 1, true},
        {"half keeps it", 0.5f, false, 1, false},
        {"tiny keeps it", 0.001f, true, 1, false},
        {"game clock stopped", -1, false, 0, false},
        {"real clock runs while paused", -1, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The template of the previous round is gone by now, and a new one could be placed at the
        // same address, which is the key of the pool.
        SimplePool::Reset();
        auto spark = engine::Template::Create("Spark");
        // Set on the template's root before the first Spawn, so that the instance is created with
        // these values.
        auto* auto_ = spark->root().AddComponent<AutoDeSpawn>();
        auto_->timeDelay = 0.5f;
        auto_->ignoreTimescale = c.ignoreTimescale;
        auto_->probalityNoDespawn = c.probalityNoDespawn;
        world.time.timeScale = c.timeScale;

        GameObject* s = Spawn(spark.get());
        for (int i = 0; i < 24; ++i) world.Step(1 / 60.0f);  // 0.4 s
        EXPECT_TRUE(s->activeSelf());
        // Together with the 24 steps before, this makes 60 steps or one second, well past the
        // delay of 0.5 s.
        for (int i = 0; i < 36; ++i) world.Step(1 / 60.0f);
        EXPECT_EQ(!s->activeSelf(), c.backAfterOneSecond);
        EXPECT_EQ(Stacked(spark.get()), c.backAfterOneSecond ? 1u : 0u);
        if (c.backAfterOneSecond) {
            // Every enable starts the wait again.
            EXPECT_EQ(Spawn(spark.get()), s);
            // Again 0.4 s, which is too short if the wait began anew. The 12 steps after it bring
            // the total to 0.6 s and pass the delay. A timer left over from the first use would
            // have ended early.
            for (int i = 0; i < 24; ++i) world.Step(1 / 60.0f);
            EXPECT_TRUE(s->activeSelf());
            for (int i = 0; i < 12; ++i) world.Step(1 / 60.0f);
            EXPECT_FALSE(s->activeSelf());
        }
        world.time.timeScale = 1;
    }
}

TEST_F(PoolTest, AutoDisableSwitchesOffWithoutGivingBack) {
    auto flash = engine::Template::Create("Flash");
    flash->root().AddComponent<AutoDisable>()->timeDelay = 0.25f;
    GameObject* f = Spawn(flash.get());
    // 30 steps are 0.5 s, twice the delay. The object is then off but not on the stack, so the
    // next Spawn creates another one. AutoDisable on a pooled object therefore takes it out of
    // reuse unless something gives it back by force.
    for (int i = 0; i < 30; ++i) world.Step(1 / 60.0f);
    EXPECT_FALSE(f->activeSelf());
    EXPECT_EQ(Stacked(flash.get()), 0u);
    EXPECT_NE(Spawn(flash.get()), f);
}

}  // namespace
