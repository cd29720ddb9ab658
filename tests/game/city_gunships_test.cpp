// The city's helicopter and bomber on their real templates in the real Bullet world: the
// straight crossing over the target, the stick of five bombs a quarter second apart once
// within 10 units, the thirty volleys from 28 units before the target, what bullets and
// bombs do to buildings and cars, a restart that sends both aircraft and every bomb back at
// once, and the input loop launching both from their buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/BaseCarController.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_attackers/BomberController.h"
#include "game/city_attackers/CityCrossingFlight.h"
#include "game/city_attackers/HelicopterController.h"
#include "game/city_strikes/BaseBulletController.h"
#include "game/city_strikes/BaseEffectControllerUVX.h"
#include "game/city_strikes/BombController.h"
#include "game/shell/TransformUltil.h"
#include "support/CityWorld.h"

using engine::Vector3;
using Urbivex::BomberController;
using Urbivex::HelicopterController;

namespace {

class CityGunships : public CityWorldTest {
protected:
    void SetUp() override {
        CityWorldTest::SetUp();
        bomberT = engine::Template::Load("WeaponsUVX/Bomber");
        heliT = engine::Template::Load("WeaponsUVX/Helicopter");
        bombT = engine::Template::Load("WeaponsUVX/BomberBomb");
        bulletT = engine::Template::Load("WeaponsUVX/HelicopterBullet");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null template.
        ASSERT_NE(bomberT, nullptr);
        ASSERT_NE(heliT, nullptr);
        ASSERT_NE(bombT, nullptr);
        ASSERT_NE(bulletT, nullptr);
    }
    // Taken from the pool where the input loop would put it (70 out) and started at `target`.
    template <class C>
    C* Launch(const engine::Template* t, const Vector3& target, float height) {
        // (d.z, 0, -d.x) is the crossing direction turned a quarter circle, which puts the
        // aircraft off to the side of its line. For the centre, d is (0, 0, 1) and the spawn point
        // is (70, height, 0), while the line starts at (0, height, -50). A StartFly that failed to
        // move the aircraft there would be plain to see.
        const Vector3 d = Urbivex::CrossingDirection(target);
        engine::GameObject* obj = SimplePool::Spawn(t, Vector3(d.z, 0, -d.x) * 70.0f + Vector3(0, height, 0), engine::math::identity);
        // EXPECT is used because ASSERT cannot leave a function that returns a value. Callers get
        // null on failure and assert on it themselves.
        EXPECT_NE(obj, nullptr);
        C* c = obj ? obj->GetComponent<C>() : nullptr;
        EXPECT_NE(c, nullptr);
        if (c) c->StartFly(target);
        return c;
    }
    // Looks through every root object and its children. Objects waiting in a pool are inactive and
    // do not count, which is why the restart test can expect zero.
    template <class C>
    int Live() const {
        int n = 0;
        for (const engine::GameObject* r : world.rootObjects()) n += static_cast<int>(r->GetComponentsInChildren<C>().size());
        return n;
    }
    BaseCarController* Car(const Vector3& at) {
        const engine::Template* t = engine::Template::Load("MapUVX/Cars/Sedan");
        EXPECT_NE(t, nullptr);
        return t ? world.Instantiate(*t, at, engine::math::identity)->GetComponent<BaseCarController>() : nullptr;
    }
    // Judged by the missing body, since isBreaked is also true for a whole building that is still
    // settling.
    static bool Broken(const GroupFractionController& b) { return b.GetComponent<engine::Rigidbody>() == nullptr; }

    const engine::Template* bomberT = nullptr;
    const engine::Template* heliT = nullptr;
    const engine::Template* bombT = nullptr;
    const engine::Template* bulletT = nullptr;
};


// What one aircraft did on its crossing: when each attack left, where the aircraft was then,
// and when it went back to the pool.
struct Attacks {
    // Seconds since Follow began; entry k belongs with entry k of the positions below.
    std::vector<double> times;
    std::vector<Vector3> at;
    // Stays negative if the aircraft never came back, so a check against the expected time fails.
    double backAt = -1;
};

class CityGunshipRuns : public CityGunships {
protected:
    // Steps until every aircraft is back in its pool (at most `seconds`), noting each attack
    // (a rise of count(aircraft)) in the frame it happens.
    template <class C, class CountFn>
    std::vector<Attacks> Follow(const std::vector<C*>& craft, CountFn count, float seconds) {
        std::vector<Attacks> out(craft.size());
        // Attacks already noted for each aircraft, by the same index as craft and out.
        std::vector<int> seen(craft.size(), 0);
        // Times count from here and not from the launch. The callers take one step in between,
        // which their tolerance of two frames covers.
        const double t0 = world.time.time;
        while (world.time.time - t0 < seconds) {
            Step();
            bool flying = false;
            for (size_t i = 0; i < craft.size(); ++i) {
                // The count may rise by more than one in a frame. Going from 2 to 4 adds two
                // entries with the same time and place, so no attack is lost.
                for (const int n = count(*craft[i]); seen[i] < n; ++seen[i]) {
                    out[i].times.push_back(world.time.time - t0);
                    out[i].at.push_back(craft[i]->transform()->position());
                }
                // Only the first frame in which the aircraft is found inactive is kept as its
                // return.
                if (craft[i]->gameObject()->activeSelf()) flying = true;
                else if (out[i].backAt < 0) out[i].backAt = world.time.time - t0;
            }
            if (!flying) break;
        }
        return out;
    }
};

// The line ends 50 units past the centre, and that decides the short cases. A target 55 out is
// within 10 units from 45 on, which leaves 5 units of flight and time for one more bomb. A target
// 62 out is still 12 away at the end, so nothing drops. All four bombers fly at once in one world.
TEST_F(CityGunshipRuns, TheBomberDropsFiveBombsAQuarterSecondApartOnceWithinTenUnitsOfTheTarget) {
    struct Case { Vector3 target; int bombs; const char* what; };
    const Case cases[] = {
        {{0, 0, 0}, 5, "the centre: it crosses along world forward"},
        {{18, 4, -12}, 5, "a rooftop in the city"},
        {{0, 0, 55}, 2, "55 out: the line ends a quarter second into the stick"},
        {{-62, 0, 0}, 0, "62 out: never within 10 units"},
    };
    std::vector<BomberController*> bombers;
    for (const Case& c : cases) {
        BomberController* b = Launch<BomberController>(bomberT, c.target, 30);
        ASSERT_NE(b, nullptr);
        // The line always passes over the centre, so its start is 50 units back along the
        // direction, whatever the target's distance or height.
        const Vector3 u = Urbivex::CrossingDirection(c.target);
        EXPECT_LT(glm::length(b->transform()->position() - (-u * 50.0f + Vector3(0, 30, 0))), 1e-4f)
            << c.what << ": moved to the far end of its line at once";
        bombers.push_back(b);
    }
    Step();
    // A dot product above 0.999 allows the nose to be about 2.5 degrees off the line.
    for (size_t i = 0; i < bombers.size(); ++i)
        EXPECT_GT(glm::dot(bombers[i]->transform()->forward(), Urbivex::CrossingDirection(cases[i].target)), 0.999f)
            << cases[i].what << ": faces along the line";
    const float speed = bombers[0]->speed;
    // The whole line takes 100 / speed seconds; the extra second lets a late return be measured
    // instead of cut off.
    const auto runs = Follow(bombers, [](const BomberController& b) { return b.bombsDropped(); }, 100 / speed + 1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const Attacks& run = runs[i];
        SCOPED_TRACE(c.what);
        // Fatal on a mismatch, because the checks below read the entries one by one.
        ASSERT_EQ(static_cast<int>(run.times.size()), c.bombs);
        EXPECT_NEAR(run.backAt, 100 / speed, 2 * kDt) << "back in the pool at the far end, stick done or not";
        for (size_t k = 0; k < run.times.size(); ++k) {
            EXPECT_NEAR(run.at[k].y, 30.0f, 1e-3f);
            if (k == 0) {
                const float d = Urbivex::HorizontalDistance(run.at[0], c.target);
                EXPECT_LE(d, 10.0f) << "the first bomb leaves once within 10 units";
                // An attack can only happen on a frame, so the aircraft may already be a little
                // inside the limit; two frames of travel are allowed for that.
                EXPECT_GT(d, 10.0f - 2 * speed * kDt) << "and no later than the frame it gets there";
                // The aircraft's own forecast has to agree with what was observed.
                EXPECT_NEAR(run.times[0], bombers[i]->SecondsToFirstBomb(c.target), 2 * kDt);
            } else {
                // Each bomb leaves on a frame, so a gap may differ from 0.25 s by up to one frame;
                // the tiny extra term absorbs rounding.
                EXPECT_NEAR(run.times[k] - run.times[k - 1], 0.25, kDt + 1e-6) << "bomb " << k;
            }
        }
    }
}

// The same end of the line at 50 units decides the counts here. For a target 75 out the firing
// starts at 75 - 28 = 47, with 3 units left, enough for two volleys. A target 80 out is never
// closer than 30, so the guns stay silent.
TEST_F(CityGunshipRuns, TheHelicopterFiresThirtyVolleysFromTwentyEightUnitsBeforeTheTarget) {
    struct Case { Vector3 target; int volleys; const char* what; };
    const Case cases[] = {
        {{0, 0, 0}, 30, "the centre"},
        {{25, 6, 10}, 30, "a rooftop in the city"},
        {{0, 0, -75}, 2, "75 out: the line ends two volleys in"},
        {{80, 0, 0}, 0, "80 out: never within 28 units"},
    };
    std::vector<HelicopterController*> helis;
    for (const Case& c : cases) {
        HelicopterController* h = Launch<HelicopterController>(heliT, c.target, 25);
        ASSERT_NE(h, nullptr);
        const Vector3 u = Urbivex::CrossingDirection(c.target);
        // Launched at a height of 25 but expected at 28: StartFly puts the helicopter at its own
        // flying height and ignores the one it was spawned with.
        EXPECT_LT(glm::length(h->transform()->position() - (-u * 50.0f + Vector3(0, 28, 0))), 1e-4f) << c.what;
        EXPECT_FALSE(h->isAttacked);
        EXPECT_EQ(h->pointSpawnBullet.size(), 2u) << "both gun muzzles found";
        helis.push_back(h);
    }
    // fireRate is the pause between two volleys in seconds, as the gaps measured below show, and
    // not a number of shots per second.
    const float speed = helis[0]->speed, rate = helis[0]->fireRate;
    const auto runs = Follow(helis, [](const HelicopterController& h) { return h.volleysFired(); }, 100 / speed + 1);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        const Attacks& run = runs[i];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(static_cast<int>(run.times.size()), c.volleys);
        EXPECT_NEAR(run.backAt, 100 / speed, 2 * kDt);
        for (size_t k = 0; k < run.times.size(); ++k) {
            EXPECT_NEAR(run.at[k].y, 28.0f, 1e-3f);
            if (k == 0) {
                const float d = Urbivex::HorizontalDistance(run.at[0], c.target);
                EXPECT_LE(d, 28.0f);
                EXPECT_GT(d, 28.0f - 2 * speed * kDt);
                EXPECT_NEAR(run.times[0], helis[i]->SecondsToFirstVolley(c.target), 2 * kDt);
            } else {
                EXPECT_NEAR(run.times[k] - run.times[k - 1], rate, kDt + 1e-6) << "volley " << k;
            }
        }
    }
}

// Both aircraft fly at the same time on lines that cross over the centre, each with a kiosk and a
// car of its own. The cars show the difference between the weapons: a bullet stops one, a bomb
// blows one up.
TEST_F(CityGunships, BulletsBreakABuildingAndStopACarWhileBombsBreakOneAndBlowUpACar) {
    // The helicopter strafes along +z over a kiosk 30 out, a car further down its line; the
    // bomber crosses along +x over a kiosk 40 out, a car beside its last bomb.
    GroupFractionController* strafed = Spawn("MapUVX/Buildings/Kiosk", {0, 0, 30});
    GroupFractionController* bombed = Spawn("MapUVX/Buildings/Kiosk", {40, 0, 0});
    ASSERT_NE(strafed, nullptr);
    ASSERT_NE(bombed, nullptr);
    BaseCarController* shotCar = Car({0, 0.12f, 44});
    BaseCarController* bombedCar = Car({46, 0.12f, 3});
    ASSERT_NE(shotCar, nullptr);
    ASSERT_NE(bombedCar, nullptr);
    Step();

    HelicopterController* heli = Launch<HelicopterController>(heliT, {0, 0, 30}, 25);
    BomberController* bomber = Launch<BomberController>(bomberT, {40, 0, 0}, 30);
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(bomber, nullptr);
    while (heli->volleysFired() == 0) Step();
    // Each muzzle fired one bullet along its own forward axis at the bullet's speed.
    int bullets = 0;
    // Run in the very frame of the first volley, while the bullets are still next to the muzzles.
    // A moment later they would be too far off to be matched by position.
    for (engine::Transform* muzzle : heli->pointSpawnBullet) {
        bool found = false;
        for (const engine::GameObject* r : world.rootObjects()) {
            const auto* b = r->GetComponent<Urbivex::BaseBulletController>();
            // Skips other root objects and bullets lying unused in the pool.
            if (!b || !r->activeSelf()) continue;
            const Vector3 v = r->GetComponent<engine::Rigidbody>()->velocity();
            // A bullet belongs to this muzzle if it flies within about 0.8 degrees of the muzzle's
            // axis and is less than a unit away from it.
            if (glm::dot(glm::normalize(v), muzzle->forward()) > 0.9999f && glm::length(r->transform().position() - muzzle->position()) < 1.0f) {
                found = true;
                EXPECT_NEAR(glm::length(v), b->speed, 1e-3f);
            }
        }
        EXPECT_TRUE(found) << "a bullet from " << muzzle->gameObject()->name;
        // A y of -0.6 in a unit vector is a slope of about 37 degrees below the horizon.
        EXPECT_LT(muzzle->forward().y, -0.6f) << "the guns point down ahead";
        ++bullets;
    }
    EXPECT_EQ(bullets, 2);

    // The time of a full crossing, counted from a moment when the helicopter is already on its
    // way, so it is sure to have reached the end.
    StepSeconds(100 / heli->speed);
    EXPECT_FALSE(heli->gameObject()->activeSelf());
    EXPECT_FALSE(bomber->gameObject()->activeSelf());
    EXPECT_TRUE(Broken(*strafed)) << "60 a bullet, five of them break a building";
    EXPECT_TRUE(shotCar->isStoped) << "a bullet through a car stops it";
    EXPECT_FALSE(shotCar->isExploded) << "bullets stop cars, they do not blow them up";
    EXPECT_TRUE(Broken(*bombed)) << "a bomb's 300 falls at most 30 inside its sphere";
    EXPECT_EQ(bombed->percentFiring, 8.0f);
    EXPECT_TRUE(bombedCar->isExploded);
    EXPECT_GE(LiveFires(), 2) << "both cars burn";
    const auto bombs = SimplePool::FindPool(bombT);
    ASSERT_NE(bombs, nullptr);
    // nextId - 1 is the number of objects the pool has ever made. Five made and five inactive
    // means that every bomb was a separate object and that each one has returned.
    EXPECT_EQ(bombs->nextId - 1, 5) << "five bombs, each gone off and back in the pool";
    EXPECT_EQ(bombs->inactive.size(), 5u);
    // A pool for a template exists once something was spawned from it, so these two show that the
    // bombs and bullets produced their effects.
    EXPECT_NE(SimplePool::FindPool(engine::Template::Load("EffectsUVX/BombExplosion")), nullptr);
    EXPECT_NE(SimplePool::FindPool(engine::Template::Load("EffectsUVX/BulletImpact")), nullptr);
}

// The restart comes in the middle of the attack, with bombs and bullets in the air. The counters
// noted before it must not move afterwards, and then the same bomber is launched again to show
// that nothing of the broken-off flight carries over.
TEST_F(CityGunships, ARestartSendsBothAircraftAndEveryBombBackAtOnceAndTheNextFlightIsWhole) {
    HelicopterController* heli = Launch<HelicopterController>(heliT, {5, 0, 5}, 25);
    BomberController* bomber = Launch<BomberController>(bomberT, {-5, 0, 5}, 30);
    ASSERT_NE(heli, nullptr);
    ASSERT_NE(bomber, nullptr);
    while (bomber->bombsDropped() < 3) Step();
    const int volleys = heli->volleysFired();
    ASSERT_GT(volleys, 3);
    // Aircraft and bombs share this base class, so one count covers both; bullets do not and are
    // counted separately below.
    ASSERT_EQ(Live<Urbivex::BaseWeaponController>(), 2 + 3) << "both aircraft and three bombs in the air";
    const auto bullets = SimplePool::FindPool(bulletT);
    ASSERT_NE(bullets, nullptr);
    const Vector3 heliAt = heli->transform()->position();

    RaiseCityReset();
    EXPECT_EQ(Live<Urbivex::BaseWeaponController>(), 0) << "aircraft and bombs back in the same frame";
    EXPECT_EQ(Live<Urbivex::BaseEffectControllerUVX>(), 0);
    const int inFlight = Live<Urbivex::BaseBulletController>();
    EXPECT_GT(inFlight, 0) << "bullets are not told of a restart: they fly on";
    StepSeconds(1.7f);
    EXPECT_EQ(Live<Urbivex::BaseBulletController>(), 0) << "every bullet ends within its short life";
    EXPECT_EQ(bomber->bombsDropped(), 3) << "the stick stopped with the bomber";
    EXPECT_EQ(heli->volleysFired(), volleys);
    // Compared exactly, without a tolerance, since a pooled helicopter must not move at all.
    EXPECT_EQ(heli->transform()->position(), heliAt) << "a helicopter given back flies no further";
    EXPECT_EQ(Live<Urbivex::BaseWeaponController>(), 0) << "no bomb went off later";

    // The same pooled aircraft fly their whole attack again.
    BomberController* again = Launch<BomberController>(bomberT, {0, 0, 0}, 30);
    ASSERT_EQ(again, bomber) << "reused from the pool";
    engine::Transform* door = TransformUltil::FindTransformRecursive(bomber->transform(), "bayDoorLeft");
    ASSERT_NE(door, nullptr);
    // The door's swing about its hinge, in (-180, 180].
    auto swing = [door] { return std::remainder(door->localEulerAngles().z, 360.0f); };
    // Euler angles may be read as 0 to 360, so a door swung by -70 degrees can show up as 290. The
    // remainder turns 290 into -70, and 359.5 into -0.5, which still counts as shut.
    Step();
    EXPECT_NEAR(swing(), 0.0f, 1e-3f) << "the doors start shut";
    while (bomber->bombsDropped() == 0) Step();
    // The second bomb follows the first by 0.25 s, so at 0.3 s three more are still to fall and
    // the bay must be open.
    StepSeconds(0.3f);
    EXPECT_LT(swing(), -60.0f) << "the bay is open while the bombs fall";
    // Now 2 s after the first bomb. The fifth left at 4 * 0.25 = 1 s, which gives the doors a
    // second to close.
    StepSeconds(1.7f);
    // Five and not eight: the count of three from the stopped flight was cleared by the new start.
    EXPECT_EQ(bomber->bombsDropped(), 5);
    EXPECT_NEAR(swing(), 0.0f, 1.0f) << "and shut again after the last";
}

TEST_F(CityGunships, TheRotorSpinsAndEachVolleyFlashesTheMuzzles) {
    HelicopterController* heli = Launch<HelicopterController>(heliT, {0, 0, 0}, 25);
    ASSERT_NE(heli, nullptr);
    engine::Transform* rotor = TransformUltil::FindTransformRecursive(heli->transform(), "rotorMain");
    engine::Transform* flash = TransformUltil::FindTransformRecursive(heli->pointSpawnBullet.at(0), "flash");
    ASSERT_NE(rotor, nullptr);
    ASSERT_NE(flash, nullptr);
    Step();
    const engine::Quaternion before = rotor->localRotation();
    Step(3);
    EXPECT_GT(engine::math::Angle(before, rotor->localRotation()), 20.0f) << "a quick whirl";
    EXPECT_FALSE(flash->gameObject()->activeSelf()) << "no flash before the first volley";
    int flashes = 0;
    bool wasOn = false;
    while (heli->volleysFired() < 5) {
        Step();
        const bool on = flash->gameObject()->activeSelf();
        // Counts only the change from off to on, so a flash that lasts several frames is one
        // flash.
        if (on && !wasOn) ++flashes;
        wasOn = on;
    }
    // The loop ends as soon as the fifth volley is counted, so only the first four flashes are
    // sure to have been seen.
    EXPECT_GE(flashes, 4) << "a flash for each volley";
}

class CityGunshipLaunch : public CitySceneTest {};

// Here the aircraft are launched by UseWeapon in the loaded city scene instead of by the fixture,
// so the spawn, the handing over of the target and the start of the flight are tested together.
TEST_F(CityGunshipLaunch, BothButtonsAreAvailableAndATapSendsTheAircraftAcrossOverIt) {
    using W = WeaponUrbivex;
    struct Case { W weapon; const char* path; float height; };
    // The heights are those of the flight after StartFly, hence 28 for the helicopter.
    const Case cases[] = {{W::Bomber, "WeaponsUVX/Bomber", 30}, {W::Helicopter, "WeaponsUVX/Helicopter", 28}};
    StepSeconds(0.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(UrbivexMgr::CanLaunch(c.weapon)) << "its template loads, so its button is live";
        const Vector3 hit(12, 3, -20);
        mgr->UseWeapon(c.weapon, hit);
        EXPECT_GT(mgr->last_mark_spawns[static_cast<size_t>(c.weapon)], 0.0f);
        engine::GameObject* obj = SimplePool::GetLastActiveobj(engine::Template::Load(c.path));
        ASSERT_NE(obj, nullptr);
        const Vector3 u = Urbivex::CrossingDirection(hit);
        EXPECT_LT(glm::length(obj->transform().position() - (-u * 50.0f + Vector3(0, c.height, 0))), 1e-3f)
            << "told its target at once: moved from the circle of 70 to the start of its line";
        StepSeconds(1.0f);
        // Adding u * 50 measures from the start of the line, and the product with u gives the
        // distance flown along it. At -38 * u that is 12. The height drops out because u is
        // horizontal.
        EXPECT_GT(glm::dot(obj->transform().position() + u * 50.0f, u), 10.0f) << "flying towards the target";
    }
}

}  // namespace
