// Pooled effect helpers: emission runs spawned from the pool, particles that fly ahead and
// go back when their particles have lived out, and trails cleared for reuse.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "game/shell/AutoClearTrail.h"
#include "game/shell/MyParticle.h"
#include "game/shell/MySpawnParticle.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

using engine::GameObject;
using engine::Vector3;
using engine::math::identity;

namespace {

// A step is 10 ms, so 0.3 s is 30 steps; time tolerances below are given in steps.
constexpr float kDt = 0.01f;

// The pools are static and outlive a single test, so they are emptied on both sides of it.
// TearDown runs before the world member is destroyed, so the pools let go while their objects'
// world still exists.
class PooledEffects : public testing::Test {
protected:
    void SetUp() override {
        engine::RegisterFxComponents();
        RegisterShellComponents();
        SimplePool::Reset();
        // A fixed seed makes whatever is drawn from engine::Random repeat from run to run.
        engine::Random::InitState(7);
    }
    void TearDown() override { SimplePool::Reset(); }

    void Run(float seconds) {
        // Rounded, not cut: in float 0.3 / 0.01 may land a hair under 30, and a plain cast would
        // then lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // Ids start at 1 and nextId is one ahead of the last one given, so 40 flames leave it at 41.
    // Before the first spawn there is no pool, which counts as none created.
    static int Created(const engine::Template* t) {
        auto pool = SimplePool::FindPool(t);
        return pool ? pool->nextId - 1 : 0;
    }
    // Instances waiting for reuse. A missing pool also gives 0, so 0 does not prove that a pool
    // exists.
    static size_t Stacked(const engine::Template* t) {
        auto pool = SimplePool::FindPool(t);
        return pool ? pool->inactive.size() : 0;
    }

    // An emitter as the fire dragon carries one: its own particle system gives the disc
    // radius, its first child is the spawn point. Turned a quarter round so the spawn
    // rotation is visible in the particles.
    MySpawnParticle* MakeEmitter(int minEmision, int maxEmision, bool loop) {
        GameObject* obj = world.CreateGameObject("FlameEmitter");
        obj->transform().SetPosition(kEmitterAt);
        obj->transform().SetRotation(kEmitterTurn);
        auto* ps = obj->AddComponent<engine::ParticleSystem>();
        // The system is there to supply the radius and should not play by itself.
        ps->playOnAwake = false;
        ps->radius = kRadius;
        world.CreateGameObject("spawnPoint", &obj->transform());
        auto* e = obj->AddComponent<MySpawnParticle>();
        e->particlePrefab = engine::TemplateRef("Tests/Visible/Flame");
        // The upper bound is exclusive: 5, 6 gives exactly five flames and 40, 41 exactly forty,
        // which keeps the expected counts free of chance.
        e->minEmision = minEmision;
        e->maxEmision = maxEmision;
        e->isLoop = loop;
        return e;
    }
    // Seconds after now at which the pool handed out new flames, over `seconds`.
    std::vector<double> SpawnTimes(float seconds) {
        const engine::Template* flame = flameTemplate();
        const double start = world.time.time;
        // Flames that already exist are entered at 0, so one spawned inside Play, before any step,
        // is not missed. The list therefore counts from the last pool reset: a second call also
        // holds the flames of the first.
        std::vector<double> seen(Created(flame), 0.0);
        const int frames = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < frames; ++i) {
            // Several flames may appear in a single step; they all get the time at the end of it.
            world.Step(kDt);
            while (static_cast<int>(seen.size()) < Created(flame)) seen.push_back(world.time.time - start);
        }
        return seen;
    }
    static const engine::Template* flameTemplate() { return engine::Template::Load("Tests/Visible/Flame"); }

    static constexpr float kRadius = 0.5f;
    const Vector3 kEmitterAt{2, 3, 4};
    // The turn about y lays the emitter's local xy disc into the world's yz plane, so a spawn that
    // ignored the rotation would fail the disc check.
    const engine::Quaternion kEmitterTurn = engine::math::Euler({0, 90, 0});
    engine::World world;
};

TEST_F(PooledEffects, EmissionRunSpawnsItsCountAtItsInterval) {
    struct Case {
        const char* what;
        float delaySpawn;
        std::vector<double> at;  // seconds after Play
    };
    // Without a delay the gap is 1 / count: five flames come 1 / 5 = 0.2 s apart, the last at 0.8.
    // A given delay is used as it stands, so 0.5 puts the last at 2.0. In both cases the first
    // comes at once.
    const Case cases[] = {
        {"1 / count apart", 0, {0, 0.2, 0.4, 0.6, 0.8}},
        {"delay apart", 0.5f, {0, 0.5, 1.0, 1.5, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second case would start with the five flames of the first already in
        // its list.
        SimplePool::Reset();
        MySpawnParticle* e = MakeEmitter(5, 6, false);
        e->Play(c.delaySpawn);
        EXPECT_TRUE(e->isPlaying);
        // Four seconds run well past the last expected spawn at 2.0, so a surplus flame would show
        // in the count.
        const std::vector<double> seen = SpawnTimes(4);
        ASSERT_EQ(seen.size(), c.at.size());
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.at[i], 1.5 * kDt) << "spawn " << i;
        EXPECT_FALSE(e->isPlaying) << "a run without isLoop ends by itself";
        world.Destroy(e->gameObject());
    }
}

TEST_F(PooledEffects, ParticlesLeaveFromTheEmissionDiscWithTheSpawnPointsRotation) {
    MySpawnParticle* e = MakeEmitter(40, 41, false);
    e->Play(0.01f);
    // Forty flames 0.01 s apart are out after about 0.4 s. The rest of the second also means they
    // must stay where they were put for the disc check to hold.
    Run(1);
    auto pool = SimplePool::FindPool(flameTemplate());
    ASSERT_TRUE(pool);
    ASSERT_EQ(Created(flameTemplate()), 40);
    // The pool hands out instances in creation order while none came back: walk the
    // emitter's particles by name.
    float farthest = 0;
    for (int i = 1; i <= 40; ++i) {
        GameObject* p = world.Find("Flame (" + std::to_string(i) + ")");
        ASSERT_TRUE(p) << i;
        // In the emitter's frame the particle sits in the local xy disc of the radius.
        const Vector3 local = glm::inverse(kEmitterTurn) * (p->transform().position() - kEmitterAt);
        EXPECT_NEAR(local.z, 0, 1e-4f);
        const float r = std::hypot(local.x, local.y);
        EXPECT_LE(r, kRadius + 1e-4f);
        farthest = std::max(farthest, r);
        // A quaternion and its negative are the same rotation, so the sign of the dot product does
        // not matter.
        const float dot = std::abs(glm::dot(p->transform().rotation(), kEmitterTurn));
        EXPECT_NEAR(dot, 1, 1e-4f) << "rotation of the spawn point";
    }
    EXPECT_GT(farthest, kRadius * 0.6f) << "spread over the disc, not all at its centre";
}

TEST_F(PooledEffects, LoopingRunGoesOnUntilStoppedAndAReplayDoesNotDoubleIt) {
    struct Case {
        const char* what;
        bool stopBySwitchingOff;
    };
    for (const Case c : {Case{"Stop", false}, Case{"switched off", true}}) {
        SCOPED_TRACE(c.what);
        SimplePool::Reset();
        MySpawnParticle* e = MakeEmitter(10, 11, true);
        e->Play(0);
        e->Play(0);  // the second play replaces the first run
        const std::vector<double> firstSecond = SpawnTimes(1);
        // Ten a second plus the one at time 0 make 11; whether the flame due at 1.0 still falls
        // inside is worth the tolerance of one. Two runs side by side would give about 22.
        EXPECT_NEAR(static_cast<double>(firstSecond.size()), 11, 1) << "one run of 10 a second";
        EXPECT_TRUE(e->isPlaying);
        const std::vector<double> more = SpawnTimes(2);
        // The list includes the first second: 3 s at 10 a second plus the first flame is 31.
        EXPECT_NEAR(static_cast<double>(more.size()), 31, 1) << "a loop does not stop at its count";
        if (c.stopBySwitchingOff) {
            e->gameObject()->SetActive(false);
        } else {
            e->Stop();
        }
        EXPECT_FALSE(e->isPlaying);
        const size_t before = more.size();
        EXPECT_EQ(SpawnTimes(1).size(), before) << "nothing after the stop";
        world.Destroy(e->gameObject());
    }
}

TEST_F(PooledEffects, EmissionWithoutACountOrDelayEmitsNothingAndEnds) {
    MySpawnParticle* e = MakeEmitter(0, 0, true);
    e->Play(0);
    // With a count and a delay of 0 there is no interval to work out, so the run is over before
    // Play returns, even with isLoop set.
    EXPECT_FALSE(e->isPlaying);
    EXPECT_TRUE(SpawnTimes(1).empty());
    // An emitter switched off cannot run at all.
    MySpawnParticle* off = MakeEmitter(5, 6, false);
    off->gameObject()->SetActive(false);
    off->Play(0);
    EXPECT_FALSE(off->isPlaying);
    EXPECT_TRUE(SpawnTimes(1).empty());
}

// Spark: MyParticle at 10 units a second on a child particle system living 0.6 s.
TEST_F(PooledEffects, ParticleFliesAheadAndGoesBackAtItsLifetime) {
    const engine::Template* spark = engine::Template::Load("Tests/Visible/Spark");
    ASSERT_TRUE(spark);
    const engine::Quaternion east = engine::math::Euler({0, 90, 0});  // forward becomes +x
    GameObject* s = SimplePool::Spawn(spark, {1, 0, 0}, east);
    auto* particle = s->GetComponent<MyParticle>();
    ASSERT_TRUE(particle && particle->m_particle) << "found the particle system in a child";
    Run(0.3f);
    EXPECT_TRUE(s->activeSelf());
    // 10 units a second for 0.3 s is 3, from x = 1 to 4. The tolerance is one and a half steps of
    // flight at 0.1 each.
    EXPECT_NEAR(s->transform().position().x, 1 + 10 * 0.3f, 0.15f);
    EXPECT_NEAR(s->transform().position().z, 0, 1e-3f);
    // The checks stand at 0.58 s and then 0.62 s, two steps either side of the lifetime, so they
    // do not hang on the exact frame of the return.
    Run(0.28f);
    EXPECT_TRUE(s->activeSelf()) << "still within its 0.6 s";
    Run(0.04f);
    EXPECT_FALSE(s->activeSelf()) << "back at 0.6 s";
    EXPECT_EQ(Stacked(spark), 1u);
    const Vector3 restedAt = s->transform().position();
    Run(0.5f);
    EXPECT_EQ(s->transform().position(), restedAt) << "the motion was killed, not left running on the pooled object";

    // Reused: the wait and the flight start again from the new spawn pose.
    EXPECT_EQ(SimplePool::Spawn(spark, {0, 5, 0}, identity), s);
    // With identity the flight goes along +z: 0.5 s gives 5 units while y keeps the spawn height.
    Run(0.5f);
    EXPECT_TRUE(s->activeSelf());
    EXPECT_NEAR(s->transform().position().z, 5, 0.15f);
    EXPECT_NEAR(s->transform().position().y, 5, 1e-3f);
    Run(0.12f);
    EXPECT_FALSE(s->activeSelf());
}

TEST_F(PooledEffects, ParticleSwitchedOffEarlyIsNotGivenBack) {
    struct Case {
        const char* what;
        bool componentOnly;
    };
    const engine::Template* spark = engine::Template::Load("Tests/Visible/Spark");
    ASSERT_TRUE(spark);
    for (const Case c : {Case{"object switched off", false}, Case{"component disabled", true}}) {
        SCOPED_TRACE(c.what);
        SimplePool::Reset();
        GameObject* s = SimplePool::Spawn(spark, {}, identity);
        auto* particle = s->GetComponent<MyParticle>();
        Run(0.3f);
        if (c.componentOnly) {
            particle->SetEnabled(false);
        } else {
            s->SetActive(false);
        }
        const Vector3 stoppedAt = s->transform().position();
        // Checked before any step: switching off kills the motion at once.
        EXPECT_FALSE(particle->motion().IsActive());
        Run(1);
        EXPECT_EQ(Stacked(spark), 0u) << "not given back";
        EXPECT_EQ(s->activeSelf(), c.componentOnly);
        EXPECT_EQ(s->transform().position(), stoppedAt);
        // On again: a full lifetime from now.
        if (c.componentOnly) {
            particle->SetEnabled(true);
        } else {
            s->SetActive(true);
        }
        Run(0.5f);
        EXPECT_TRUE(s->activeSelf());
        // A full new flight covers 5 units in 0.5 s from where it stopped. Resuming the old wait,
        // with 0.3 s left, would have ended it after 3.
        EXPECT_GT(s->transform().position().z, stoppedAt.z + 4);
        Run(0.12f);
        EXPECT_FALSE(s->activeSelf());
        EXPECT_EQ(Stacked(spark), 1u);
        // The object lies in the pool's stack when it is destroyed; the pools are reset before
        // anything is spawned again, by the next case or by TearDown.
        world.Destroy(s);
    }
}

TEST_F(PooledEffects, SpeedIsDrawnFromItsRangeForEachFlight) {
    auto t = engine::Template::Create("Ember");
    // A lifetime of 1 s outlasts the 0.5 s flights, so the particle does not go back before its
    // distance is read. The system sits on the root here, not in a child.
    t->root().AddComponent<engine::ParticleSystem>()->startLifetime = engine::MinMaxFloat(1);
    auto* p = t->root().AddComponent<MyParticle>();
    p->minSpeed = 4;
    p->maxSpeed = 8;
    std::vector<float> distances;
    for (int i = 0; i < 12; ++i) {
        GameObject* e = SimplePool::Spawn(t.get(), {}, identity);
        Run(0.5f);
        distances.push_back(e->transform().position().z);
        // Giving it back makes the next round start a new flight, which is what triggers the next
        // draw.
        SimplePool::Despawn(e);
    }
    const auto [lo, hi] = std::minmax_element(distances.begin(), distances.end());
    // Speeds 4 to 8 over 0.5 s give 2 to 4 units; 0.1 covers about one step at top speed.
    EXPECT_GE(*lo, 4 * 0.5f - 0.1f);
    EXPECT_LE(*hi, 8 * 0.5f + 0.1f);
    EXPECT_GT(*hi - *lo, 0.5f) << "a fresh draw per flight";
}

TEST_F(PooledEffects, TrailIsClearedWhenItsObjectGoesBackToThePool) {
    auto bare = engine::Template::Create("BareStreak");
    // Points live 5 s and the case lasts about 0.2 s, so none can expire by age: an empty trail
    // here means it was cleared.
    bare->root().AddComponent<engine::TrailRenderer>()->time = 5;
    struct Case {
        const char* what;
        const engine::Template* tmpl;
        bool cleared;
    };
    const Case cases[] = {
        {"with AutoClearTrail", engine::Template::Load("Tests/Visible/Streak"), true},
        {"a bare trail keeps its old points", bare.get(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.tmpl);
        GameObject* s = SimplePool::Spawn(c.tmpl, {0, 0, 0}, identity);
        auto* trail = s->GetComponent<engine::TrailRenderer>();
        for (int i = 0; i < 20; ++i) {
            s->transform().SetPosition({0.1f * i, 0, 0});
            world.Step(kDt);
        }
        EXPECT_GT(trail->positionCount(), 5);
        SimplePool::Despawn(s);
        EXPECT_EQ(trail->positionCount() == 0, c.cleared);
        // Spawned again far away: a cleared trail starts there, not with a streak across.
        EXPECT_EQ(SimplePool::Spawn(c.tmpl, {50, 0, 0}, identity), s);
        // One step lets the trail record its new place. The bare one still holds points up to x =
        // 1.9 and would be drawn from there to 50.
        world.Step(kDt);
        EXPECT_EQ(trail->positionCount() <= 1, c.cleared);
        SimplePool::Despawn(s);
    }
}

}  // namespace
