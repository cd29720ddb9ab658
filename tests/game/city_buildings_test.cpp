// Breakable buildings of the city on the real content templates and the real Bullet world:
// the break threshold, accumulated damage, explosions on whole and broken buildings, the
// reset back to every recorded pose, settling, earthquake wear and the loose pieces coming
// to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/StaticBatchRenderer.h"
#include "game/city/CityEvents.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_strikes/FireEffectController.h"
#include "support/CityWorld.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Each test spawns a building from its template, drives it with damage, blasts, quakes or resets,
// steps the world and reads the outcome from the building and the rigid bodies of its pieces. A
// missing Rigidbody on the building itself is the sign that it broke. The isBreaked flag is wider:
// it is also true while a whole building settles after a spawn or a reset. A test that needs an
// armed building therefore calls ResetDefaultPos and lets more than two seconds pass first.
// Sleeping and waking of the pieces tells held or resting rubble from rubble on the move.
class CityBuildings : public CityWorldTest {};

// AddDamage sums over calls, while each ImpactDamage is judged on its own, and both must exceed
// the threshold rather than reach it. Four bullets give 4 * 60 = 240, which stays under 250; the
// fifth makes 300 and breaks the kiosk. Three blows of 200 total 600 and still do nothing.
TEST_F(CityBuildings, BreaksOnlyAboveItsThreshold) {
    struct Case {
        const char* what;
        std::vector<float> impacts;   // ImpactDamage calls
        std::vector<float> added;     // AddDamage calls
        int threshold;
        bool broken;
    };
    const Case cases[] = {
        {"a blow of exactly the threshold", {250}, {}, 250, false},
        {"one unit more", {251}, {}, 250, true},
        {"four bullets of 60", {}, {60, 60, 60, 60}, 250, false},
        {"five bullets of 60", {}, {60, 60, 60, 60, 60}, 250, true},
        {"many blows below the threshold do not add up", {200, 200, 200}, {}, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupFractionController* b = Spawn("MapUVX/Buildings/Kiosk", {0, 0.01f, 0});
        // Overrides the template's own value, so the numbers in the table decide the outcome.
        b->DamageBreakTower = c.threshold;
        for (float d : c.impacts) b->ImpactDamage(d);
        for (float d : c.added) b->AddDamage(d);
        // The body vanishing and the pieces coming loose are two sides of one break, so both are
        // compared with the same expectation.
        EXPECT_EQ(b->GetComponent<engine::Rigidbody>() == nullptr, c.broken);
        EXPECT_EQ(LooseFractions(*b) > 0, c.broken);
        // The next case spawns at the same spot, so this kiosk has to be gone before then.
        world.Destroy(b->gameObject());
        Step();
    }
}

TEST_F(CityBuildings, WholeIsOneBodyAndBrokenIsFreePieces) {
    GroupFractionController* b = Spawn("MapUVX/Buildings/Apartment", {0, 0.01f, 0});
    // A building of few pieces would make the loops below prove little.
    ASSERT_GT(b->transform()->childCount(), 40);
    auto* batch = b->GetComponent<engine::StaticBatchRenderer>();
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(batch->combined());
    auto* body = b->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass, GroupFractionController::kWholeMass);
    // While the building is whole its pieces take no part in the physics: their bodies are
    // kinematic and their colliders off, and the single body on the parent stands for them all.
    for (engine::Transform* f : b->transform()->children()) {
        EXPECT_TRUE(f->gameObject()->GetComponent<engine::Rigidbody>()->isKinematic);
        EXPECT_FALSE(f->gameObject()->GetComponent<engine::Collider>()->enabled());
        EXPECT_EQ(f->gameObject()->tag, "debris");
    }
    b->ForceBreak();
    Step();
    EXPECT_EQ(b->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_FALSE(batch->combined());
    EXPECT_TRUE(b->isBreaked);
    // The colliders of the whole building must go off with the break; left on, they would still
    // fill the space where the freed pieces now move.
    for (engine::Collider* c : b->gameObject()->GetComponents<engine::Collider>()) EXPECT_FALSE(c->enabled());
    EXPECT_EQ(LooseFractions(*b), b->transform()->childCount());
}

// The first kiosk must be armed and stay whole, so the blast moves its single body. The second is
// never reset, which shows that a strong enough blast also breaks a building that is still
// settling, and that the same call then throws the freed pieces.
TEST_F(CityBuildings, ExplosionPushesAnArmedBuildingAndThrowsLoosePieces) {
    GroupFractionController* whole = Spawn("MapUVX/Buildings/Kiosk", {0, 0.01f, 0});
    whole->ResetDefaultPos();
    StepSeconds(2.2f);
    ASSERT_FALSE(whole->isBreaked) << "settled and armed after 2 s";
    // Taken after settling, so the small drop from the spawn height is not mistaken for a push.
    const Vector3 before = whole->transform()->position();
    // The blast sits 3 units to the -x side, so the push has to show up as a gain in x.
    whole->ExplosionDamage(100, 10, before + Vector3(-3, 0.5f, 0));  // too weak to break
    StepSeconds(0.3f);
    EXPECT_NE(whole->GetComponent<engine::Rigidbody>(), nullptr) << "not broken";
    EXPECT_GT(whole->transform()->position().x - before.x, 0.05f) << "pushed away from the blast";

    GroupFractionController* other = Spawn("MapUVX/Buildings/Kiosk", {20, 0.01f, 0});
    const Vector3 centre = other->transform()->position() + Vector3(0, 1.5f, 0);
    other->ExplosionDamage(600, 8, centre);  // breaks it, then throws its pieces
    StepSeconds(0.25f);
    int away = 0;
    for (engine::Transform* f : other->transform()->children()) {
        const Vector3 d = f->position() - centre;
        const Vector3 v = f->gameObject()->GetComponent<engine::Rigidbody>()->velocity();
        // A positive dot product means the piece moves outward from the blast, and the speed limit
        // drops pieces that barely stir. For d = (1, 0, 0) and v = (2, -3, 0) the product is 2 and
        // the speed about 3.6, so a piece that is also falling still counts.
        if (glm::dot(d, v) > 0 && glm::length(v) > 1.0f) ++away;
    }
    EXPECT_GT(away, other->transform()->childCount() / 2) << "most pieces fly away from the blast";
}

TEST_F(CityBuildings, ResetPutsEveryFractionBackAtItsRecordedPose) {
    GroupFractionController* b = Spawn("MapUVX/Buildings/CornerShop", {3, 0.01f, -2});
    std::vector<Vector3> pos;
    std::vector<engine::Quaternion> rot;
    // Recorded before the first step, so these are the spawned poses, untouched by physics. They
    // are local poses, which stay comparable even if the building itself shifts.
    for (engine::Transform* t : b->trChilds) pos.push_back(t->localPosition()), rot.push_back(t->localRotation());
    // Makes the blast start fires, so that the reset has some to put out.
    b->percentFiring = 100;
    b->ExplosionDamage(900, 8, b->transform()->position() + Vector3(0.4f, 1, 0.2f));
    StepSeconds(1.5f);
    int moved = 0;
    // Each comparison adds 0 or 1. More than ten pieces have to be displaced, or the reset would
    // have nothing to prove.
    for (size_t i = 1; i < b->trChilds.size(); ++i) moved += glm::length(b->trChilds[i]->localPosition() - pos[i]) > 0.2f;
    ASSERT_GT(moved, 10) << "the blast scattered the pieces";
    ASSERT_GT(LiveFires(), 0);

    RaiseCityReset();
    for (size_t i = 0; i < b->trChilds.size(); ++i) {
        SCOPED_TRACE(b->trChilds[i]->gameObject()->name);
        EXPECT_LT(glm::length(b->trChilds[i]->localPosition() - pos[i]), 1e-5f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped; 1 and -1 both mean an identical pose.
        EXPECT_GT(std::abs(glm::dot(b->trChilds[i]->localRotation(), rot[i])), 1 - 1e-5f);
    }
    EXPECT_EQ(LiveFires(), 0) << "no fire survives a reset";
    // The flag is true here although the building is whole again, as the zero loose pieces and the
    // combined batch below show.
    EXPECT_TRUE(b->isBreaked) << "settling";
    EXPECT_EQ(b->cntDamage, 0);
    EXPECT_EQ(b->percentFiring, 0);
    EXPECT_EQ(LooseFractions(*b), 0);
    EXPECT_TRUE(b->GetComponent<engine::StaticBatchRenderer>()->combined());
    // The two waits straddle the two second limit: 1.9 s is still inside it, and 1.9 + 0.2 = 2.1 s
    // is past it.
    StepSeconds(1.9f);
    EXPECT_TRUE(b->isBreaked) << "ignores contacts for 2 s";
    StepSeconds(0.2f);
    EXPECT_FALSE(b->isBreaked) << "armed again";
    // Still in place after its pieces were put back and it settled.
    for (size_t i = 1; i < b->trChilds.size(); ++i) EXPECT_LT(glm::length(b->trChilds[i]->localPosition() - pos[i]), 1e-4f);
}

// Four kiosks, 12 units apart, stand for the four states a quake can meet: armed, settling, broken
// with its rubble at rest, and broken a moment ago. The order of the calls sets these up, so the
// last one is broken only after the long wait that puts the other rubble to sleep.
TEST_F(CityBuildings, EarthquakeWearsArmedBuildingsAndShakesLoosePieces) {
    GroupFractionController* armed = Spawn("MapUVX/Buildings/Kiosk", {0, 0.01f, 0});
    armed->ResetDefaultPos();
    GroupFractionController* settling = Spawn("MapUVX/Buildings/Kiosk", {12, 0.01f, 0});
    GroupFractionController* broken = Spawn("MapUVX/Buildings/Kiosk", {24, 0.01f, 0});
    GroupFractionController* fresh = Spawn("MapUVX/Buildings/Kiosk", {36, 0.01f, 0});
    StepSeconds(2.2f);
    broken->ForceBreak();
    StepSeconds(3.0f);
    ASSERT_FALSE(armed->isBreaked);
    ASSERT_TRUE(settling->isBreaked) << "a plain building settles until the first reset";
    for (engine::Transform* f : broken->transform()->children())
        ASSERT_TRUE(f->gameObject()->GetComponent<engine::Rigidbody>()->IsSleeping()) << "its rubble has come to rest";
    fresh->ForceBreak();  // its pieces stand freed and awake, nothing pushing them yet
    Step();
    RaiseEarthQuake(25);
    // The wear of one quake is accepted as a range, at least 1 and under 60, not as one exact
    // figure.
    EXPECT_GE(armed->cntDamage, 1);
    EXPECT_LT(armed->cntDamage, 60);
    EXPECT_EQ(settling->cntDamage, 0) << "no wear while settling";
    // Quakes are raised back to back with no step between, and the loop ends as soon as the body
    // is gone. The loose pieces get these quakes too, so the sleeping rubble has to ignore every
    // one of them.
    for (int i = 0; i < 20 && armed->GetComponent<engine::Rigidbody>(); ++i) RaiseEarthQuake(25);
    EXPECT_EQ(armed->GetComponent<engine::Rigidbody>(), nullptr) << "worn down until it broke";
    StepSeconds(0.05f);  // forces act over the next fixed step
    int moving = 0;
    for (engine::Transform* f : fresh->transform()->children())
        moving += glm::length(f->gameObject()->GetComponent<engine::Rigidbody>()->velocity()) > 0.05f;
    EXPECT_GT(moving, fresh->transform()->childCount() / 2) << "loose pieces on the move jump";
    int woken = 0;
    for (engine::Transform* f : broken->transform()->children())
        woken += !f->gameObject()->GetComponent<engine::Rigidbody>()->IsSleeping();
    EXPECT_EQ(woken, 0) << "rubble at rest is left asleep";
}

TEST_F(CityBuildings, LoosePiecesComeToRest) {
    GroupFractionController* b = Spawn("MapUVX/Buildings/Apartment", {0, 0.01f, 0});
    b->ExplosionDamage(900, 8, b->transform()->position() + Vector3(0.5f, 2, 0.3f));
    float asleepAt = -1;
    // 8 * 50 steps of 0.02 s make 8 s. The loop stops at the first step that finds all pieces
    // asleep, and asleepAt stays at -1 if none does.
    for (int i = 0; i < 8 * 50 && asleepAt < 0; ++i) {
        world.Step(0.02f);
        int awake = 0;
        for (engine::Transform* f : b->transform()->children())
            awake += !f->gameObject()->GetComponent<engine::Rigidbody>()->IsSleeping();
        if (awake == 0) asleepAt = static_cast<float>(i + 1) * 0.02f;
    }
    EXPECT_GT(asleepAt, 0) << "every piece asleep within 8 s";
}

// A break holds each piece where it stands until something moves it, and lets go of what is
// left within the let-go span; nothing is left hanging in the air, and a building broken on
// its way down holds nothing.
TEST_F(CityBuildings, ABreakHoldsWhatNothingMovedAndLetsItGoSoon) {
    // The longest time after a break that a piece may still be held.
    const float letGo = GroupFractionController::kLetGoDelay + GroupFractionController::kLetGoSpan;
    // Counts sleeping bodies directly, as a check on the building's own HeldFractions that does
    // not rely on its bookkeeping.
    auto holdsAt = [](const GroupFractionController& b) {
        int held = 0;
        for (engine::Transform* f : b.transform()->children()) held += f->gameObject()->GetComponent<engine::Rigidbody>()->IsSleeping();
        return held;
    };
    struct Case {
        const char* what;
        Vector3 blast;  // from the building's base; y < 0: no blast
        bool allHeld;   // right after the break; else the blast threw some and held others
    };
    const Case cases[] = {
        {"a blast at the foot of an office block", {0.5f, 1, 0.3f}, false},
        {"a blow without a blast", {0, -1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupFractionController* b = Spawn("MapUVX/Buildings/OfficeBlock", {0, 0.01f, 0});
        // Lets the building land and come to rest first, because one that breaks while falling
        // holds nothing.
        StepSeconds(0.5f);
        if (c.blast.y < 0)
            b->ImpactDamage(static_cast<float>(b->DamageBreakTower) + 1);
        else
            b->ExplosionDamage(900, 8, b->transform()->position() + c.blast);
        EXPECT_EQ(LooseFractions(*b), b->transform()->childCount()) << "every piece is free";
        const int pieces = b->transform()->childCount();
        if (c.allHeld) {
            EXPECT_EQ(b->HeldFractions(), pieces);
        } else {
            // The division is in whole numbers: with 64 pieces, pieces / 10 is 6, so between 7 and
            // 57 may be held. Both limits matter, as the blast must throw some pieces and leave
            // others standing.
            EXPECT_GT(b->HeldFractions(), pieces / 10);
            EXPECT_LT(b->HeldFractions(), pieces - pieces / 10);
        }
        EXPECT_EQ(holdsAt(*b), b->HeldFractions()) << "held pieces sleep";
        b->ImpactDamage(static_cast<float>(b->DamageBreakTower) + 1);  // breaking again lets nothing go
        EXPECT_EQ(holdsAt(*b), b->HeldFractions());
        StepSeconds(letGo + 0.05f);
        EXPECT_EQ(b->HeldFractions(), 0) << "all let go within the span";
        // Time for the released pieces to fall and settle before their resting places are noted.
        StepSeconds(6);
        // Rubble that hangs in the air falls as soon as it is woken; rubble at rest stays.
        std::vector<Vector3> rest;
        for (engine::Transform* f : b->transform()->children()) {
            rest.push_back(f->position());
            f->gameObject()->GetComponent<engine::Rigidbody>()->WakeUp();
        }
        // With gravity near 9.8, half a second of free fall is about 1.2 units, far more than the
        // 0.3 allowed below for pieces that merely shift when woken.
        StepSeconds(0.5f);
        for (size_t i = 0; i < rest.size(); ++i) {
            engine::Transform* f = b->transform()->children()[i];
            SCOPED_TRACE(f->gameObject()->name);
            EXPECT_GT(f->position().y - rest[i].y, -0.3f) << "was hanging in the air";
        }
        world.Destroy(b->gameObject());
        Step();
    }

    GroupFractionController* falling = Spawn("MapUVX/Buildings/Kiosk", {30, 12, 0});
    // Starting 12 units up, the kiosk has dropped less than a unit by now at ordinary gravity, so
    // it breaks in mid-air with speed already on it.
    StepSeconds(0.4f);
    ASSERT_LT(falling->GetComponent<engine::Rigidbody>()->velocity().y, -2.0f);
    falling->ForceBreak();
    EXPECT_EQ(falling->HeldFractions(), 0) << "a building breaking in the air comes apart in the air";
    Step();
    int asleep = 0;
    for (engine::Transform* f : falling->transform()->children()) asleep += f->gameObject()->GetComponent<engine::Rigidbody>()->IsSleeping();
    EXPECT_EQ(asleep, 0);
}

}  // namespace
