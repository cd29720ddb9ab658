// Planet strikes that fly and hit: asteroids and meteorites against a real voxel body with
// "core planet" chunk colliders and a real PlanetMgr, shields, the explosion ring, craft
// bullets, debris, and the planet-switch give-back of everything in play.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/RenderComponents.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/SurfacePainter.h"
#include "game/planet_strikes/AsteroidController.h"
#include "game/planet_strikes/AsteroidExplosionController.h"
#include "game/planet_strikes/BaseBullet.h"
#include "game/planet_strikes/BaseEffectController.h"
#include "game/planet_strikes/BaseWeaponController.h"
#include "game/planet_strikes/DebrisController.h"
#include "game/planet_strikes/PlanetStrikeComponents.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"
#include "support/StrikeWorld.h"

using engine::GameObject;
using engine::Vector3;
using engine::math::identity;

using strike_test::kDt;
using strike_test::ShieldTarget;
using strike_test::StrikeWorld;

namespace {

// Sends rocks in from different sides and follows each one from launch through hit, crater and
// effects to its return to the pool. The cases share one planet, so each must leave the scene
// quiet for the next.
TEST_F(StrikeWorld, AsteroidCarvesThePlanetOnFirstContactAndGoesBackToThePool) {
    struct Case {
        const char* path;
        Vector3 from;
    };
    const Case cases[] = {
        {"Weapons/Asteroid1", {0, 0, -20}},
        {"Weapons/Asteroid2", {14, 3, 0}},
        {"Weapons/Asteroid3", {0, 18, 4}},
        {"Weapons/SmallMeteorite1", {-12, -9, 0}},
        {"Weapons/SmallMeteorite3", {3, -3, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const engine::Template* t = Load(c.path);
        // Taken anew for each rock, because the craters of earlier cases stay in the volume.
        const int64_t solidBefore = volume->solidVoxelCount();
        GameObject* rock = Launch(c.path, c.from, Vector3(0));
        auto* ctl = rock->GetComponent<Orbivex::AsteroidController>();
        ASSERT_NE(ctl->trModel, nullptr);
        EXPECT_NEAR(glm::length(ctl->m_rigibody->velocity()), ctl->speed, 1e-3f);
        // Going inactive is the sign that the rock was given back. The object itself lives on in
        // the pool, so its position and controller can still be read below.
        ASSERT_TRUE(StepUntil([&] { return !rock->activeSelf(); }, 200)) << "never hit the planet";
        // The rock struck the surface, not the middle of the planet.
        EXPECT_NEAR(glm::length(rock->transform().position()), 5.0f, 1.2f);
        Step(ctl->power + 1);  // a deep hit is spread over `power` frames
        EXPECT_LT(volume->solidVoxelCount(), solidBefore) << "no crater";
        // Each case uses a different template and so a different pool, which is why the count is
        // one every time and does not grow.
        EXPECT_EQ(Stacked(t), 1u);
        EXPECT_EQ(ActiveOf(ctl->explosionPrefab.Get()), 1) << "its explosion plays";
        EXPECT_GE(ActiveOf(root->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion)), 1) << "and the flash";
        Step(120);  // effects finish before the next rock
    }
}

TEST_F(StrikeWorld, AsteroidOnAShieldDamagesOnlyTheShield) {
    // The shield stands at z = -9, between the launch point at -20 and the surface at about -5, so
    // the rock meets it first.
    ShieldTarget* shieldShip = MakeShieldShip(-9);

    const int64_t solidBefore = volume->solidVoxelCount();
    GameObject* rock = Launch("Weapons/Asteroid1", {0, 0, -20}, Vector3(0));
    ASSERT_TRUE(StepUntil([&] { return !rock->activeSelf(); }, 200));
    EXPECT_NEAR(rock->transform().position().z, -9.0f, 1.0f) << "stopped at the shield";
    // Exactly one entry: the rock must not report the same shield again while it is being given
    // back.
    ASSERT_EQ(shieldShip->hits.size(), 1u);
    EXPECT_FLOAT_EQ(shieldShip->hits[0], 100.0f);

    auto* explosion = SimplePool::GetLastActiveobj(Load("Effects/AsteroidExplosion"));
    ASSERT_NE(explosion, nullptr);
    // The flag tells the explosion to leave the voxels alone. It has to be off before the ring has
    // run, since the ring paints the surface step by step.
    EXPECT_FALSE(explosion->GetComponent<Orbivex::AsteroidExplosionController>()->isClearSurface);
    Step(150);  // the whole explosion, ring and linger
    EXPECT_FALSE(explosion->activeSelf());
    EXPECT_EQ(volume->solidVoxelCount(), solidBefore) << "the planet stays whole";
}

TEST_F(StrikeWorld, ExplosionForwardFacesThePlanetCentre) {
    // Coming straight down the y axis, the rock hits near (0, 5, 0), where the way to the centre
    // is (0, -1, 0). A dot product of 1 between unit vectors means they point the same way.
    GameObject* rock = Launch("Weapons/Asteroid2", {0, 16, 0}, Vector3(0));
    ASSERT_TRUE(StepUntil([&] { return !rock->activeSelf(); }, 200));
    auto* explosion = SimplePool::GetLastActiveobj(Load("Effects/AsteroidExplosion"));
    ASSERT_NE(explosion, nullptr);
    EXPECT_NEAR(glm::dot(explosion->transform().forward(), Vector3(0, -1, 0)), 1.0f, 1e-3f);
    auto* flash = SimplePool::GetLastActiveobj(root->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion));
    ASSERT_NE(flash, nullptr);
    // Forward is negated here: the side of the flash that looks outward is its back, so its
    // forward points at the centre, just like the explosion's.
    EXPECT_NEAR(glm::dot(-flash->transform().forward(), Vector3(0, 1, 0)), 1.0f, 1e-3f) << "the flash faces out";
}

TEST_F(StrikeWorld, SecondLaunchReusesTheRockAndItsExplosion) {
    const engine::Template* t = Load("Weapons/Asteroid1");
    GameObject* first = Launch("Weapons/Asteroid1", {0, 0, -20}, Vector3(0));
    // Copied by value, because the second launch draws a new tumble into the same controller.
    const Vector3 tumbleFirst = first->GetComponent<Orbivex::AsteroidController>()->deltaRotate;
    ASSERT_TRUE(StepUntil([&] { return !first->activeSelf(); }, 200));
    // The rock is already inactive at this point, so the search has to be told to include inactive
    // objects.
    auto* trail = first->GetComponentInChildren<engine::TrailRenderer>(true);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->positionCount(), 0) << "a given-back rock keeps no streak";
    Step(120);
    auto* explosionTemplate = Load("Effects/AsteroidExplosion");
    // After the wait the explosion is back in its pool, and the end of the inactive list holds the
    // one given back last. It is remembered to compare with the second hit.
    GameObject* firstExplosion = SimplePool::FindPool(explosionTemplate)->inactive.back().Get();
    ASSERT_NE(firstExplosion, nullptr);

    GameObject* second = Launch("Weapons/Asteroid1", {20, 0, 0}, Vector3(0));
    // The same pointer comes back, and the name keeps the number from its creation: reuse does not
    // rename. The pool's nextId of 2 below agrees, as only number 1 was ever handed out.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->name, "Asteroid1 (1)");
    EXPECT_TRUE(second->activeInHierarchy());
    EXPECT_NE(second->GetComponent<Orbivex::AsteroidController>()->deltaRotate, tumbleFirst) << "tumble drawn anew";
    EXPECT_LE(glm::length(second->GetComponent<Orbivex::AsteroidController>()->deltaRotate), 5.0f);
    ASSERT_TRUE(StepUntil([&] { return !second->activeSelf(); }, 200));
    EXPECT_EQ(SimplePool::GetLastActiveobj(explosionTemplate), firstExplosion);
    EXPECT_EQ(SimplePool::FindPool(t)->nextId, 2) << "no second rock was made";
}

TEST_F(StrikeWorld, ShowerRocksDoNotBlowEachOtherUp) {
    // Two rocks of one shower touching at launch both still reach the planet.
    GameObject* a = Launch("Weapons/SmallMeteorite1", {0.2f, 0, -15}, Vector3(0));
    GameObject* b = Launch("Weapons/SmallMeteorite2", {-0.2f, 0, -15}, Vector3(0));
    // The rocks start 0.4 units apart, and a few frames give their colliders time to report a
    // contact. Both must still be flying afterwards.
    Step(3);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    ASSERT_TRUE(StepUntil([&] { return !a->activeSelf() && !b->activeSelf(); }, 200));
    // Ending within 7 units of the centre shows that the rock went down at the planet, not near
    // its start 15 units out.
    EXPECT_LT(glm::length(a->transform().position()), 7.0f);
    EXPECT_LT(glm::length(b->transform().position()), 7.0f);
}

TEST_F(StrikeWorld, RandomVelocityStaysWithinTheScatter) {
    // Spawned directly instead of launched, so that the test alone sets the velocity. From z = -30
    // towards the origin the direction is +z, and only the length may vary.
    GameObject* rock = SimplePool::Spawn(Load("Weapons/SmallMeteorite2"), {0, 0, -30}, identity);
    auto* ctl = rock->GetComponent<Orbivex::AsteroidController>();
    // The limits checked below, 6.5 and 12, hold for this base speed, so another value in the
    // template has to stop the test here.
    ASSERT_FLOAT_EQ(ctl->speed, 10.0f);
    float lo = 1e9f, hi = 0;
    // Enough draws to come near both ends: if they spread evenly over the 5.5 units, the chance of
    // all 400 missing the lowest 0.5 is (10/11)^400, practically zero.
    for (int i = 0; i < 400; ++i) {
        ctl->SetRandomVelocity({0, 0, 0});
        const Vector3 v = ctl->m_rigibody->velocity();
        EXPECT_NEAR(glm::dot(glm::normalize(v), Vector3(0, 0, 1)), 1.0f, 1e-4f);
        lo = std::min(lo, glm::length(v));
        hi = std::max(hi, glm::length(v));
    }
    EXPECT_GE(lo, 6.5f - 1e-3f);
    EXPECT_LE(hi, 12.0f + 1e-3f);
    EXPECT_LT(lo, 7.0f) << "the whole range is used";
    EXPECT_GT(hi, 11.5f);
}

TEST_F(StrikeWorld, ExplosionRingGrowsIn29StepsThenLeaves) {
    // Each step of the ring paints through the sphere painter with the ring's radius, so the
    // painter's radius after each frame tells the steps apart (they only ever grow).
    struct Case {
        float maxRadiusClear, timeClear;
    };
    // Frames of 1/256 s add up exactly; a wait ends on the first frame at or after its time.
    constexpr float dt = 1.0f / 256;
    std::vector<std::shared_ptr<engine::Template>> templates;  // alive, so no pool is mistaken for another
    for (const Case& c : {Case{3.0f, 0.6f}, Case{1.5f, 1.2f}}) {
        SCOPED_TRACE(c.timeClear);
        auto tmpl = templates.emplace_back(engine::Template::Create("Ring"));
        // The values go on the template before the spawn, because the ring takes its first step
        // within Spawn; setting them on the instance would be too late.
        auto* proto = tmpl->root().AddComponent<Orbivex::AsteroidExplosionController>();
        proto->maxRadiusClear = c.maxRadiusClear;
        proto->timeClear = c.timeClear;
        SurfaceSpherePainter* painter = planet->spherePainter;
        // The painter belongs to the planet and still holds the last radius of the previous case.
        // Zero lets the first step be recognised as a change.
        painter->radius = 0;
        std::vector<float> radii;
        std::vector<double> times;
        auto note = [&] {
            // Adds an entry only when the radius has changed. With no entry yet it compares with
            // zero, as back() on an empty vector is undefined.
            if (radii.empty() ? painter->radius > 0 : painter->radius != radii.back()) {
                radii.push_back(painter->radius);
                times.push_back(world.time.time);
            }
        };
        GameObject* fx = SimplePool::Spawn(tmpl.get(), {0, 0, -5.2f}, identity);
        note();
        EXPECT_EQ(radii.size(), 1u) << "the first step runs in the frame of the spawn";
        int frames = 0;
        // The cap ends the loop if the effect never leaves: 2000 frames are about 7.8 s, while the
        // longer case needs little more than 2.2 s.
        while (fx->activeSelf() && frames < 2000) {
            world.Step(dt);
            note();
            ++frames;
        }
        ASSERT_FALSE(fx->activeSelf());
        // The ring stops one step short of its maximum: with 3.0 the radii run 0.1, 0.2 and so on
        // up to 2.9.
        ASSERT_EQ(radii.size(), 29u);
        const double step = c.timeClear / 30;
        for (size_t i = 0; i < radii.size(); ++i) {
            EXPECT_NEAR(radii[i], c.maxRadiusClear * static_cast<float>(i + 1) / 30.0f, 1e-4f) << "step " << i;
            if (i > 0) {
                // A wait may overrun by less than one frame. For 0.6 s the step is 0.02 s: five
                // frames give 0.0195, too short, so it ends on the sixth at 0.0234.
                EXPECT_GE(times[i] - times[i - 1], step - 1e-6) << "step " << i;
                EXPECT_LE(times[i] - times[i - 1], step + dt + 1e-6) << "step " << i;
            }
        }
        // The loop ended in the frame that gave the effect back, so the current time marks its
        // end. Two waits follow the last step, each able to overrun by a frame, hence the 2 * dt.
        const double linger = world.time.time - times.back();
        EXPECT_GE(linger, step + 1.0 - 1e-6) << "the last wait, then a second";
        EXPECT_LE(linger, step + 1.0 + 2 * dt + 1e-6);
        EXPECT_FLOAT_EQ(painter->hardness, 1.0f);
    }
}

TEST_F(StrikeWorld, GivenBackEffectClearsAgainUnlessToldOtherwise) {
    const engine::Template* t = Load("Effects/AsteroidExplosion");
    GameObject* fx = SimplePool::Spawn(t, {0, 0, -6}, identity);
    auto* effect = fx->GetComponent<Orbivex::BaseEffectController>();
    // This is the state a shield hit leaves behind. Pooled objects keep their fields, so without
    // the reset on give-back the next explosion to reuse this one would not carve the planet.
    effect->isClearSurface = false;
    SimplePool::Despawn(fx);
    EXPECT_TRUE(effect->isClearSurface);
    EXPECT_EQ(SimplePool::Spawn(t, {0, 0, -6}, identity), fx);
    EXPECT_TRUE(effect->isClearSurface);
}

TEST_F(StrikeWorld, SwitchingPlanetGivesBackEveryLiveStrikeAtOnce) {
    std::vector<GameObject*> live;
    const char* paths[] = {"Weapons/Asteroid1",        "Weapons/Asteroid2",        "Weapons/Asteroid3",
                           "Weapons/SmallMeteorite1", "Weapons/SmallMeteorite2", "Weapons/SmallMeteorite3",
                           "Weapons/Debris1",         "Weapons/Debris2",          "Effects/AsteroidExplosion",
                           "Effects/SmallMeteoriteExplosion"};
    // Three rounds through the ten paths, with the objects placed 3 units apart and far from the
    // planet, so that none of them hits anything before the switch.
    for (int i = 0; i < 30; ++i)
        live.push_back(SimplePool::Spawn(Load(paths[i % 10]), Vector3(40.0f + 3 * i, 40, 0), identity));
    GameObject* given = live[4];
    SimplePool::Despawn(given);  // gone before the switch: it must not hear it
    live.erase(live.begin() + 4);
    live.push_back(SimplePool::Spawn(Load("Weapons/Debris1"), {0, 60, 0}, identity));
    ASSERT_EQ(live.size(), 30u);
    Step();
    // One listener per live object. The one given back earlier must have unsubscribed, or the
    // count would be 31.
    ASSERT_EQ(root->gameEvents->onSwitchPlanet.Count(), 30u);

    // Each object drops its subscription while being given back, so the listener list shrinks
    // during this very call. No listener may be skipped because of that.
    root->gameEvents->onSwitchPlanet.Invoke();
    for (GameObject* obj : live) EXPECT_FALSE(obj->activeSelf()) << obj->name;
    EXPECT_EQ(root->gameEvents->onSwitchPlanet.Count(), 0u);
    size_t stacked = 0;
    // Sums every pool: 30 objects from the switch and one from before. An object given back twice
    // would push the total above 31.
    for (const auto& [tmpl, pool] : *SimplePool::pools) stacked += pool->inactive.size();
    EXPECT_EQ(stacked, 31u) << "each once, plus the one given back before";
}

// Builds a bullet template in code and fires it along z, first at the bare planet and then at a
// shield in front of it.
TEST_F(StrikeWorld, CraftBulletHitsShieldOrPlanet) {
    auto bulletTemplate = engine::Template::Create("Bullet");
    GameObject& proto = bulletTemplate->root();
    auto* protoBody = proto.AddComponent<engine::Rigidbody>();
    // Without gravity the flight stays on the z axis, straight at the planet's centre.
    protoBody->useGravity = false;
    proto.AddComponent<engine::SphereCollider>()->isTrigger = true;
    auto* protoBullet = proto.AddComponent<Orbivex::BaseBullet>();
    protoBullet->speed = 20;
    protoBullet->power = 2;
    protoBullet->radiusHole = 0.9f;
    protoBullet->explosionEffect = engine::TemplateRef("Effects/base explosion");
    const engine::Template* flash = Load("Effects/base explosion");

    struct Case {
        bool shield;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.shield ? "shield" : "planet");
        ShieldTarget* ship = nullptr;
        if (c.shield) {
            GameObject* shipObj = world.CreateGameObject("Ship");
            shipObj->transform().SetPosition({0, 0, -8});
            ship = shipObj->AddComponent<ShieldTarget>();
            GameObject* dome = world.CreateGameObject("dome", &shipObj->transform());
            // The tagged collider sits two levels below the ship that carries ShieldTarget, so the
            // hit is recorded only if the bullet searches upwards from what it touched.
            GameObject* panel = world.CreateGameObject("panel", &dome->transform());
            panel->tag = "shield";
            panel->AddComponent<engine::BoxCollider>()->SetSize({6, 6, 0.5f});
        }
        const int64_t solidBefore = volume->solidVoxelCount();
        // Counted relative to this value, so a flash left over from the previous case cannot
        // disturb the check.
        const int flashesBefore = ActiveOf(flash);
        // Facing +z from the far side: forward x speed carries it to the planet.
        GameObject* bullet = SimplePool::Spawn(bulletTemplate.get(), {0, 0, -20}, identity);
        EXPECT_NEAR(bullet->GetComponent<engine::Rigidbody>()->velocity().z, 20.0f, 1e-3f);
        ASSERT_TRUE(StepUntil([&] { return !bullet->activeSelf(); }, 200));
        EXPECT_EQ(ActiveOf(flash), flashesBefore + 1) << "the explosion shows either way";
        if (c.shield) {
            ASSERT_EQ(ship->hits.size(), 1u) << "found on the collider's ancestor";
            EXPECT_FLOAT_EQ(ship->hits[0], 20.0f);
            EXPECT_EQ(volume->solidVoxelCount(), solidBefore);
            world.Destroy(ship->gameObject());
        } else {
            // No frames are stepped between the hit and this count, unlike with the asteroids,
            // whose craters are spread over several frames.
            EXPECT_LT(volume->solidVoxelCount(), solidBefore) << "carved at once";
        }
        Step(90);
    }
}

TEST_F(StrikeWorld, DebrisFliesToTheHoleAndVanishesThere) {
    GameObject* chunk = SimplePool::Spawn(Load("Weapons/Debris1"), {10, 0, 0}, identity);
    // Stands for a scale left over from earlier use; MoveTotarget has to bring it back to 1.
    chunk->transform().SetLocalScale(Vector3(0.3f));
    auto* debris = chunk->GetComponent<Orbivex::DebrisController>();
    ASSERT_FLOAT_EQ(debris->speedMove, 5.0f);
    debris->MoveTotarget({0, 0, 0});
    EXPECT_EQ(chunk->transform().localScale(), Vector3(1));
    Step(60);  // one second at five units a second
    EXPECT_NEAR(chunk->transform().position().x, 5.0f, 0.1f);
    EXPECT_TRUE(chunk->activeSelf());
    // The whole trip of 10 units takes 120 frames. 60 have passed, so 80 more leave a margin of
    // 20.
    ASSERT_TRUE(StepUntil([&] { return !chunk->activeSelf(); }, 80));
    EXPECT_NEAR(glm::length(chunk->transform().position()), 0.0f, 1e-3f);
}

TEST_F(StrikeWorld, DebrisGivenBackMidFlightDoesNotDragItsNextUse) {
    const engine::Template* t = Load("Weapons/Debris2");
    GameObject* chunk = SimplePool::Spawn(t, {10, 0, 0}, identity);
    chunk->GetComponent<Orbivex::DebrisController>()->MoveTotarget({0, 0, 0});
    // Half a second covers 2.5 of the 10 units, so the switch catches the chunk in mid-flight with
    // 90 frames still to go.
    Step(30);
    root->gameEvents->onSwitchPlanet.Invoke();
    ASSERT_FALSE(chunk->activeSelf());
    Step(120);  // the old flight would have ended by now
    // Takes the same object from the pool without giving it a new target. A leftover flight would
    // pull it to the origin or give it back, so it must stay active and exactly where it was put.
    GameObject* again = SimplePool::Spawn(t, {0, 20, 0}, identity);
    ASSERT_EQ(again, chunk);
    Step(60);
    EXPECT_TRUE(again->activeSelf()) << "given back by its previous flight";
    EXPECT_EQ(again->transform().position(), Vector3(0, 20, 0));
}

}  // namespace
