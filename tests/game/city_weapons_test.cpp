// The city weapons in the real "CityDestroy" scene: where each weapon of the table is
// spawned whatever the tap, the black hole's height rule, the launch gate, a launch that has
// nothing to spawn, a city change that makes every weapon ready, the thunder strike's and
// the rocket's damage fall-off measured against building thresholds, the nuclear bomb's
// orange sky that only a city change or the restart button takes back, and the black hole's
// pull speeds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_strikes/BlackHoleControllerUVX.h"
#include "game/city_strikes/RocketController.h"
#include "game/shell/GameConfig.h"
#include "support/CityWorld.h"

using engine::Vector3;
using W = WeaponUrbivex;

namespace {

// Fires weapons in the real city scene and checks where they appear, when they may fire again and
// what they do to buildings. UseWeapon is the common entry: a launch that spawns something writes
// the current time into last_mark_spawns, and a mark of -1000 stands for a weapon that is ready.
// Damage is not read directly but bracketed, by giving kiosks thresholds just under and just over
// the expected amount. A city reset clears strikes in flight, while InitMap also clears the marks
// and restores the sky.
class CityWeapons : public CitySceneTest {
protected:
    float Mark(W w) const { return mgr->last_mark_spawns[static_cast<size_t>(w)]; }
    // Searches each root object and its children. A rocket given back to its pool is inactive and
    // should not count as live.
    int LiveRockets() const {
        int n = 0;
        for (const engine::GameObject* r : world.rootObjects())
            n += static_cast<int>(r->GetComponentsInChildren<Urbivex::RocketController>().size());
        return n;
    }
    // A kiosk (3.5 x 3.7 x 3 box standing on its origin) well outside the map.
    GroupFractionController* Kiosk(const Vector3& at, int threshold) {
        // The template's own threshold is replaced, so whether the kiosk breaks depends on the
        // number given. A failed spawn comes back as null, which callers assert on before use.
        GroupFractionController* b = Spawn("MapUVX/Buildings/Kiosk", at);
        if (b) b->DamageBreakTower = threshold;
        return b;
    }
    // A whole building has one rigid body on its group object; breaking removes it, so its absence
    // is the sign used here.
    static bool Broken(const GroupFractionController& b) { return b.GetComponent<engine::Rigidbody>() == nullptr; }
    // Half the kiosk's 3.5 width. Adding it to a strike's x puts the point on the side face, and
    // anything more is the exact distance to the building.
    static constexpr float kKioskHalfX = 1.75f;
};

float Horizontal(const Vector3& p) { return std::hypot(p.x, p.z); }

TEST_F(CityWeapons, EachWeaponIsSpawnedWhereTheTableSaysWhateverTheTap) {
    const Vector3 camera(0, 60, -80);
    const Vector3 taps[] = {{10, 0, -5}, {3, 12, 7}, {-40, 3.5f, 30}};
    for (const Vector3& hit : taps) {
        SCOPED_TRACE(testing::Message() << "tap at " << hit.x << ", " << hit.y << ", " << hit.z);
        // Several places are random, so each tap is drawn twenty times and the limits must hold
        // for every draw.
        for (int draw = 0; draw < 20; ++draw) {
            struct Far { W weapon; float radius, minY, maxY; };
            for (const Far& f : {Far{W::Bomber, 70, 30, 30}, Far{W::Helicopter, 70, 25, 25}, Far{W::Dragon, 60, 19, 23}}) {
                const Vector3 p = UrbivexMgr::WeaponSpawnPlace(f.weapon, hit, camera).position;
                // The radius is measured from the world origin, not from the tap, which is how the
                // test shows that the tap has no influence on these three.
                EXPECT_NEAR(Horizontal(p), f.radius, 1e-3f) << static_cast<int>(f.weapon);
                EXPECT_GE(p.y, f.minY - 1e-4f);
                EXPECT_LE(p.y, f.maxY + 1e-4f);
            }
            const auto tornado = UrbivexMgr::WeaponSpawnPlace(W::Tornado, hit, camera);
            EXPECT_EQ(tornado.position, Vector3(hit.x, 0, hit.z)) << "on the ground below the tap";
            EXPECT_LT(engine::math::Angle(tornado.rotation, engine::math::Euler(-90, 0, 0)), 0.01f);
            const Vector3 rhino = UrbivexMgr::WeaponSpawnPlace(W::Rhino, hit, camera).position;
            // Exact equality on both axes means the rhino starts at one of four corners, never
            // elsewhere along an edge.
            EXPECT_EQ(std::abs(rhino.x), 35.0f);
            EXPECT_EQ(std::abs(rhino.z), 35.0f);
            EXPECT_EQ(rhino.y, 3.0f);
            for (W fromAbove : {W::Rocket, W::Meteroid})
                EXPECT_LE(glm::length(UrbivexMgr::WeaponSpawnPlace(fromAbove, hit, camera).position - (hit + Vector3(0, 55, 0))),
                          10.0f + 1e-4f);
            EXPECT_EQ(UrbivexMgr::WeaponSpawnPlace(W::NuclearBomb, hit, camera).position, hit + Vector3(0, 40, 0));
        }
    }
}

TEST_F(CityWeapons, TheBlackHoleRisesToHeightFiveTowardsTheCameraFromTheStreet) {
    const Vector3 camera(0, 60, -80);
    struct Case { Vector3 hit, camera; Vector3 expected; const char* what; };
    const Vector3 street(10, 0, 20);
    // For the street case the camera is 60 higher, so 5/60 of the way up the line gives (9.17, 5,
    // 11.67). With the camera at height 3 the same fraction would be 5/3, past the camera, so the
    // result stops at the camera.
    const Case cases[] = {
        {{3, 12, 7}, camera, {3, 12, 7}, "a rooftop at height 12 is kept"},
        {{3, 5.01f, 7}, camera, {3, 5.01f, 7}, "just above 5 is kept"},
        {street, camera, street + (camera - street) * (5.0f / 60.0f), "the street: height 5 on the line to the camera"},
        {street, {0, 3, -80}, {0, 3, -80}, "a camera below 5: the camera itself"},
    };
    for (const Case& c : cases) {
        const Vector3 p = UrbivexMgr::BlackHoleSpawnPoint(c.hit, c.camera);
        EXPECT_NEAR(glm::length(p - c.expected), 0.0f, 1e-4f) << c.what;
    }
    EXPECT_NEAR(UrbivexMgr::BlackHoleSpawnPoint(street, camera).y, 5.0f, 1e-4f);
    EXPECT_EQ(UrbivexMgr::WeaponSpawnPlace(W::BlackHole, street, camera).position, UrbivexMgr::BlackHoleSpawnPoint(street, camera));
}

TEST_F(CityWeapons, TwoTapsHalfASecondApartLaunchOneRocketAndAThirdAfterTheIntervalAnother) {
    const Vector3 hit(0, 0, 0);
    StepSeconds(0.2f);
    // Read before the launch and narrowed to float, the type the mark is kept in, so the two can
    // be compared.
    const float t0 = static_cast<float>(world.time.time);
    mgr->UseWeapon(W::Rocket, hit);
    EXPECT_FLOAT_EQ(Mark(W::Rocket), t0);
    EXPECT_EQ(LiveRockets(), 1);
    StepSeconds(0.5f);
    mgr->UseWeapon(W::Rocket, hit);
    EXPECT_FLOAT_EQ(Mark(W::Rocket), t0) << "still cooling down";
    EXPECT_EQ(LiveRockets(), 1);
    while (world.time.time - t0 < 1.01) Step();
    const float t2 = static_cast<float>(world.time.time);
    mgr->UseWeapon(W::Rocket, hit);
    // Only the mark is checked this time. The number of live rockets would depend on whether the
    // first one has already gone off.
    EXPECT_FLOAT_EQ(Mark(W::Rocket), t2) << "ready again after its 1 s";
}

TEST_F(CityWeapons, ALaunchWithNothingToSpawnLeavesNoMarkAndACityChangeMakesEveryWeaponReady) {
    for (W w : {W::Bomber, W::Helicopter, W::Dragon, W::Tornado, W::Rhino}) {
        // Weapons that can launch are passed over, so the loop tests just those with nothing to
        // spawn and stays valid when templates are added.
        if (UrbivexMgr::CanLaunch(w)) continue;  // the attacker's template has arrived
        mgr->UseWeapon(w, Vector3(0));
        EXPECT_EQ(Mark(w), -1000.0f) << static_cast<int>(w) << " spawned nothing, so it launched nothing";
    }
    for (W w : {W::Rocket, W::Meteroid, W::NuclearBomb, W::BlackHole, W::EarthQuake, W::Thunder})
        EXPECT_TRUE(UrbivexMgr::CanLaunch(w)) << static_cast<int>(w);
    // Moves the clock off zero; a launch at time 0 would leave a mark of 0 and fail the check that
    // marks are positive.
    StepSeconds(0.2f);
    for (W w : {W::Rocket, W::Thunder, W::EarthQuake, W::BlackHole}) mgr->UseWeapon(w, Vector3(5, 0, 5));
    for (W w : {W::Rocket, W::Thunder, W::EarthQuake, W::BlackHole}) EXPECT_GT(Mark(w), 0.0f) << static_cast<int>(w);
    mgr->InitMap(1);
    for (float mark : mgr->last_mark_spawns) EXPECT_EQ(mark, -1000.0f);
    // No time has passed since the launches, so a rocket with its 1 s interval can only be ready
    // because the city change cleared its mark.
    for (W w : {W::Rocket, W::Thunder, W::EarthQuake, W::BlackHole}) EXPECT_TRUE(mgr->IsWeaponReady(w));
}

TEST_F(CityWeapons, ThunderDealsFourHundredTwentyLessTenPerUnitToBuildings) {
    // 420 at the touching building, 410 at the one a unit away: the thresholds tell them apart.
    struct Case { float distance; int threshold; bool breaks; };
    // Damage is 420 - 10 * distance. At 1.5 units it is 405, which breaks a threshold of 400 and
    // leaves one of 410 standing; at 1 unit it is 410, between 405 and 415.
    const Case cases[] = {{0, 415, true}, {1, 415, false}, {1, 405, true}, {0, 425, false}, {1.5f, 400, true}, {1.5f, 410, false}};
    float z = 0;
    for (const Case& c : cases) {
        const Vector3 at(220, 0, z);
        z += 12;
        GroupFractionController* b = Kiosk(at, c.threshold);
        ASSERT_NE(b, nullptr);
        Step();
        const float tNow = static_cast<float>(world.time.time);
        // The cases follow each other within a step or so, far inside the cooldown, so the mark is
        // put back by hand or the next strike would be refused.
        mgr->last_mark_spawns[static_cast<size_t>(W::Thunder)] = -1000;
        // Height 1.85 is the middle of the 3.7 high box, so the nearest point of the kiosk lies
        // straight across and the distance is purely along x.
        mgr->UseWeapon(W::Thunder, at + Vector3(kKioskHalfX + c.distance, 1.85f, 0));
        EXPECT_FLOAT_EQ(Mark(W::Thunder), tNow);
        EXPECT_EQ(Broken(*b), c.breaks) << "d " << c.distance << " threshold " << c.threshold;
        // Checked for standing and broken kiosks alike: the fire chance is set whether or not the
        // threshold is reached.
        EXPECT_EQ(b->percentFiring, 8.0f);
    }
}

TEST_F(CityWeapons, ARocketsDamageFallsThirtyFromCentreToEdge) {
    // F 200, R 10: the building whose nearest point is 5 away takes 185, one at the centre 200.
    struct Case { float distance; int threshold; bool breaks; };
    // Damage is 200 - 30 * distance / 10. Five units away that is 185, between 180 and 190; at the
    // face it is the full 200, between 199 and 201.
    const Case cases[] = {{5, 180, true}, {5, 190, false}, {0, 199, true}, {0, 201, false}};
    float z = 0;
    const engine::Template* t = engine::Template::Load("WeaponsUVX/Smallrocket");
    ASSERT_NE(t, nullptr);
    for (const Case& c : cases) {
        const Vector3 at(260, 0, z);
        // Kiosks 30 apart and 3 deep leave 27 between them, so a blast of radius 10 cannot reach
        // the neighbours.
        z += 30;
        GroupFractionController* b = Kiosk(at, c.threshold);
        ASSERT_NE(b, nullptr);
        Step();
        engine::GameObject* obj = SimplePool::Spawn(t, at + Vector3(0, 30, 0), engine::math::identity);
        auto* rocket = obj->GetComponent<Urbivex::RocketController>();
        // Set after spawning, so the expected numbers do not depend on the template's own values.
        rocket->damage = 200, rocket->radius = 10;
        // The blast point is handed over directly; the rocket's flight plays no part in the
        // measurement.
        rocket->Explode(at + Vector3(kKioskHalfX + c.distance, 1.85f, 0));
        EXPECT_FALSE(obj->activeSelf()) << "the rocket goes back to the pool";
        EXPECT_EQ(Broken(*b), c.breaks) << "d " << c.distance << " threshold " << c.threshold;
    }
}

TEST_F(CityWeapons, TheNuclearSkyStaysOrangeThroughAResetUntilTheCityChanges) {
    EXPECT_EQ(world.sceneSettings.ambientColor, GameConfig::ColorDefaultEnvironment);
    // The threshold is far above the damage the other strikes deal here, so breaking shows that
    // the bomb does not go by thresholds.
    GroupFractionController* b = Kiosk({300, 0, 0}, 100000);
    ASSERT_NE(b, nullptr);
    Step();
    mgr->UseWeapon(W::NuclearBomb, Vector3(300, 3.7f, 0));
    EXPECT_GT(Mark(W::NuclearBomb), 0.0f);
    // Time for the bomb to come down, as it is spawned 40 units above the tap.
    StepSeconds(4.0f);
    EXPECT_EQ(world.sceneSettings.ambientColor, GameConfig::ColorFireEnvironment) << "the bomb fell and went off";
    EXPECT_TRUE(Broken(*b)) << "broken outright whatever its threshold";
    EXPECT_EQ(b->percentFiring, 6.0f);
    RaiseCityReset();
    Step();
    EXPECT_EQ(world.sceneSettings.ambientColor, GameConfig::ColorFireEnvironment) << "a plain reset keeps the sky";
    mgr->InitMap(0);
    EXPECT_EQ(world.sceneSettings.ambientColor, GameConfig::ColorDefaultEnvironment);
}

TEST_F(CityWeapons, TheBlackHoleSetsPiecesFlyingAtTheCentreAtItsPullSpeed) {
    using B = Urbivex::BlackHoleControllerUVX;
    struct Case { float radius, distance; Vector3 velocity; float speed; };
    // The base is radius - distance held between 1 and 5: 4 - 1 gives 3, 4 - 3.5 gives 0.5 and is
    // raised to 1, and 12 - 2 gives 10 and is cut to 5. Vertical motion is added after that limit,
    // 3 / 1.5 or 2.2 / 1.1, so the total can reach 7.
    const Case cases[] = {
        {4, 1, {0, 0, 0}, 3},          // base = radius - distance
        {4, 3.5f, {0, 0, 0}, 1},       // raised to the minimum
        {12, 2, {0, 0, 0}, 5},         // lowered to the maximum
        {12, 2, {0, 3, 0}, 5 + 2},     // rising: speed / 1.5 on top
        {12, 2, {0, -2.2f, 0}, 5 + 2}, // falling: speed / 1.1 on top
    };
    for (const Case& c : cases)
        EXPECT_NEAR(B::PullSpeed(c.radius, c.distance, c.velocity), c.speed, 1e-4f) << c.radius << " " << c.distance;

    // A real black hole pulls nothing for its first 0.2 s, then draws a loose piece in.
    GroupFractionController* b = Kiosk({340, 0, 0}, 1);
    ASSERT_NE(b, nullptr);
    b->ForceBreak();
    StepSeconds(1.5f);  // the pieces settle
    engine::Rigidbody* piece = nullptr;
    for (engine::Transform* f : b->transform()->children())
        if (auto* rb = f->gameObject()->GetComponent<engine::Rigidbody>(); rb && !rb->isKinematic) piece = rb;
    ASSERT_NE(piece, nullptr);
    // Placed above the settled piece, so that moving towards it means rising against gravity and
    // cannot be mistaken for falling.
    const Vector3 centre = piece->position() + Vector3(0, 4, 0);
    mgr->UseWeapon(W::BlackHole, centre);
    // Ends inside the 0.2 s wait; the further 0.3 s below ends well after it.
    StepSeconds(0.1f);
    EXPECT_LT(glm::length(piece->velocity()), 1.0f) << "not yet pulled";
    StepSeconds(0.3f);
    const Vector3 v = piece->velocity();
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.8 allows
    // about 37 degrees off the straight line.
    EXPECT_GT(glm::dot(glm::normalize(v), glm::normalize(centre - piece->position())), 0.8f) << "drawn at the centre";
}

TEST_F(CityWeapons, ARestartClearsEveryStrikeInFlightAndNoneGoesOffLater) {
    StepSeconds(0.2f);
    for (W w : {W::Rocket, W::Meteroid, W::NuclearBomb, W::BlackHole}) mgr->UseWeapon(w, Vector3(0, 0, 0));
    Step();
    // Counts by the weapons' common base class, so one search finds all four kinds.
    auto live = [&] {
        int n = 0;
        for (const engine::GameObject* r : world.rootObjects())
            n += static_cast<int>(r->GetComponentsInChildren<Urbivex::BaseWeaponController>().size());
        return n;
    };
    EXPECT_EQ(live(), 4);
    RaiseCityReset();
    EXPECT_EQ(live(), 0) << "all back in their pools in the same frame";
    // Taken after the reset, as the reference for the wait below: a bomb going off later would
    // change the ambient colour.
    const float sky = world.sceneSettings.ambientColor.r;
    StepSeconds(3.0f);
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(world.sceneSettings.ambientColor.r, sky) << "the bomb given back never went off";
    // A pool exists only once something has been spawned from its template, so a null result
    // proves that no explosion was ever shown, even one already over.
    for (const char* effect : {"EffectsUVX/RocketExplosion", "EffectsUVX/MeteorExplosion", "EffectsUVX/NuclearExplosion"})
        EXPECT_EQ(SimplePool::FindPool(engine::Template::Load(effect)), nullptr) << effect << " was never spawned";
}

}  // namespace
