// Cars of the real car templates on a real road: driving, holding back behind an obstacle,
// wrapping at the car range, stopping for good, exploding once, and going back to their
// start on a reset.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityEvents.h"
#include "game/city/UrbivexMgr.h"
#include "game/shell/PrefabName.h"
#include "support/CityWorld.h"

using engine::Vector3;

namespace {

// Drives real car templates over one flat road and reads their speed, place and flags after
// stretches of simulated time. SetUp lays the road and publishes an inactive manager whose car
// range tells cars where to wrap; Car then spawns a sedan and, unless told otherwise, starts it. A
// car drives along its own right axis, so yaw 0 heads for positive x and yaw 90 for negative z.
// Fires and explosions are counted through the fixture and the object pool.
class CityTraffic : public CityWorldTest {
protected:
    void SetUp() override {
        CityWorldTest::SetUp();
        engine::GameObject* road = world.CreateGameObject("road");
        road->layer = engine::Layers::NameToLayer("road");
        road->transform().SetPosition({0, 0.02f, 0});
        // The road reaches 100 units either way in x and 20 in z, beyond the car range of 40 and
        // 15, so a car still has road under it when it wraps.
        road->AddComponent<engine::BoxCollider>()->SetSize({200, 0.1f, 40});
        engine::GameObject* mgrObj = world.CreateGameObject("UrbivexMgr");
        mgrObj->SetActive(false);  // only the car range is read
        mgr = mgrObj->AddComponent<UrbivexMgr>();
        // Assigned by hand, so that finding the range does not depend on start-up code of an
        // inactive object.
        UrbivexMgr::instance = mgr;
        mgr->minRangeCarMove = Vector3(-40, -10, -15);
        mgr->maxRangeCarMove = Vector3(40, 10, 15);
    }
    BaseCarController* Car(Vector3 pos, float yaw, bool drive = true) {
        const engine::Template* t = engine::Template::Load("MapUVX/Cars/Sedan");
        auto* car = world.Instantiate(*t, pos, engine::math::Euler({0, yaw, 0}))->GetComponent<BaseCarController>();
        if (drive) car->StartMove();
        return car;
    }
    UrbivexMgr* mgr = nullptr;
};

TEST_F(CityTraffic, DrivesAlongItsLaneAndHoldsBackBehindAnObstacle) {
    engine::GameObject* block = world.CreateGameObject("debris");
    block->layer = engine::Layers::NameToLayer("debris");
    // The box spans x 4 to 5 and z 4.5 to 7.5, so it bars the lane at z 6 and leaves the one at z
    // -6 open.
    block->transform().SetPosition({4.5f, 0.8f, 6});
    block->AddComponent<engine::BoxCollider>()->SetSize({1, 1.5f, 3});
    BaseCarController* free = Car({0, 0.12f, -6}, 0);
    BaseCarController* held = Car({0, 0.12f, 6}, 0);
    StepSeconds(1.0f);
    EXPECT_NEAR(free->m_rigibody->velocity().x, free->speed, 0.5f) << "cruising";
    EXPECT_FALSE(free->isBlocked);
    EXPECT_TRUE(held->isBlocked);
    EXPECT_LT(held->transform()->position().x, 1.0f) << "queued behind the obstacle, never pushed through";
    EXPECT_NEAR(free->transform()->position().z, -6, 0.05f) << "stays in its lane";
    world.Destroy(block);
    StepSeconds(1.0f);
    EXPECT_FALSE(held->isBlocked) << "drives on once the way is clear";
    EXPECT_GT(held->m_rigibody->velocity().x, held->speed * 0.8f);
}

TEST_F(CityTraffic, WrapsAtTheCarRangeIntoItsOwnLane) {
    struct Case {
        const char* what;
        Vector3 start;
        float yaw;
        Vector3 expect;  // where it reappears; NaN where the start value is kept
    };
    // Marks the height as not compared. Only x and z of the expected place are read, so the NaN
    // never reaches a comparison, which it would fail.
    const float keep = NAN;
    const Case cases[] = {
        {"east past max x", {38, 0.12f, -4}, 0, {-40, keep, -4}},
        {"west past min x", {-38, 0.12f, 4}, 180, {40, keep, 4}},
        {"north past max z", {10, 0.12f, 13}, -90, {10, keep, -15}},
        {"south past min z", {-10, 0.12f, -13}, 90, {-10, keep, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseCarController* car = Car(c.start, c.yaw);
        bool wrapped = false;
        for (int i = 0; i < 240 && !wrapped; ++i) {
            Step();
            const Vector3 p = car->transform()->position();
            // Twenty units tells a wrap from plain driving: a car starting at z 13 has gone about
            // 2 units when it reaches the limit, and is 28 from its start once it reappears at
            // -15.
            wrapped = std::abs(p.x - c.start.x) > 20 || std::abs(p.z - c.start.z) > 20;
        }
        ASSERT_TRUE(wrapped);
        const Vector3 p = car->transform()->position();
        EXPECT_NEAR(p.x, c.expect.x, 1.0f);
        EXPECT_NEAR(p.z, c.expect.z, 1.0f);
        // A quaternion and its negative describe the same rotation, hence the absolute value; 1
        // means equal.
        EXPECT_GT(std::abs(glm::dot(car->transform()->rotation(), car->defWorldRot)), 0.999f) << "starting rotation";
        StepSeconds(0.4f);
        // Projecting the velocity on the car's own right axis lets one check serve all four
        // headings.
        EXPECT_GT(glm::dot(car->m_rigibody->velocity(), car->transform()->right()), car->speed * 0.7f) << "driving again";
        world.Destroy(car->gameObject());
        Step();
    }
}

TEST_F(CityTraffic, StopsForGoodExplodesOnceAndResetsToItsStart) {
    BaseCarController* car = Car({-20, 0.12f, 0}, 0);
    const Vector3 start = car->defWorldPos;
    StepSeconds(1.0f);
    car->Explosion();
    EXPECT_TRUE(car->isStoped);
    EXPECT_TRUE(car->isExploded);
    EXPECT_EQ(LiveFires(), 1) << "a stopped car burns";
    const engine::Template* boom = root->prefabMgr->GetPrefab(PrefabName::CarExplosion);
    ASSERT_NE(boom, nullptr);
    ASSERT_NE(SimplePool::FindPool(boom), nullptr);
    // After one explosion nextId is 2, so the difference is the number of instances the pool has
    // handed an id.
    EXPECT_EQ(SimplePool::FindPool(boom)->nextId - 1, 1);
    // Called again without a step between, so the first explosion has had no simulated time to
    // return to the pool and be reused unnoticed.
    car->Explosion();
    EXPECT_EQ(SimplePool::FindPool(boom)->nextId - 1, 1) << "no second explosion";
    const float x = car->transform()->position().x;
    StepSeconds(1.5f);
    EXPECT_NEAR(car->transform()->position().x, x, 0.3f) << "stays stopped";

    RaiseCityReset();
    EXPECT_FALSE(car->isStoped);
    EXPECT_EQ(LiveFires(), 0);
    EXPECT_LT(glm::length(car->transform()->position() - start), 1e-4f);
    StepSeconds(0.5f);
    // StartMove is not called again here; the reset itself has to set the car going.
    EXPECT_GT(car->m_rigibody->velocity().x, car->speed * 0.7f) << "sent off again";
}

TEST_F(CityTraffic, DebrisThatTouchesACarStopsItAndSetsItAlight) {
    BaseCarController* car = Car({0, 0.12f, 0}, 0, false);  // parked
    StepSeconds(0.3f);
    engine::GameObject* piece = world.CreateGameObject("f0");
    piece->layer = engine::Layers::NameToLayer("debris");
    piece->tag = "debris";
    // Dropped from 3 units above the car. Under ordinary gravity that fall takes less than 0.8 s,
    // so the contact comes within the second simulated below.
    piece->transform().SetPosition(car->transform()->position() + Vector3(0, 3, 0));
    piece->AddComponent<engine::Rigidbody>()->SetMass(5);
    piece->AddComponent<engine::BoxCollider>()->SetSize({1, 0.5f, 1});
    StepSeconds(1.0f);
    EXPECT_TRUE(car->isStoped);
    EXPECT_FALSE(car->isExploded);
    EXPECT_EQ(LiveFires(), 1);
}

}  // namespace
