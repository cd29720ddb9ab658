// The rhino and the tornado on real templates in a real physics world: the rhino's charge
// through a row of kiosks (it breaks exactly its number of rams, butts the rest and leaves
// 15 s after the first butt), the cars it tramples, its 30-second limit, its stagger along
// the world's +x; the tornado's wander about the centre, its lifetime and reuse, its one
// action every three to five trigger callbacks, the car it catches; and a city restart in
// the real scene that pools both at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenManager.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_attackers/RhinoController.h"
#include "game/city_attackers/TornadoController.h"
#include "game/shell/SimplePool.h"
#include "support/CityWorld.h"

using engine::Vector3;

namespace {

class CityRhinoTornado : public CityWorldTest {
protected:
    template <class T>
    T* SpawnAttacker(const char* path, const Vector3& at, const engine::Quaternion& rot = engine::math::identity) {
        const engine::Template* t = engine::Template::Load(path);
        EXPECT_NE(t, nullptr) << path;
        engine::GameObject* obj = t ? SimplePool::Spawn(t, at, rot) : nullptr;
        return obj ? obj->GetComponent<T>() : nullptr;
    }
    Urbivex::RhinoController* Rhino(const Vector3& target) {
        // Where the input loop puts it; StartRun moves it to its real start at once.
        auto* rhino = SpawnAttacker<Urbivex::RhinoController>("WeaponsUVX/Rhino", {35, 3, 35});
        if (rhino) rhino->StartRun(target);
        return rhino;
    }
    Urbivex::TornadoController* Tornado(const Vector3& at) {
        return SpawnAttacker<Urbivex::TornadoController>("WeaponsUVX/Tornado", {at.x, 0, at.z},
                                                         engine::math::Euler(-90, 0, 0));
    }
    BaseCarController* Car(const Vector3& at, float yaw = 0) {
        const engine::Template* t = engine::Template::Load("MapUVX/Cars/Sedan");
        return world.Instantiate(*t, at, engine::math::Euler(0, yaw, 0))->GetComponent<BaseCarController>();
    }
    static bool Broken(const GroupFractionController& b) { return b.GetComponent<engine::Rigidbody>() == nullptr; }
    static bool Active(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
};

// After each ram a fresh kiosk is put in the rhino's way once it charges again (the rubble
// of the last one cleared), so every contact is a clean one: the first three break, the
// fourth is only butted, and the rhino leaves 15 s after that butt or 30 s after it came
// out, whichever is first.
TEST_F(CityRhinoTornado, RhinoBreaksItsNumberOfBuildingsButtsTheRestAndLeaves) {
    Urbivex::RhinoController* rhino = Rhino({0, 0, 10});
    ASSERT_NE(rhino, nullptr);
    EXPECT_EQ(rhino->maxAttack, 3);
    EXPECT_EQ(rhino->cntAttack, rhino->maxAttack);
    EXPECT_NEAR(rhino->transform()->position().z, -50, 1e-3f) << "50 out on the far side of the centre";
    EXPECT_NEAR(rhino->transform()->position().x, 0, 1e-3f);
    const float spawned = static_cast<float>(world.time.time);

    std::vector<GroupFractionController*> put;
    float firstButt = -1;
    StepSeconds(1.2f);  // charging
    while (Active(rhino) && world.time.time - spawned < 31) {
        GroupFractionController* last = put.empty() ? nullptr : put.back();
        if (put.size() < 4 && !rhino->isStop && (!last || Broken(*last))) {
            if (last) world.Destroy(last->gameObject());
            const Vector3 ahead = rhino->transform()->position() + rhino->transform()->right() * 20.0f;
            put.push_back(Spawn("MapUVX/Buildings/Kiosk", {ahead.x, 0, ahead.z}));
            ASSERT_NE(put.back(), nullptr);
            put.back()->DamageBreakTower = 100000;  // only a ram breaks it
        }
        Step();
        if (rhino->isMoveOut && firstButt < 0) firstButt = static_cast<float>(world.time.time);
    }
    ASSERT_EQ(put.size(), 4u) << "three rammed, one more put in its way";
    EXPECT_FALSE(Broken(*put[3])) << "no rams left: butted, not broken";
    EXPECT_EQ(rhino->cntAttack, 0);
    ASSERT_GT(firstButt, 0) << "the fourth kiosk was butted";
    EXPECT_FALSE(Active(rhino));
    const float leaves = std::min(firstButt + Urbivex::RhinoController::kMoveOutDelay, spawned + 30.0f);
    EXPECT_NEAR(world.time.time, leaves, 0.05f) << "15 s after the first butt, at most 30 s after it came out";
}

TEST_F(CityRhinoTornado, RhinoStaggersAlongWorldXAndTramplesCarsAndIsGoneAfterThirtySeconds) {
    // Charging down the z axis towards the target, whatever the heading the stagger is +x.
    // The car stands lengthwise, half in its way, so the rhino shoulders it aside.
    BaseCarController* car = Car({2.0f, 0.12f, -30}, 90);
    GroupFractionController* kiosk = Spawn("MapUVX/Buildings/Kiosk", {0, 0, -8});
    ASSERT_NE(kiosk, nullptr);
    StepSeconds(2.1f);
    Urbivex::RhinoController* rhino = Rhino({0, 0, 20});
    ASSERT_NE(rhino, nullptr);
    EXPECT_NEAR(rhino->transform()->position().z, -50, 1e-3f);
    const float spawned = static_cast<float>(world.time.time);
    while (!rhino->isStop && world.time.time - spawned < 10) Step();
    ASSERT_TRUE(rhino->isStop) << "the kiosk was rammed";
    EXPECT_TRUE(Broken(*kiosk));
    EXPECT_TRUE(car->isStoped) << "the car on its way was trampled";
    EXPECT_GE(LiveFires(), 1) << "and burns";
    EXPECT_GT(glm::dot(rhino->transform()->right(), Vector3(0, 0, 1)), 0.99f) << "it ran along its right axis";
    const Vector3 rammedAt = rhino->transform()->position();
    // The push comes at the end of the running step under way (0.3 s at most).
    const engine::Rigidbody* body = rhino->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    Vector3 push(0.0f);
    for (int i = 0; i < 48; ++i) {
        Step();
        if (body->velocity().x > push.x) push = body->velocity();
    }
    EXPECT_GT(push.x, 3.0f) << "pushed back along the world's x axis";
    EXPECT_LT(std::abs(push.z), 1.0f);
    StepSeconds(3.0f);
    EXPECT_GT(rhino->transform()->position().x - rammedAt.x, 2.0f) << "pushed and walked back along +x";

    // Nothing left to ram: it runs on and goes back to the pool 30 s after it came out.
    while (Active(rhino) && world.time.time - spawned < 29.9f) Step();
    EXPECT_TRUE(Active(rhino));
    StepSeconds(0.2f);
    EXPECT_FALSE(Active(rhino));
}

TEST_F(CityRhinoTornado, TornadoWandersNearTheCentreForItsTimeThenDiesDownAndIsPooled) {
    Urbivex::TornadoController* tornado = Tornado({40, 0, -30});
    ASSERT_NE(tornado, nullptr);
    ASSERT_FALSE(tornado->particles.empty());
    EXPECT_GT(glm::dot(tornado->transform()->forward(), Vector3(0, 1, 0)), 0.999f) << "its local z is up";
    const float spawned = static_cast<float>(world.time.time);
    const float life = tornado->timeActive + Urbivex::TornadoController::kDieDownTime;
    bool arrived = false;
    float worst = 0, highest = 0;
    while (world.time.time - spawned < life - 0.05f) {
        Step();
        const Vector3 p = tornado->transform()->position();
        highest = std::max(highest, std::abs(p.y));
        const float out = std::max(std::abs(p.x), std::abs(p.z));
        if (out <= 12.001f) arrived = true;
        if (arrived) worst = std::max(worst, out);
        const double age = world.time.time - spawned;
        if (std::abs(age - tornado->timeActive) > 0.02) {
            for (const engine::ParticleSystem* ps : tornado->particles) ASSERT_EQ(ps->loop, age < tornado->timeActive);
        }
    }
    EXPECT_TRUE(arrived) << "it travelled to the square round the centre";
    EXPECT_LE(worst, 12.001f) << "and stayed in it";
    EXPECT_LT(highest, 1e-4f) << "at ground level";
    EXPECT_TRUE(Active(tornado));
    StepSeconds(0.1f);
    EXPECT_FALSE(Active(tornado)) << "back in the pool after timeActive + 8 s";

    Urbivex::TornadoController* again = Tornado({0, 0, 0});
    EXPECT_EQ(again, tornado) << "the pooled one is reused";
    StepSeconds(0.5f);
    for (const engine::ParticleSystem* ps : again->particles) {
        EXPECT_TRUE(ps->loop);
        EXPECT_TRUE(ps->isEmitting());
    }
}

// Held still on one kiosk (one collider inside), it acts every third to fifth physics step;
// on a car it stops the car without fire, pulls it in and lifts it.
TEST_F(CityRhinoTornado, TornadoActsOnEveryThirdToFifthCallbackAndLiftsACarWithoutFire) {
    constexpr float kStep = 0.02f;  // one physics step a frame
    GroupFractionController* kiosk = Spawn("MapUVX/Buildings/Kiosk", {0, 0, 0});
    ASSERT_NE(kiosk, nullptr);
    kiosk->DamageBreakTower = 100000;
    for (int i = 0; i < 110; ++i) world.Step(kStep);
    Urbivex::TornadoController* tornado = Tornado({0.5f, 0, 0});
    ASSERT_NE(tornado, nullptr);
    world.Service<engine::TweenManager>().Kill(tornado->transform());
    std::vector<int> actions;
    float last = kiosk->cntDamage;
    for (int frame = 0; frame < 200; ++frame) {
        world.Step(kStep);
        if (kiosk->cntDamage != last) {
            const float added = kiosk->cntDamage - last;
            EXPECT_GE(added, 5);
            EXPECT_LE(added, 22);
            actions.push_back(frame);
            last = kiosk->cntDamage;
        }
    }
    ASSERT_GE(actions.size(), 35u);
    for (size_t i = 1; i < actions.size(); ++i) {
        EXPECT_GE(actions[i] - actions[i - 1], 3) << i;
        EXPECT_LE(actions[i] - actions[i - 1], 5) << i;
    }
    SimplePool::Despawn(tornado->gameObject());
    world.Destroy(kiosk->gameObject());
    world.Step(kStep);

    BaseCarController* car = Car({2.0f, 0.12f, 1.0f});
    for (int i = 0; i < 10; ++i) world.Step(kStep);
    const Vector3 start = car->transform()->position();
    tornado = Tornado({0, 0, 0});
    world.Service<engine::TweenManager>().Kill(tornado->transform());
    float lifted = 0;
    for (int i = 0; i < 60; ++i) {
        world.Step(kStep);
        lifted = std::max(lifted, car->transform()->position().y - start.y);
    }
    EXPECT_TRUE(car->isStoped);
    EXPECT_EQ(LiveFires(), 0) << "stopped without catching fire";
    EXPECT_GT(lifted, 0.5f) << "lifted";
    const Vector3 now = car->transform()->position();
    EXPECT_LT(std::hypot(now.x, now.z), std::hypot(start.x, start.z)) << "pulled in towards the axis";
}

// Both launched from the real input loop over the real map; one restart takes them back.
TEST_F(CityRhinoTornado, ACityRestartPoolsTheRhinoAndTheTornadoAtOnce) {
    ASSERT_TRUE(world.LoadSceneNow("CityDestroy"));
    Step();
    UrbivexMgr* mgr = UrbivexMgr::instance.Get();
    ASSERT_NE(mgr, nullptr);
    EXPECT_TRUE(UrbivexMgr::CanLaunch(WeaponUrbivex::Rhino));
    EXPECT_TRUE(UrbivexMgr::CanLaunch(WeaponUrbivex::Tornado));
    mgr->UseWeapon(WeaponUrbivex::Rhino, {5, 0, 5});
    mgr->UseWeapon(WeaponUrbivex::Tornado, {-4, 0, 6});
    auto live = [&]<class T>(T*) {
        int n = 0;
        for (const engine::GameObject* r : world.rootObjects())
            for (const T* c : r->template GetComponentsInChildren<T>()) n += Active(c);
        return n;
    };
    EXPECT_EQ(live(static_cast<Urbivex::RhinoController*>(nullptr)), 1);
    EXPECT_EQ(live(static_cast<Urbivex::TornadoController*>(nullptr)), 1);
    StepSeconds(4.0f);
    EXPECT_EQ(live(static_cast<Urbivex::RhinoController*>(nullptr)), 1) << "still at work";
    EXPECT_EQ(live(static_cast<Urbivex::TornadoController*>(nullptr)), 1);
    RaiseCityReset();
    EXPECT_EQ(live(static_cast<Urbivex::RhinoController*>(nullptr)), 0);
    EXPECT_EQ(live(static_cast<Urbivex::TornadoController*>(nullptr)), 0);
    EXPECT_EQ(LiveFires(), 0) << "nor anything they set alight";
    // Pooled, they stay pooled: nothing of theirs comes back later.
    StepSeconds(2.0f);
    EXPECT_EQ(live(static_cast<Urbivex::RhinoController*>(nullptr)), 0);
    EXPECT_EQ(live(static_cast<Urbivex::TornadoController*>(nullptr)), 0);
}

}  // namespace
