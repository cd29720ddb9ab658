// The planet attack ships flown from their real templates over the strike test world: the
// gunship's runs and guns, laser ship 1's descent and orbit, the beam ships' damage frames,
// shockwaves and heating, shots scheduled for ships given back while charging, and the
// shield ship taking strikes for the planet.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/anim/AnimRegistration.h"
#include "engine/fx/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/tween/TweenManager.h"
#include "game/planet_craft/LaserShip1Controller.h"
#include "game/planet_craft/LaserShipDestroyPlanetController.h"
#include "game/planet_craft/ShipLaser2.h"
#include "game/planet_craft/ShipShieldController.h"
#include "game/planet_craft/Warship1Controller.h"
#include "game/planet_strikes/BaseEffectController.h"
#include "game/planet_strikes/LaserController.h"
#include "game/planet_strikes/MissileFollow.h"
#include "game/shell/TransformUltil.h"
#include "support/StrikeWorld.h"

namespace {

using namespace strike_test;
using Orbivex::LaserShip1Controller;
using Orbivex::LaserShipDestroyPlanetController;
using Orbivex::ShipLaser2;
using Orbivex::ShipShieldController;
using Orbivex::Warship1Controller;

// Counts the times pooled objects of one name are taken out: one that is out now and was
// not at the last look was spawned since (pooled objects are reused, so pool sizes do not tell).
struct Spawns {
    // The first look records what is already out, and the count then goes back to 0, so objects
    // spawned before the counter was made are left out. A caller that wants those too must add
    // them itself.
    Spawns(engine::World& w, std::string n) : world(w), name(std::move(n)) { Update(), count = 0; }
    // Has to run after every step of interest. It compares two looks, so an object that goes back
    // to the pool and comes out again between them stays in both sets and is not counted.
    void Update() {
        std::set<GameObject*> now;
        for (GameObject* r : world.rootObjects()) Collect(&r->transform(), now);
        for (GameObject* o : now)
            if (!live.count(o)) ++count;
        live = std::move(now);
    }
    // Stops at an inactive object and so skips everything under it, which keeps objects waiting in
    // the pool out of the set. Active objects are searched through their children as well, because
    // a spawned object may hang under another one.
    void Collect(engine::Transform* t, std::set<GameObject*>& out) const {
        if (!t->gameObject()->activeInHierarchy()) return;
        // The name must be followed by " (" right at the start, so "BulletWarship (3)" matches
        // while a longer name such as "BulletWarshipX (3)" does not.
        if (t->gameObject()->name.rfind(name + " (", 0) == 0) out.insert(t->gameObject());  // "name (n)"
        for (engine::Transform* c : t->children()) Collect(c, out);
    }
    engine::World& world;
    std::string name;
    // Raw pointers, compared between looks to find newcomers. They describe the last look and can
    // be out of date once the world has stepped again.
    std::set<GameObject*> live;
    int count = 0;
};

// Adds ship helpers to the strike world. The tests spawn a ship from its template, give it a
// target, step the world and watch public state such as active flags, shield health and the solid
// voxel count. Cases within one test share the world and its pools, so a case gives its ships back
// before the next one begins.
class CraftShips : public StrikeWorld {
protected:
    // The animation components are registered ahead of the base set-up, so they are already known
    // to anything it creates.
    void SetUp() override {
        engine::RegisterAnimComponents();  // the destroyer opens and closes
        StrikeWorld::SetUp();
    }
    // Tells how many instances the pool has ever made, not how many are out now. It relies on
    // numbering from 1, so a nextId of 2 means one instance. No pool yet gives 0, and taking out a
    // reused instance does not raise the number.
    int Created(const char* path) {
        auto pool = SimplePool::FindPool(Load(path));
        return pool ? pool->nextId - 1 : 0;
    }
    // A shield ship sent to 10 units above `target`, stepped until its field is up.
    ShipShieldController* DeployShield(Vector3 target) {
        GameObject* obj = SimplePool::Spawn(Load("Weapons/ShipShield2"), Vector3(0.5f, 0.3f, 24), identity);
        auto* ship = obj->GetComponent<ShipShieldController>();
        ship->FlyToTarget(target);
        // EXPECT and not ASSERT, since a gtest ASSERT can't be used in a function that returns a
        // value. After a failed wait the caller still receives the ship, with its field down.
        EXPECT_TRUE(StepUntil([&] { return ship->trShield->gameObject()->activeInHierarchy(); }, 600))
            << "the field never came up";
        return ship;
    }
    bool BeamOn(engine::GameObject* ship) {
        // The search includes inactive children, so the beam is found while it is switched off.
        // Whether it is on then depends on its whole parent chain, which makes a pooled ship count
        // as off.
        auto* laser = ship->GetComponentInChildren<Orbivex::LaserController>(true);
        return laser && laser->gameObject()->activeInHierarchy();
    }
};

TEST_F(CraftShips, GunshipFliesThreeOrFourRunsThenLeavesAndTakesItsMarkerAlong) {
    const engine::Template* tmpl = Load("Weapons/Warship1");
    // Gathers the run counts of the six flights, so that the end of the test can ask for both 3
    // and 4 to have come up.
    std::set<int> runCounts;
    int fired = 0;
    for (int flight = 0; flight < 6; ++flight) {
        SCOPED_TRACE(flight);
        GameObject* obj = SimplePool::Spawn(tmpl, Vector3(0.3f * flight, 0.2f, 24), identity);
        auto* ship = obj->GetComponent<Warship1Controller>();
        const Vector3 tapped(0, 0, 5);
        ship->StartMove(tapped);
        GameObject* marker = ship->trTargetTemp.Get();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->name, "targetMove");
        if (flight == 0) {
            EXPECT_NEAR(glm::distance(marker->transform().position(), obj->transform().position()), 2.0f, 1e-3f)
                << "2 units ahead of the ship";
        }
        // The aim is the tap's direction at 10 units from the centre: a tap at (0, 0, 5) becomes
        // (0, 0, 10). Later runs are held to the same length below.
        EXPECT_NEAR(glm::length(ship->aimPoint - Vector3(0, 0, 10)), 0, 1e-4f) << "the first run aims at the tap";
        // A Ref reads null once its object is destroyed, so it can be asked about the marker after
        // the flight, when a raw pointer would dangle.
        const engine::Ref<GameObject> markerRef = marker;
        // Begins at 1 because StartMove has already set the first aim. Each later change of
        // aimPoint seen between steps counts as one more run.
        int runs = 1;
        Vector3 aim = ship->aimPoint;
        Spawns bullets(world, "BulletWarship");
        ASSERT_TRUE(StepUntil(
            [&] {
                if (ship->aimPoint != aim) {
                    ++runs;
                    aim = ship->aimPoint;
                    EXPECT_NEAR(glm::length(aim), 10.0f, 1e-3f);
                    // A new aim has to lie at least 8 units from where the ship is at that moment,
                    // which leaves it room for a real run.
                    EXPECT_GE(glm::distance(obj->transform().position(), aim), 8.0f) << "run " << runs;
                }
                bullets.Update();
                return !obj->activeSelf();
            },
            60 * 120))
            << "never left";
        EXPECT_TRUE(runs == 3 || runs == 4) << runs;
        runCounts.insert(runs);
        EXPECT_EQ(markerRef.Get(), nullptr) << "the chase target goes with the ship";
        // Summed over the flights, so a single flight without a shot does not fail the test.
        fired += bullets.count;
    }
    EXPECT_GT(fired, 0) << "the guns fired on the runs";
    EXPECT_EQ(runCounts.size(), 2u) << "both 3 and 4 runs come up";
    // A reused ship gets a new chase target 2 units ahead of its new spawn point.
    GameObject* again = SimplePool::Spawn(tmpl, Vector3(-3, 1, 26), identity);
    auto* ship = again->GetComponent<Warship1Controller>();
    ship->StartMove(Vector3(5, 0, 0));
    ASSERT_NE(ship->trTargetTemp.Get(), nullptr);
    // No step has been taken since StartMove, so the ship is still at its spawn point and the
    // distance can be measured from there.
    EXPECT_NEAR(glm::distance(ship->trTargetTemp.Get()->transform().position(), Vector3(-3, 1, 26)), 2.0f, 1e-3f);
}

TEST_F(CraftShips, GunshipFiresOnlyWhileItsNosePointsAtThePlanet) {
    const engine::Template* tmpl = Load("Weapons/Warship1");
    struct Case {
        const char* what;
        Vector3 pos;
        Vector3 forward;
        bool fires;
    };
    // The first three cases each break one condition. (7, 0, 9) is about 11.4 units out, within
    // the 12, but its line of flight along -z passes 7 units beside the centre. The last case
    // meets them all at 11 units.
    const Case cases[] = {
        {"facing away", {0, 0, 9}, {0, 0, 1}, false},
        {"planet beyond 12 units", {0, 0, 18}, {0, 0, -1}, false},
        {"beside the planet", {7, 0, 9}, {0, 0, -1}, false},
        {"nose on the planet", {0, 0, 11}, {0, 0, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* obj = SimplePool::Spawn(tmpl, c.pos, engine::math::LookRotation(c.forward));
        auto* ship = obj->GetComponent<Warship1Controller>();
        obj->GetComponent<engine::Rigidbody>()->isKinematic = true;  // held still for the guns alone
        // Brings physics up to the pose just given to the ship before the attack routine starts,
        // so that the routine is not judged on an older position.
        engine::Physics::SyncTransforms();
        // The attack routine is started directly, without StartMove, so there is no chase target
        // and no run: position and heading stay those of the case.
        ship->StartRoutine(ship->ieAttack());
        const int frames = static_cast<int>(1.0f / kDt);
        Spawns bullets(world, "BulletWarship");
        for (int i = 0; i < frames; ++i) {
            Step();
            bullets.Update();
        }
        const int fired = bullets.count;
        if (c.fires) {
            const int muzzles = static_cast<int>(ship->trFirePoints.size());
            ASSERT_GT(muzzles, 0);
            // The first volley comes at the start, hence the rounding up. With a fireRate of 0.1 s
            // at 60 steps a second the gap is 6 + 1 = 7 frames, and 60 / 7 = 8.6 gives 9 volleys.
            // One volley either way is accepted.
            EXPECT_EQ(fired % muzzles, 0) << "whole volleys";
            // A volley, then fireRate seconds and one frame until the next.
            const int volleys = static_cast<int>(std::ceil(frames / (ship->fireRate / kDt + 1)));
            EXPECT_NEAR(fired / muzzles, volleys, 1) << fired;
        } else {
            EXPECT_EQ(fired, 0);
        }
        SimplePool::Despawn(obj);
        // The pool hands the same object out again, so the body is set back by hand, or a later
        // flight could start with a ship that physics does not move.
        obj->GetComponent<engine::Rigidbody>()->isKinematic = false;
    }
}

TEST_F(CraftShips, PlanetSwitchPoolsTheGunshipAndRemovesItsChaseTarget) {
    GameObject* obj = SimplePool::Spawn(Load("Weapons/Warship1"), Vector3(0, 0, 24), identity);
    auto* ship = obj->GetComponent<Warship1Controller>();
    ship->StartMove(Vector3(0, 0, 5));
    Step(90);
    // Kept as a Ref so that the marker can be checked after the switch has destroyed it.
    const engine::Ref<GameObject> marker = ship->trTargetTemp;
    ASSERT_NE(marker.Get(), nullptr);
    root->gameEvents->onSwitchPlanet.Invoke();
    // Checked with no step after the event, so the ship must be pooled and its marker gone by the
    // time Invoke returns.
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(marker.Get(), nullptr);
    Spawns bullets(world, "BulletWarship");
    for (int i = 0; i < 120; ++i) {
        Step();
        bullets.Update();
    }
    EXPECT_EQ(bullets.count, 0) << "no bullet after the switch";
    // The counter above sees newly spawned bullets. This also covers those already in flight when
    // the planet was switched.
    EXPECT_EQ(ActiveOf(Load("Weapons/BulletWarship")), 0);
}

TEST_F(CraftShips, LaserShipOneSinksAlongItsRadialThenOrbitsATenthOfADegreeEachFrame) {
    struct Case {
        float dt;
    };
    // Two frame lengths tell apart what runs on time and what runs on frames. The descent takes
    // the same seconds in both, while the orbit turns the same angle per frame: 0.07 degrees is
    // 4.2 degrees a second at 60 frames and 2.1 at 30.
    for (const Case c : {Case{1 / 60.0f}, Case{1 / 30.0f}}) {
        SCOPED_TRACE(c.dt);
        // A slanted direction, so a descent that moved along one axis or drifted sideways would
        // leave the radial. The ship starts on the same line, 35 units out.
        const Vector3 hit = glm::normalize(Vector3(1, 2, 3)) * 5.0f;
        const Vector3 at = glm::normalize(hit) * 35.0f;
        GameObject* obj = SimplePool::Spawn(Load("Weapons/Lasership1"), at, engine::math::LookRotation(-glm::normalize(at)));
        // The descent: at 3 units a second from 35 to 12.8-14 takes 7 to 8 seconds; the orbit
        // starts (with its first step) the frame it ends.
        auto& tweens = world.Service<engine::TweenManager>();
        int frames = 0;
        // The descent is over when no tween runs on the ship's transform. The 9 second cap, 540
        // steps at 1/60, keeps a descent that never ends from hanging the test.
        for (; frames < static_cast<int>(9.0f / c.dt) && tweens.IsTweening(&obj->transform()); ++frames) {
            world.Step(c.dt);
            EXPECT_NEAR(glm::dot(glm::normalize(obj->transform().position()), glm::normalize(hit)), 1.0f, 1e-5f)
                << "on the tapped radial";
        }
        // The shortest way, 35 down to 14, is 21 units or 7 seconds at 3 a second. The check also
        // fails if no tween was running at all, since frames would then be 0.
        EXPECT_GT(frames * c.dt, 6.9f);
        const float r = glm::length(obj->transform().position());
        EXPECT_GE(r, 12.8f - 1e-3f);
        EXPECT_LE(r, 14.0f + 1e-3f);
        // Orbiting: a fixed 0.07 degrees a frame, facing the centre all the way.
        Step(1);
        for (int i = 0; i < 30; ++i) {
            const engine::Quaternion before = obj->transform().rotation();
            world.Step(c.dt);
            const Vector3 after = obj->transform().position();
            // The rotation that leads from the old pose to the new one, whatever its axis.
            const engine::Quaternion turn = obj->transform().rotation() * glm::inverse(before);
            // Half the angle is taken from the vector part by asin. At 0.035 degrees w differs
            // from 1 by about 2e-7, only a few float steps, so acos(w) would be too coarse for the
            // 0.003 tolerance. The min keeps rounding from pushing the argument above 1.
            const float deg = glm::degrees(2 * std::asin(std::min(1.0f, glm::length(Vector3(turn.x, turn.y, turn.z)))));
            EXPECT_NEAR(deg, 0.07f, 0.003f);
            EXPECT_NEAR(glm::length(after), r, 1e-3f);
            EXPECT_NEAR(glm::dot(obj->transform().forward(), -glm::normalize(after)), 1.0f, 1e-4f);
        }
        SimplePool::Despawn(obj);
    }
}

TEST_F(CraftShips, LaserShipOneBurnsAFurrowAfterItsDescent) {
    // Starting at 14.2 leaves 0.2 to 1.4 units to sink, under half a second at 3 units a second,
    // so the 5 second wait covers the descent and the delay before the beam.
    const Vector3 at = Vector3(0, 0, 14.2f);
    GameObject* obj = SimplePool::Spawn(Load("Weapons/Lasership1"), at, engine::math::LookRotation({0, 0, -1}));
    const int64_t before = volume->solidVoxelCount();
    ASSERT_TRUE(StepUntil([&] { return BeamOn(obj); }, 60 * 5)) << "the beam came on 2 to 3 seconds into the orbit";
    Step(120);
    EXPECT_TRUE(BeamOn(obj));
    EXPECT_LT(volume->solidVoxelCount(), before) << "the beam carves";
    root->gameEvents->onSwitchPlanet.Invoke();
    EXPECT_FALSE(obj->activeSelf());
    // The beam must go off together with the ship, inside the event call and without a further
    // step.
    EXPECT_FALSE(BeamOn(obj));
}

// Laser ship 2 and the destroyer on a shield ship: the frames their damage falls on, its
// size, one shockwave that leaves the shell alone, and no heating through the shield.
TEST_F(CraftShips, BeamShipsDamageAShieldOnTheirFramesWithOneShockwaveAndNoHeating) {
    struct Case {
        const char* path;
        int every;       // frames between damage ticks
        float damage;    // per tick
        float seconds;   // beam length
    };
    // The totals stay below the shield's 1000, so it lives through either beam: 12 ticks of 5 make
    // 60, and 20 ticks of 25 make 500.
    const Case cases[] = {
        {"Weapons/Lasership2", 10, 5, 2},
        {"Weapons/LasershipDestroy", 9, 25, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ShipShieldController* shield = DeployShield(Vector3(0, 0, 5));
        const int64_t voxels = volume->solidVoxelCount();
        GameObject* obj = SimplePool::Spawn(Load(c.path), Vector3(0.4f, 0.2f, 30), identity);
        // A template carries one of the two controllers. The lookup of the other gives null and is
        // passed over.
        if (auto* s = obj->GetComponent<ShipLaser2>()) s->FlyToTarget(Vector3(0, 0, 5));
        if (auto* s = obj->GetComponent<LaserShipDestroyPlanetController>()) s->FlyToTarget(Vector3(0, 0, 5));
        ASSERT_TRUE(StepUntil([&] { return BeamOn(obj); }, 60 * 10)) << "never fired";
        std::vector<int> tickFrames;
        float health = shield->Health();
        EXPECT_FLOAT_EQ(health, 1000);
        // Frame 1 is the one on which StepUntil saw the beam come on. The loop reads the state of
        // the current frame first and steps afterwards, so the recorded numbers count from the
        // beam's first frame.
        int frame = 1, lastOn = 1;
        Spawns waves(world, "EffectLaserDestroyShockWave");
        // The constructor has just set the count to 0, which would lose a wave that came out
        // together with the beam, so those already live are put back in.
        waves.count = static_cast<int>(waves.live.size());  // struck on the beam's first frame
        bool clearing = false;
        // 240 frames, longer than the longest beam of 180, so a tick or a shockwave arriving after
        // the beam's end would still be noticed.
        for (; frame < 60 * 4; ++frame) {
            // Gathered over all frames, because a wave may be back in the pool before the loop
            // ends.
            for (GameObject* w : waves.live) clearing |= w->GetComponent<Orbivex::BaseEffectController>()->isClearSurface;
            if (shield->Health() != health) {
                EXPECT_NEAR(health - shield->Health(), c.damage, 1e-4f);
                health = shield->Health();
                tickFrames.push_back(frame);
            }
            if (BeamOn(obj)) lastOn = frame;
            Step();
            waves.Update();
        }
        const int frames = static_cast<int>(c.seconds * 60 + 0.5f);
        EXPECT_NEAR(lastOn, frames, 1) << "the beam's length";
        ASSERT_FALSE(tickFrames.empty());
        // Ticks fall on frame 2 and then at a fixed distance: 2, 12, 22 up to 112 for laser ship
        // 2, and 2, 11, 20 up to 173 for the destroyer.
        for (size_t i = 0; i < tickFrames.size(); ++i) EXPECT_EQ(tickFrames[i], 2 + c.every * static_cast<int>(i));
        // Integer division counts the whole gaps after frame 2, and the first tick is added. For
        // 120 frames (120 - 2) / 10 + 1 = 12, for 180 frames (180 - 2) / 9 + 1 = 20.
        EXPECT_EQ(static_cast<int>(tickFrames.size()), (frames - 2) / c.every + 1);
        EXPECT_EQ(waves.count, 1) << "one shockwave per shot";
        EXPECT_FALSE(clearing) << "a shockwave on the shield only shows";
        EXPECT_FALSE(planet->isHeating) << "no heating through a shield";
        EXPECT_EQ(volume->solidVoxelCount(), voxels) << "the body is untouched";
        // Gives the shield and the ship back, so the next case deploys a shield with full health.
        root->gameEvents->onSwitchPlanet.Invoke();
        Step();
    }
}

TEST_F(CraftShips, DestroyerStartsTheHeatingOnceAndThePlanetBlowsUpAtItsEnd) {
    GameObject* obj = SimplePool::Spawn(Load("Weapons/LasershipDestroy"), Vector3(0.4f, 0.2f, 30), identity);
    auto* ship = obj->GetComponent<LaserShipDestroyPlanetController>();
    ship->FlyToTarget(Vector3(0, 0, 5));
    const int64_t voxels = volume->solidVoxelCount();
    ASSERT_TRUE(StepUntil([&] { return planet->isHeating; }, 60 * 10)) << "the beam never heated the planet";
    EXPECT_TRUE(ship->isHeatingPlanet);
    EXPECT_TRUE(BeamOn(obj));
    // The fade counts down from the moment heating starts. The beam ticks several times in the
    // next 60 steps, and if a tick restarted the fade the value would jump back towards its
    // beginning.
    const int alphaTween = planet->alphaSurfaceValue;
    Step(60);
    EXPECT_LT(planet->alphaSurfaceValue, alphaTween) << "one heating running on, not restarted by later ticks";
    EXPECT_LT(volume->solidVoxelCount(), voxels) << "the beam carves";
    EXPECT_EQ(Created("Effects/EffectLaserDestroyShockWave"), 1) << "one shockwave";
    // Waits on instances ever made, so the explosion is noticed even if it has already returned to
    // its pool. The limit is the whole heating time and 2 seconds more.
    ASSERT_TRUE(StepUntil([&] { return Created("Effects/EffectExplosionPlanet") > 0; },
                          static_cast<int>(60 * (planet->timeHeat + 2))))
        << "the planet never blew up";
    EXPECT_FALSE(obj->activeSelf()) << "the blast's planet switch pooled the ship";
}

// A shot scheduled on the game root for a ship given back while charging: it never fires from
// the pool, and a ship reused meanwhile flies its own flight undisturbed.
TEST_F(CraftShips, ShotOfAShipGivenBackWhileChargingNeverFires) {
    struct Case {
        const char* path;
        bool reuse;
    };
    const Case cases[] = {{"Weapons/Lasership2", false},
                          {"Weapons/Lasership2", true},
                          {"Weapons/LasershipDestroy", false},
                          {"Weapons/LasershipDestroy", true}};
    auto fly = [](GameObject* obj, Vector3 target) {
        if (auto* s = obj->GetComponent<ShipLaser2>()) s->FlyToTarget(target);
        if (auto* s = obj->GetComponent<LaserShipDestroyPlanetController>()) s->FlyToTarget(target);
    };
    // The charge effect being active marks the time between arrival and shot, which is when the
    // ship has to be given back for this test.
    auto charging = [](GameObject* obj) {
        engine::Transform* t = TransformUltil::FindTransformRecursive(&obj->transform(), "EffectConvergent");
        return t && t->gameObject()->activeInHierarchy();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.reuse ? " reused" : " pooled"));
        const engine::Template* tmpl = Load(c.path);
        GameObject* obj = SimplePool::Spawn(tmpl, Vector3(0.4f, 0.2f, 30), identity);
        fly(obj, Vector3(0, 0, 5));
        ASSERT_TRUE(StepUntil([&] { return charging(obj); }, 60 * 10));
        const int64_t voxels = volume->solidVoxelCount();
        Spawns waves(world, "EffectLaserDestroyShockWave");
        SimplePool::Despawn(obj);
        // Twice as far out as the first start and on another side, so the reused ship is still
        // approaching when the old shot would fall due.
        Vector3 far(0, 60, 0);
        if (c.reuse) {
            GameObject* again = SimplePool::Spawn(tmpl, far, identity);
            // The case means something only if the object the old shot was scheduled for is flying
            // again. With a different ship nothing could be disturbed.
            ASSERT_EQ(again, obj) << "the pool hands the same ship out again";
            fly(again, Vector3(5, 0, 0));
        }
        // Past the old shot's time: nothing fires, and the reused ship is still on its way in.
        for (int i = 0; i < 60 * 3; ++i) {
            Step();
            waves.Update();
            EXPECT_FALSE(BeamOn(obj)) << "frame " << i;
            if (c.reuse) {
                // A charge in the first 30 frames could only be left over from the flight before.
                // Later in the loop the ship may be charging for its own shot, so that is let
                // through.
                EXPECT_FALSE(charging(obj) && i < 30) << "its own charge only after its own approach";
            }
        }
        EXPECT_EQ(volume->solidVoxelCount(), voxels);
        EXPECT_EQ(waves.count, 0);
        EXPECT_FALSE(planet->isHeating);
        if (c.reuse) {
            EXPECT_TRUE(obj->activeSelf());
            // Shows that dropping the old shot did not also silence the ship for its next flight.
            ASSERT_TRUE(StepUntil([&] { return BeamOn(obj); }, 60 * 12)) << "the new flight fires its own shot";
            root->gameEvents->onSwitchPlanet.Invoke();
        } else {
            EXPECT_FALSE(obj->activeSelf());
        }
        Step();
    }
}

TEST_F(CraftShips, TenAsteroidsOnAShieldTakeItsHealthAndLeaveTheBodyUncarved) {
    ShipShieldController* shield = DeployShield(Vector3(0, 0, 5));
    GameObject* ship = shield->gameObject();
    EXPECT_FLOAT_EQ(shield->Health(), 1000);
    const int64_t voxels = volume->solidVoxelCount();
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        // The rock comes down from 30 units towards the point the shield was sent to guard, so the
        // field lies across its path.
        GameObject* rock = Launch("Weapons/Asteroid1", Vector3(0.2f, -0.1f, 30), Vector3(0, 0, 5));
        ASSERT_TRUE(StepUntil([&] { return !rock->activeSelf(); }, 60 * 5)) << "the rock never struck";
        // Each rock takes 100, so after the third 700 are left. After the tenth the ship is back
        // in the pool and is checked below instead.
        if (i < 10) {
            EXPECT_FLOAT_EQ(shield->Health(), 1000 - 100.0f * i);
            EXPECT_TRUE(ship->activeSelf());
        }
    }
    EXPECT_FALSE(ship->activeSelf()) << "the tenth hit gives the ship back at once";
    EXPECT_EQ(volume->solidVoxelCount(), voxels) << "the body uncarved";
}

TEST_F(CraftShips, ShieldHealthColoursTheFieldAndAtZeroTheShipGoes) {
    struct Case {
        const char* what;
        std::vector<float> hits;
        float health;  // expected; 0 or below: gone
    };
    const Case cases[] = {
        {"fifty laser ship 2 ticks", std::vector<float>(50, 5.0f), 750},
        {"half", {500}, 500},
        {"exactly all", {400, 600}, 0},
        {"overshoot", {900, 200}, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* obj = SimplePool::Spawn(Load("Weapons/ShipShield2"), Vector3(0, 0, 24), identity);
        auto* ship = obj->GetComponent<ShipShieldController>();
        ASSERT_NE(ship->mat_shield, nullptr);
        EXPECT_FLOAT_EQ(ship->Health(), 1000) << "a new or reused ship starts whole";
        // Earlier cases leave the field tinted, so this also proves that a reused ship gets its
        // starting colour back along with its health.
        EXPECT_EQ(ship->mat_shield->GetColor("_TintColor"), ship->colorStart);
        for (float h : c.hits) ship->TakeDamage(h);
        // The last hit has already returned the ship to the pool, so there is no colour to compare
        // and no Despawn to make.
        if (c.health <= 0) {
            EXPECT_FALSE(obj->activeSelf());
            continue;
        }
        EXPECT_FLOAT_EQ(ship->Health(), c.health);
        // The share of health left mixes the two colours: 1 gives colorStart and 0 gives
        // colorBreak. At 750 the field stands three quarters of the way towards colorStart, in
        // alpha as well.
        const float k = c.health / 1000;
        const engine::Color got = ship->mat_shield->GetColor("_TintColor");
        const engine::Color a = ship->colorBreak, b = ship->colorStart;
        EXPECT_NEAR(got.r, a.r + (b.r - a.r) * k, 1e-5f);
        EXPECT_NEAR(got.g, a.g + (b.g - a.g) * k, 1e-5f);
        EXPECT_NEAR(got.b, a.b + (b.b - a.b) * k, 1e-5f);
        EXPECT_NEAR(got.a, a.a + (b.a - a.a) * k, 1e-5f);
        SimplePool::Despawn(obj);
    }
}

TEST_F(CraftShips, ShieldOutlineClosesOnTheFirstSubShipAndAShipGivenBackOnItsWayNeverRaisesIt) {
    ShipShieldController* ship = DeployShield(Vector3(5, 0, 0));
    ASSERT_NE(ship->lineLaser, nullptr);
    // Three sub ships need four points, the last repeating the first to close the triangle. The
    // points equal the sub ships' local positions, so the outline is kept in local coordinates.
    ASSERT_EQ(ship->lineLaser->positionCount(), 4);
    EXPECT_EQ(ship->lineLaser->GetPosition(0), ship->lineLaser->GetPosition(3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ship->lineLaser->GetPosition(i), ship->subShips[i]->localPosition());
    root->gameEvents->onSwitchPlanet.Invoke();
    // Given back on its way in: neither from the pool nor on its next flight before arriving.
    GameObject* obj = SimplePool::Spawn(Load("Weapons/ShipShield2"), Vector3(0, 0, 24), identity);
    auto* again = obj->GetComponent<ShipShieldController>();
    EXPECT_FALSE(again->trShield->gameObject()->activeSelf());
    again->FlyToTarget(Vector3(0, 0, 5));
    Step(30);
    SimplePool::Despawn(obj);
    Step(240);
    // Reads activeSelf because the ship itself is inactive in the pool: activeInHierarchy would be
    // false here even if a leftover arrival had raised the field.
    EXPECT_FALSE(again->trShield->gameObject()->activeSelf());
    // Starts 60 units out so that the 60 steps below end well before arrival. The component
    // pointer from before is used again, which relies on the pool handing out the same ship.
    obj = SimplePool::Spawn(Load("Weapons/ShipShield2"), Vector3(0, 0, 60), identity);
    again->FlyToTarget(Vector3(0, 0, 5));
    Step(60);
    EXPECT_FALSE(again->trShield->gameObject()->activeSelf()) << "still on its way in";
}

}  // namespace
