// The city's fire dragon with its real templates: the flight plan (the start beyond the
// centre line, the stop 15 units short of the target, two fire breaths each in a hang,
// the loops between them, the exit 50 units out and the return to the pool), the attack that
// waits for the end of a wing beat, what one flame puff does to what it touches, a city
// restart that pools the dragon and every flame at once, and a picture of the fire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityCameraFrame.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_attackers/FireDragonController.h"
#include "game/city_attackers/FlameDragonParticleController.h"
#include "game/shell/MySpawnParticle.h"
#include "game/shell/Pool.h"
#include "support/CityWorld.h"
#include "support/CityPicture.h"
#include "support/Picture.h"

using engine::Vector3;
using Urbivex::FireDragonController;
using Urbivex::FlameDragonParticleController;

namespace {

constexpr const char* kFlame = "EffectsUVX/FlameDragonParticle";

float Horizontal(const Vector3& p) { return std::hypot(p.x, p.z); }

class CityDragon : public CityWorldTest {
protected:
    const engine::Template* DragonTemplate() const { return root->prefabMgr->GetWeaponUrbivex(WeaponUrbivex::Dragon); }
    const engine::Template* FlameTemplate() const { return engine::Template::Load(kFlame); }
    FireDragonController* SpawnDragon() {
        const engine::Template* t = DragonTemplate();
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        engine::GameObject* o = SimplePool::Spawn(t, {60, 21, 0}, engine::math::identity);
        return o ? o->GetComponent<FireDragonController>() : nullptr;
    }
    static int Active(const engine::Template* t) {
        auto pool = SimplePool::FindPool(t);
        return pool ? pool->nextId - 1 - static_cast<int>(pool->inactive.size()) : 0;
    }
    int ActiveFlames() const { return Active(FlameTemplate()); }
    int ActiveDragons() const { return Active(DragonTemplate()); }
};

// What one visit looked like, frame by frame.
struct Visit {
    int moves = 0;  // cntMoveRandom drawn on enable
    Vector3 start, stop;
    std::vector<double> fireOn, fireOff;
    struct Hang { double from, to; Vector3 at; };
    std::vector<Hang> hangs;  // stretches of at least a second without moving
    Vector3 last;
    float minY = 1e9f, maxY = -1e9f;
    double seconds = 0;
    bool pooled = false;
};

TEST_F(CityDragon, FliesInStopsShortBreathesFireTwiceCirclesBetweenAndLeaves) {
    constexpr float dt = 1 / 30.0f;
    const Vector3 targets[] = {{20, 0, 0}, {-12, 3, 18}, {5, 0, -25}, {0, 0, 0}, {-30, 0, -8}, {14, 6, 14}};
    std::vector<Visit> visits;
    for (const Vector3& target : targets) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(testing::Message() << "target " << target.x << ", " << target.z << " round " << round);
            FireDragonController* dragon = SpawnDragon();
            ASSERT_NE(dragon, nullptr);
            ASSERT_NE(dragon->flameParticle, nullptr);
            Visit v;
            v.moves = dragon->cntMoveRandom;
            dragon->Apear(target);
            v.start = dragon->transform()->position();
            const Vector3 above(target.x, 25, target.z);
            v.stop = above + engine::math::SafeNormalize(v.start - above) * 15.0f;

            bool firing = false;
            Vector3 prev = v.start;
            double stillSince = -1;
            for (int frame = 0; frame < 3000 && dragon->gameObject()->activeSelf(); ++frame) {
                world.Step(dt);
                const Vector3 p = dragon->transform()->position();
                if (!dragon->gameObject()->activeSelf()) {
                    prev = p;  // where the exit ended
                    break;
                }
                const double t = (frame + 1) * dt;
                v.minY = std::min(v.minY, p.y), v.maxY = std::max(v.maxY, p.y);
                if (dragon->flameParticle->isPlaying != firing) {
                    firing = !firing;
                    (firing ? v.fireOn : v.fireOff).push_back(t);
                }
                const bool still = glm::length(p - prev) < 1e-5f;
                if (still && stillSince < 0) stillSince = t - dt;
                if (!still && stillSince >= 0) {
                    if (t - dt - stillSince >= 1.0) v.hangs.push_back({stillSince, t - dt, prev});
                    stillSince = -1;
                }
                prev = p;
                v.seconds = t;
            }
            v.last = prev;
            v.pooled = !dragon->gameObject()->activeSelf();
            visits.push_back(v);

            // Begins beyond the centre line from the target, 50 out at height 25.
            const Vector3 dir = engine::math::SafeNormalize(Vector3(-target.x, 0, -target.z));
            EXPECT_FLOAT_EQ(v.start.y, 25.0f);
            EXPECT_LE(Horizontal(v.start - dir * 50.0f), 3.0f * std::sqrt(2.0f) + 1e-3f);
            if (dir == Vector3(0.0f)) {
                EXPECT_LE(Horizontal(v.start), 3.0f * std::sqrt(2.0f) + 1e-3f) << "on the line";
            }
            // Every move keeps the height.
            EXPECT_NEAR(v.minY, 25.0f, 1e-3f);
            EXPECT_NEAR(v.maxY, 25.0f, 1e-3f);

            ASSERT_TRUE(v.pooled) << "still flying after " << v.seconds << " s";
            EXPECT_EQ(ActiveDragons(), 0);
            EXPECT_NEAR(Horizontal(v.last), 50.0f, 1e-3f) << "leaves 50 units from the centre line";

            ASSERT_EQ(v.fireOn.size(), 2u) << "two fire breaths";
            ASSERT_EQ(v.fireOff.size(), 2u);
            ASSERT_EQ(v.hangs.size(), 2u) << "two hangs";
            for (int a = 0; a < 2; ++a) {
                EXPECT_NEAR(v.hangs[a].to - v.hangs[a].from, 6.0, 2 * dt) << "hang " << a;
                EXPECT_GE(v.fireOn[a], v.hangs[a].from) << "breath " << a << " starts in its hang";
                EXPECT_LE(v.fireOn[a], v.hangs[a].from + 0.8 + 0.6 + 2 * dt) << "within a wing beat and the head's lunge";
                EXPECT_LE(v.fireOff[a], v.hangs[a].to) << "and ends in it";
                EXPECT_NEAR(v.fireOff[a] - v.fireOn[a], 2.7, 2 * dt);
            }
            EXPECT_LT(glm::length(v.hangs[0].at - v.stop), 1e-3f) << "stops 15 units short of the point above the target";
        }
    }
    // The loops between the breaths: one for a draw of 1, two for 2, each out and back
    // near where it started.
    double longestOne = 0, shortestTwo = 1e9;
    int ones = 0, twos = 0;
    for (const Visit& v : visits) {
        const double between = v.hangs[1].from - v.hangs[0].to;
        EXPECT_LT(Horizontal(v.hangs[1].at - v.hangs[0].at), 12.0f);
        if (v.moves == 1) ++ones, longestOne = std::max(longestOne, between);
        if (v.moves == 2) ++twos, shortestTwo = std::min(shortestTwo, between);
    }
    ASSERT_GT(ones, 0);
    ASSERT_GT(twos, 0);
    EXPECT_GT(shortestTwo, longestOne) << "two loops take longer than one";
    EXPECT_EQ(SimplePool::FindPool(DragonTemplate())->nextId - 1, 1) << "every visit reused the one dragon";
}

TEST_F(CityDragon, TheAttackWaitsForTheEndOfAWingBeatAndEachEventFiresOnce) {
    FireDragonController* dragon = SpawnDragon();
    ASSERT_NE(dragon, nullptr);
    ASSERT_NE(dragon->m_animator, nullptr);
    engine::Animator& anim = *dragon->m_animator;
    StepSeconds(0.3f);
    ASSERT_TRUE(anim.GetCurrentState(0).IsName("Fly"));
    const float beat = anim.GetCurrentState(0).length;
    dragon->isStartAttack = true;
    const float cycle = std::floor(anim.GetCurrentState(0).normalizedTime);
    while (!anim.GetCurrentState(1).IsName("Head_Attack")) {
        EXPECT_EQ(std::floor(anim.GetCurrentState(0).normalizedTime), cycle) << "no attack inside the beat";
        Step();
        ASSERT_LT(world.time.time, 3.0) << "never attacked";
    }
    EXPECT_FALSE(dragon->isStartAttack);
    EXPECT_EQ(std::floor(anim.GetCurrentState(0).normalizedTime), cycle + 1) << "started at the end of the beat";

    // A request during the attack waits for the next beat's end, then starts it afresh.
    StepSeconds(0.1f);
    dragon->isStartAttack = true;
    const float inBeat = std::floor(anim.GetCurrentState(0).normalizedTime);
    float lastAttack = anim.GetCurrentState(1).normalizedTime;
    while (std::floor(anim.GetCurrentState(0).normalizedTime) == inBeat) {
        EXPECT_GE(anim.GetCurrentState(1).normalizedTime, lastAttack) << "not restarted inside the beat";
        lastAttack = anim.GetCurrentState(1).normalizedTime;
        Step();
    }
    EXPECT_LT(anim.GetCurrentState(1).normalizedTime, lastAttack) << "restarted at the beat's end";
    EXPECT_FALSE(dragon->isStartAttack);

    // One attack, frames of a quarter second: one run of flames, started and stopped once.
    StepSeconds(5.0f);
    int runs = 0;
    bool was = dragon->flameParticle->isPlaying;
    dragon->isStartAttack = true;
    for (int i = 0; i < 40; ++i) {
        world.Step(0.25f);
        if (dragon->flameParticle->isPlaying && !was) ++runs;
        was = dragon->flameParticle->isPlaying;
    }
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(was) << "stopped by the attack's end";
    EXPECT_GT(beat, 0.0f);
}

TEST_F(CityDragon, AFlamePuffActsOnceOnItsFirstRelevantContactAndPassesThroughTheRest) {
    const int debrisLayer = engine::Layers::NameToLayer("debris");
    auto block = [&](const char* name, const char* tag, const Vector3& at, bool body) {
        engine::GameObject* o = world.CreateGameObject(name);
        o->tag = tag;
        o->layer = debrisLayer;
        o->transform().SetPosition(at);
        if (body) {
            auto* rb = o->AddComponent<engine::Rigidbody>();
            rb->useGravity = false;
        }
        o->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
        return o;
    };
    // A puff at height 3 flying along +x toward what stands 6 units ahead.
    auto puff = [&](float z) {
        engine::GameObject* o =
            SimplePool::Spawn(FlameTemplate(), {0, 3, z}, engine::math::LookRotation(engine::math::right, engine::math::up));
        EXPECT_NE(o, nullptr);
        return o ? o->GetComponent<FlameDragonParticleController>() : nullptr;
    };

    // Something untagged: passes through it, then the debris behind takes the push.
    engine::GameObject* sign = block("sign", "Untagged", {6, 3, 0}, false);
    engine::GameObject* debris = block("debris", "debris", {14, 3, 0}, true);
    FlameDragonParticleController* p = puff(0);
    ASSERT_NE(p, nullptr);
    const float pushSpeed = p->damage;
    StepSeconds(0.45f);
    EXPECT_TRUE(p->gameObject()->activeSelf()) << "passed through the untagged sign";
    EXPECT_GT(p->transform()->position().x, 8.0f);
    StepSeconds(0.4f);
    EXPECT_FALSE(p->gameObject()->activeSelf()) << "back in the pool at the debris";
    const Vector3 v = debris->GetComponent<engine::Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, pushSpeed, 0.3f);
    EXPECT_NEAR(v.y, 0, 0.3f);
    world.Destroy(sign);

    // A building: 15 % fire chance and 90 damage per puff; the third of three breaks it.
    GroupFractionController* kiosk = Spawn("MapUVX/Buildings/Kiosk", {8, 0, 20});
    ASSERT_NE(kiosk, nullptr);
    kiosk->DamageBreakTower = 200;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        FlameDragonParticleController* f = puff(20);
        StepSeconds(0.5f);
        EXPECT_FALSE(f->gameObject()->activeSelf());
        EXPECT_EQ(kiosk->percentFiring, 15.0f);
        if (i < 2) {
            EXPECT_FLOAT_EQ(kiosk->cntDamage, 90.0f * static_cast<float>(i + 1)) << "90 each, once";
        }
    }
    EXPECT_TRUE(kiosk->isBreaked) << "270 > 200";

    // A car: stopped and burning.
    const engine::Template* carT = engine::Template::Load("MapUVX/Cars/Sedan");
    ASSERT_NE(carT, nullptr);
    auto* car = world.Instantiate(*carT, {7, 0.12f, -20}, engine::math::identity)->GetComponent<BaseCarController>();
    ASSERT_NE(car, nullptr);
    const int firesBefore = LiveFires();
    engine::GameObject* c = SimplePool::Spawn(FlameTemplate(), {0, 1.0f, -20}, engine::math::LookRotation(engine::math::right, engine::math::up));
    StepSeconds(0.5f);
    EXPECT_FALSE(c->activeSelf());
    EXPECT_TRUE(car->isStoped);
    EXPECT_EQ(LiveFires(), firesBefore + 1) << "set on fire";

    // The ground ends a puff flying down; nothing is left flying.
    engine::GameObject* g = SimplePool::Spawn(FlameTemplate(), {30, 3, 30}, engine::math::LookRotation(-engine::math::up, engine::math::forward));
    StepSeconds(0.3f);
    EXPECT_FALSE(g->activeSelf());
    EXPECT_EQ(ActiveFlames(), 0);
}

TEST_F(CityDragon, APuffThatMeetsNothingGoesBackAfterItsLifetime) {
    engine::GameObject* o = SimplePool::Spawn(FlameTemplate(), {0, 40, 0}, engine::math::identity);
    ASSERT_NE(o, nullptr);
    StepSeconds(1.4f);
    EXPECT_TRUE(o->activeSelf());
    StepSeconds(0.2f);
    EXPECT_FALSE(o->activeSelf()) << "1.5 s of life";
}

class CityDragonInCity : public CityDragon {
protected:
    void SetUp() override {
        CityDragon::SetUp();
        ASSERT_TRUE(world.LoadSceneNow("CityDestroy"));
        Step();
        mgr = UrbivexMgr::instance.Get();
        ASSERT_NE(mgr, nullptr);
    }
    UrbivexMgr* mgr = nullptr;
};

TEST_F(CityDragonInCity, ARestartPoolsTheDragonAndEveryFlameAtOnce) {
    ASSERT_TRUE(UrbivexMgr::CanLaunch(WeaponUrbivex::Dragon)) << "the button is available";
    mgr->UseWeapon(WeaponUrbivex::Dragon, {0, 0, 0});
    ASSERT_EQ(ActiveDragons(), 1);
    auto* dragon = SimplePool::GetLastActiveobj(DragonTemplate())->GetComponent<FireDragonController>();
    while (ActiveFlames() < 20) {
        Step();
        ASSERT_LT(world.time.time, 15.0) << "no flames";
    }
    RaiseCityReset();
    EXPECT_EQ(ActiveDragons(), 0);
    EXPECT_EQ(ActiveFlames(), 0) << "every flame, in the same frame";
    // The pooled dragon breathes no more fire.
    StepSeconds(20.0f);
    EXPECT_EQ(ActiveFlames(), 0);
    EXPECT_FALSE(dragon->flameParticle->isPlaying);
}

// --- the picture ------------------------------------------------------------------------------

class CityDragonPicture : public CityPictureTest {
protected:
    const engine::Template* DragonTemplate() const { return root->prefabMgr->GetWeaponUrbivex(WeaponUrbivex::Dragon); }
};

// Bright orange to yellow, the flame's colours.
bool FireColoured(const Picture& p, int i) {
    const int r = p.rgba[4 * i], g = p.rgba[4 * i + 1], b = p.rgba[4 * i + 2];
    return r > 200 && g > 60 && g < r - 20 && r - b > 110;
}

// Pixels fire-coloured in `now` that were not in `before` (the same view): orange roofs and
// yellow cars do not count.
int NewFirePixels(const Picture& before, const Picture& now) {
    int n = 0;
    for (int i = 0; i < now.w * now.h; ++i) n += FireColoured(now, i) && !FireColoured(before, i);
    return n;
}

TEST_F(CityDragonPicture, TheDragonBreathesFireOverTheBuildings) {
    const Vector3 target(8, 0, 4);
    mgr->UseWeapon(WeaponUrbivex::Dragon, target);
    auto* dragon = SimplePool::GetLastActiveobj(DragonTemplate())->GetComponent<FireDragonController>();
    ASSERT_NE(dragon, nullptr);
    // Closer than the whole-city framing, so a small picture shows the fire: the camera
    // looks between the hover point and the target.
    const Vector3 above(target.x, 25, target.z);
    const Vector3 hover = above + engine::math::SafeNormalize(dragon->transform()->position() - above) * 15.0f;
    engine::Camera* cam = mgr->maincam;
    ASSERT_NE(cam, nullptr);
    if (auto* frame = cam->gameObject()->GetComponentInParent<CityCameraFrame>()) frame->SetEnabled(false);
    cam->transform()->SetPosition((hover + target) * 0.5f - cam->transform()->forward() * 60.0f);
    const Picture before = Shoot("city_dragon_before.png");
    // Coarse frames on the way: every one of them is drawn.
    while (!dragon->flameParticle->isPlaying) {
        world.Step(1 / 30.0f);
        ASSERT_LT(world.time.time, 15.0) << "no fire";
    }
    for (int i = 0; i < 36; ++i) world.Step(1 / 30.0f);
    const Picture fire = Shoot("city_dragon_fire.png");
    EXPECT_GT(NewFirePixels(before, fire), kW * kH / 100) << "a visible stream of fire";
    // The dragon itself is on the picture.
    const Vector3 s = mgr->maincam->WorldToScreenPoint(dragon->transform()->position());
    EXPECT_GT(s.z, 0.0f);
    EXPECT_GE(s.x, 0.0f);
    EXPECT_LE(s.x, static_cast<float>(kW));
    EXPECT_GE(s.y, 0.0f);
    EXPECT_LE(s.y, static_cast<float>(kH));
}

}  // namespace
