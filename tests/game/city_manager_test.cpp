// The city controller in the real "CityDestroy" scene: every catalogue city's map loads
// with its car range, cars, towers and a fraction count inside the physics budget; the
// earthquake shake pulses every tenth update and stops dead on a reset; a map that lacks
// its car range, its cars or a car's component says so once and keeps the rest working; the
// rubble of forty buildings broken at once comes to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/city/TowerController.h"
#include "game/city/UrbivexMgr.h"
#include "game/shell/GameDataMgr.h"
#include "support/CityWorld.h"

using engine::Vector3;

namespace {

// Drives the city controller inside the loaded scene, with the controller, the shell root and the
// frame stepping supplied by the fixture. A map arrives in one of two ways: InitMap takes a
// catalogue index, while SetUpMap takes a template parsed from inline JSON. The tests then look
// for cars, towers and buildings under the controller's current map object. Earthquake pulses and
// the city reset travel as events, and the expected pulse counts add up over a whole test, so
// adding or moving a step there shifts the later numbers.
class CityManager : public CitySceneTest {};

TEST_F(CityManager, EveryCityOfTheCatalogueHasABelievableMap) {
    const char* names[] = {"Harborline", "Cinder Flats", "Quartz Bay", "Old Meridian"};
    // The index picks both the city to load and its expected name, so the order of names must
    // follow the catalogue's.
    for (int city = 0; city < 4; ++city) {
        SCOPED_TRACE(names[city]);
        mgr->InitMap(city);
        Step();
        engine::GameObject* map = mgr->map_obj.Get();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->name, names[city]);
        EXPECT_EQ(mgr->currentMap, city);
        // The expected range is read from the loaded map's own collider, so resizing that box in a
        // map needs no new numbers here.
        const engine::Bounds b = map->transform().Find("BoundCarMove")->gameObject()->GetComponent<engine::BoxCollider>()->bounds();
        EXPECT_EQ(mgr->minRangeCarMove, b.min());
        EXPECT_EQ(mgr->maxRangeCarMove, b.max());
        int fractions = 0, buildings = 0;
        for (GroupFractionController* g : map->GetComponentsInChildren<GroupFractionController>()) {
            // Only a building's direct children count as its fractions.
            fractions += g->transform()->childCount();
            ++buildings;
        }
        EXPECT_GT(buildings, 40);
        EXPECT_GE(fractions, 1400);
        EXPECT_LE(fractions, 4000);
        int cars = 0;
        for (BaseCarController* car : map->GetComponentsInChildren<BaseCarController>()) {
            EXPECT_TRUE(world.routines().IsRunning(car->corouMove)) << car->gameObject()->name;
            ++cars;
        }
        EXPECT_GE(cars, 30);
        for (TowerController* t : map->GetComponentsInChildren<TowerController>()) {
            EXPECT_GE(t->ActiveMidCount(), t->minFloor);
            // The upper limit is exclusive, and the max keeps the range from being empty: floors 3
            // to 6 allow 3, 4 or 5, while 3 to 3 gives a limit of 4 and allows exactly 3.
            EXPECT_LT(t->ActiveMidCount(), std::max(t->maxFloor, t->minFloor + 1));
        }
    }
}

TEST_F(CityManager, EarthquakePulsesEveryTenthUpdateAndNoneAfterAReset) {
    int pulses = 0;
    // The address of pulses identifies this subscription, and the same address ends it at the
    // bottom of the test.
    SubscribeEarthQuake(&pulses, [&pulses](float richter) {
        EXPECT_EQ(richter, 25);
        ++pulses;
    });
    engine::Transform* holder = mgr->CameraHolder();
    ASSERT_NE(holder, nullptr);
    const Vector3 home = holder->position();

    root->generalVariables->weaponUrbivexSelected = WeaponUrbivex::Rocket;
    mgr->DirectUseWeapon();
    Step(30);
    EXPECT_EQ(pulses, 0) << "only when the earthquake is selected";

    root->generalVariables->weaponUrbivexSelected = WeaponUrbivex::EarthQuake;
    mgr->DirectUseWeapon();
    Step(9);
    EXPECT_EQ(pulses, 0);
    Step(1);
    EXPECT_EQ(pulses, 1) << "the 10th update";
    // That makes 35 updates since the launch, with pulses at the 10th, 20th and 30th.
    Step(25);
    EXPECT_EQ(pulses, 3);
    mgr->DirectUseWeapon();  // within 8 s of the last: nothing
    // Update 45 of the first shake, which pulsed at 40. A second shake running alongside would
    // reach its own 10th update here and make the count 5.
    Step(10);
    EXPECT_EQ(pulses, 4) << "one shake only";
    float shaken = 0;
    for (int i = 0; i < 600; ++i) {  // the InBack easing holds the shake back for its first 4 s
        Step();
        // The largest offset over all the frames is kept, since the holder may be close to home on
        // any single one.
        shaken = std::max(shaken, glm::length(holder->position() - home));
    }
    // 45 + 600 = 645 updates, hence 64 pulses.
    EXPECT_EQ(pulses, 64) << "once every ten frames for as long as it runs";
    EXPECT_GT(shaken, 0.05f) << "the camera shakes";

    RaiseCityReset();
    EXPECT_EQ(holder->position(), home) << "the reset puts the camera back";
    // Longer than the 75 frames that were left, so a shake that survived the reset would show up,
    // with its next pulse at update 650.
    Step(120);
    EXPECT_EQ(pulses, 64) << "no pulses after a reset mid-shake (the shake had 75 frames to go)";
    EXPECT_EQ(holder->position(), home);
    EXPECT_TRUE(mgr->IsWeaponReady(WeaponUrbivex::EarthQuake)) << "ready again at once";
    UnsubscribeEarthQuake(&pulses);
}

TEST_F(CityManager, AMapMissingItsPiecesSaysSoAndTheRestWorks) {
    struct Case {
        const char* what;
        const char* json;
        const char* logged;
        // Whether the cars get a finite range, which takes a "BoundCarMove" in the map.
        bool wraps;
        int driving;
    };
    // Each case leaves out one piece and keeps a kiosk to break. Where the range box is present
    // its collider is disabled, and the range must be read from it all the same.
    const Case cases[] = {
        {"no car range",
         R"({"name": "Bare", "children": [
              {"name": "ContainCar", "children": [{"template": "MapUVX/Cars/Sedan", "position": [0, 0.12, 0]}]},
              {"template": "MapUVX/Buildings/Kiosk", "position": [10, 0.01, 10]}]})",
         "no \"BoundCarMove\"", false, 1},
        {"no cars",
         R"({"name": "Bare", "children": [
              {"name": "BoundCarMove", "components": [{"type": "BoxCollider", "size": [50, 5, 50], "enabled": false}]},
              {"template": "MapUVX/Buildings/Kiosk", "position": [10, 0.01, 10]}]})",
         "no \"ContainCar\"", true, 0},
        {"a car without its component",
         R"({"name": "Bare", "children": [
              {"name": "BoundCarMove", "components": [{"type": "BoxCollider", "size": [50, 5, 50], "enabled": false}]},
              {"name": "ContainCar", "children": [{"name": "wreck"}, {"template": "MapUVX/Cars/Taxi", "position": [0, 0.12, 5]}]},
              {"template": "MapUVX/Buildings/Kiosk", "position": [10, 0.01, 10]}]})",
         "\"ContainCar/wreck\" has no car component", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto tmpl = engine::Template::ParseText(c.json, "test map", error);
        ASSERT_TRUE(tmpl) << error;
        // Made anew for each case and ahead of SetUpMap, so the counts below concern this map's
        // messages.
        engine::LogCapture log;
        if (engine::GameObject* old = mgr->map_obj.Get()) world.Destroy(old);
        mgr->SetUpMap(*tmpl, "MapUVX/Bare");
        EXPECT_EQ(log.Count(c.logged), 1u);
        EXPECT_EQ(log.Count("MapUVX/Bare"), 1u) << "one line, naming the map";
        // The map before the first case had a finite range, so a range left over from it would
        // fail here.
        EXPECT_EQ(std::isfinite(mgr->maxRangeCarMove.x), c.wraps);
        int driving = 0;
        // Each running routine adds 1. The "wreck" has no car component, so it isn't in this list
        // and only the taxi counts in the last case.
        for (BaseCarController* car : mgr->map_obj->GetComponentsInChildren<BaseCarController>()) driving += world.routines().IsRunning(car->corouMove);
        EXPECT_EQ(driving, c.driving) << "the other cars drive";
        GroupFractionController* kiosk = mgr->map_obj->GetComponentInChildren<GroupFractionController>();
        ASSERT_NE(kiosk, nullptr);
        kiosk->ForceBreak();
        EXPECT_TRUE(kiosk->isBreaked) << "the buildings still break";
        Step();
    }
}

// Forty of a real map's biggest buildings broken at once: the rubble of neighbours, the
// towers and the cars make one large touching pile, and every loose piece must still be
// asleep within 8 s.
TEST_F(CityManager, TheRubbleOfFortyBuildingsIsAsleepWithinEightSeconds) {
    for (int city : {0, 2}) {
        SCOPED_TRACE(city);
        mgr->InitMap(city);
        // 150 steps of 0.02 s are 3 s.
        for (int i = 0; i < 150; ++i) world.Step(0.02f);  // settled and armed
        std::vector<GroupFractionController*> all = mgr->map_obj->GetComponentsInChildren<GroupFractionController>();
        // The stable sort keeps buildings of equal size in the order they were found, so ties at
        // the cut to forty don't fall arbitrarily.
        std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) {
            return a->transform()->childCount() > b->transform()->childCount();
        });
        // The min stops resize from padding a shorter list with null pointers, which the loops
        // below would dereference.
        all.resize(std::min<size_t>(all.size(), 40));
        for (GroupFractionController* b : all) {
            b->ForceBreak();
            b->ExplosionDamage(900, 8, b->transform()->position() + Vector3(0.5f, 1.0f, 0.3f));
        }
        // Walks the buildings' children afresh on each call. Children without a body and kinematic
        // ones are passed over, as neither is loose rubble.
        auto awake = [&] {
            int n = 0;
            for (GroupFractionController* b : all)
                for (engine::Transform* f : b->transform()->children())
                    if (auto* rb = f->gameObject()->GetComponent<engine::Rigidbody>(); rb && !rb->isKinematic)
                        n += !rb->IsSleeping();
            return n;
        };
        // Starts at -1 because 0 would end the loop before its first step and pass the test unrun.
        int left = -1;
        // 8 * 50 steps of 0.02 s make the 8 s; the loop ends early at the first step that leaves
        // nothing awake.
        for (int i = 0; i < 8 * 50 && left != 0; ++i) {
            world.Step(0.02f);
            left = awake();
        }
        EXPECT_EQ(left, 0) << "pieces still awake after 8 s";
    }
}

TEST_F(CityManager, LeavingTheCityGivesTheNextSceneTheEnginesPhysics) {
    // Shows that the city runs on a settle time of its own; without that, the comparisons below
    // would prove little.
    EXPECT_GT(world.Service<engine::PhysicsWorld>().settings().settleTime, 0.0f);
    ASSERT_TRUE(world.LoadSceneNow("Home"));
    Step();
    // A default-constructed settings object supplies the expected values, so a changed engine
    // default needs no edit here.
    const engine::PhysicsSettings now = world.Service<engine::PhysicsWorld>().settings(), plain;
    EXPECT_EQ(now.settleTime, plain.settleTime);
    EXPECT_EQ(now.solverIterations, plain.solverIterations);
    EXPECT_EQ(now.sleepLinearVelocity, plain.sleepLinearVelocity);
    EXPECT_EQ(now.friction, plain.friction);
}

}  // namespace
