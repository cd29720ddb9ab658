// Planet blasts: the shockwave of the beam ships, the electric bomb and its detonation, and
// the nuclear-blast effect scripts, in the strike test world.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/planet/SurfacePainter.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/planet_strikes/ElectricBomb.h"
#include "game/planet_strikes/ElectricExplosionEffect.h"
#include "game/planet_strikes/Nuclear_bomb.h"
#include "game/planet_strikes/RocketController.h"
#include "game/planet_strikes/ShockwaveEffect.h"
#include "game/shell/SimplePool.h"
#include "support/StrikeWorld.h"

using engine::GameObject;
using engine::Vector3;
using engine::math::identity;
using strike_test::StrikeWorld;

namespace {

// Counts frames and reads the radius the wave leaves in the planet's decal painter after each one.
// The painter belongs to the planet and keeps its last values, so it shows what the wave wrote,
// and also that it wrote nothing in the shield case.
TEST_F(StrikeWorld, ShockwaveClearsAGrowingPatchForItsLifetime) {
    // Frames of 1/64 s add up exactly, so the radii are known to the float.
    constexpr float dt = 1.0f / 64;
    struct Case {
        bool clear;
    };
    const engine::Template* t = Load("Effects/EffectLaserDestroyShockWave");
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.clear ? "on the planet" : "on a shield");
        SurfaceDecalPainter* painter = planet->decalPainter;
        // Both values are set to something the wave would not leave: a radius still at 0 proves
        // that nothing was painted, and a hardness that changes from 1 to 0.6 proves that the wave
        // set it.
        painter->radius = 0;
        painter->hardness = 1;
        GameObject* fx = SimplePool::Spawn(t, {0, 0, -5.1f}, identity);
        auto* wave = fx->GetComponent<Orbivex::ShockwaveEffect>();
        ASSERT_NE(wave, nullptr);
        // Set after Spawn, because spawning puts the flag back to true; the reuse check at the end
        // relies on that, since the last wave before it ran with false.
        wave->isClearSurface = c.clear;
        EXPECT_FLOAT_EQ(wave->time_temp, 0.0f);
        std::vector<float> radii;
        int frames = 0;
        while (fx->activeSelf() && frames < 1000) {
            world.Step(dt);
            ++frames;
            // The frame that gives the effect back is left out, so this list is one shorter than
            // the frame count.
            if (fx->activeSelf()) radii.push_back(painter->radius);
        }
        ASSERT_FALSE(fx->activeSelf());
        // Alive while time_temp <= timeClear: the frame that passes it gives the effect back.
        const int lifeFrames = static_cast<int>(wave->timeClear / dt);
        // With a timeClear of 0.5, for example, frame 32 brings the clock to exactly 0.5 and the
        // wave is still alive; frame 33 passes it and ends the wave. That makes 33 frames and 32
        // radii.
        EXPECT_EQ(frames, lifeFrames + 1);
        ASSERT_EQ(static_cast<int>(radii.size()), lifeFrames);
        if (c.clear) {
            // The radius grows in a straight line with time. In the same example the 16th frame is
            // at 0.25 seconds, so it paints half of maxRadiusClear.
            for (size_t i = 0; i < radii.size(); ++i)
                EXPECT_NEAR(radii[i], wave->maxRadiusClear * (i + 1) * dt / wave->timeClear, 1e-4f) << "frame " << i;
            EXPECT_FLOAT_EQ(painter->hardness, 0.6f);
        } else {
            for (float r : radii) EXPECT_EQ(r, 0.0f) << "a shockwave on a shield never touches the planet";
        }
    }
    // A reused shockwave starts its clock again.
    GameObject* again = SimplePool::Spawn(t, {0, 0, -5.1f}, identity);
    EXPECT_FLOAT_EQ(again->GetComponent<Orbivex::ShockwaveEffect>()->time_temp, 0.0f);
    EXPECT_TRUE(again->GetComponent<Orbivex::ShockwaveEffect>()->isClearSurface);
    // The pool's next id is one more than the number of objects it has made, so 2 means that all
    // three spawns used the same object.
    EXPECT_EQ(SimplePool::FindPool(t)->nextId, 2) << "the first one came back";
}

// The electric bomb thrown from `from` at the planet centre.
GameObject* ThrowBomb(const engine::Template* t, Vector3 from) {
    // Spawning only places the bomb; FlyToTarget is what sends it off, so it has to follow the
    // spawn, also when the pool hands out a bomb that has flown before.
    GameObject* bomb = SimplePool::Spawn(t, from, identity);
    bomb->GetComponent<Orbivex::ElectricBomb>()->FlyToTarget({0, 0, 0});
    return bomb;
}

// Adds the bomb's templates to the strike world. The tests use them as keys to ask the pools how
// many bombs, blasts and flashes are active or waiting.
class BombWorld : public StrikeWorld {
protected:
    void SetUp() override {
        // The base set-up comes first, since the prefab manager used below is reached through the
        // root it provides.
        StrikeWorld::SetUp();
        bombTemplate = Load("Weapons/ElectricBomb");
        blastTemplate = Load("Effects/ElectricExplosion");
        flashTemplate = root->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion);
    }
    // Steps until the bomb has landed (its first contact); false if it never does.
    bool UntilLanded(GameObject* bomb) {
        auto* b = bomb->GetComponent<Orbivex::ElectricBomb>();
        // isFirstTrigger stays true in flight and drops at the first contact, whether with the
        // planet or with a shield, so both kinds of landing end the wait. The limit of 400 frames
        // keeps a bomb that misses from hanging the test.
        return StepUntil([&] { return !b->isFirstTrigger; }, 400);
    }
    const engine::Template* bombTemplate = nullptr;
    const engine::Template* blastTemplate = nullptr;
    const engine::Template* flashTemplate = nullptr;
};

// Only the first contact may carve and flash. The voxel count taken after landing is the
// reference: it has to be unchanged after two more falls back to the ground.
TEST_F(BombWorld, BombFliesFastFallsInAndCarvesOnceHoweverOftenItBounces) {
    GameObject* bomb = ThrowBomb(bombTemplate, {0, 0, -20});
    auto* body = bomb->GetComponent<engine::Rigidbody>();
    EXPECT_NEAR(glm::length(body->velocity()), 15.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(bomb->transform().forward(), Vector3(0, 0, 1)), 1.0f, 1e-4f) << "faces where it flies";
    const int64_t whole = volume->solidVoxelCount();
    ASSERT_TRUE(UntilLanded(bomb));
    const double landed = world.time.time;
    EXPECT_LT(glm::length(body->velocity()), 1.0f) << "it stops where it lands";
    EXPECT_EQ(ActiveOf(flashTemplate), 1) << "a flash where it lands";
    const int64_t holed = volume->solidVoxelCount();
    EXPECT_LT(holed, whole) << "a small hole at once";

    // Kick it up twice: each time the pull brings it back for another contact.
    int contacts = 0;
    for (int kick = 0; kick < 2; ++kick) {
        Step(6);
        // The planet's centre is the origin, so the normalized position is the local up direction
        // and the kick sends the bomb straight away from the ground, whatever side it lies on.
        body->SetVelocity(glm::normalize(bomb->transform().position()) * 1.6f);
        Step(10);
        const float out = glm::length(bomb->transform().position());
        // The fall is recognised by distance: the bomb has to come 0.1 closer to the centre than
        // it was ten frames after the kick. Without the pull it would keep drifting outward and
        // the wait would run out.
        ASSERT_TRUE(StepUntil([&] { return glm::length(bomb->transform().position()) < out - 0.1f; }, 120))
            << "pulled back toward the centre";
        ++contacts;
    }
    // The detonation carves too, so the voxel comparison below means something only if everything
    // so far happened before it.
    ASSERT_LT(world.time.time - landed, Orbivex::ElectricBomb::timeDetonate) << "all before the detonation";
    EXPECT_EQ(contacts, 2);
    EXPECT_EQ(volume->solidVoxelCount(), holed) << "the bounces carved nothing";
    EXPECT_EQ(ActiveOf(flashTemplate) <= 1, true) << "nor flashed again";
}

// Dropped from a different side than in the other tests, so the blast's place cannot match by a
// fixed direction. The delay runs from the landing, not from the throw, and is allowed two frames
// of slack.
TEST_F(BombWorld, DetonationComesThreeSecondsAfterLandingWhereTheBombLies) {
    GameObject* bomb = ThrowBomb(bombTemplate, {0, 14, 0});
    ASSERT_TRUE(UntilLanded(bomb));
    const double landed = world.time.time;
    ASSERT_TRUE(StepUntil([&] { return !bomb->activeSelf(); }, 400));
    EXPECT_NEAR(world.time.time - landed, 3.0, 2 * strike_test::kDt);
    GameObject* blast = SimplePool::GetLastActiveobj(blastTemplate);
    ASSERT_NE(blast, nullptr);
    // The bomb is already inactive here, but its transform still holds the place where it lay,
    // which is where the blast must have appeared.
    EXPECT_NEAR(glm::length(blast->transform().position() - bomb->transform().position()), 0.0f, 1e-4f);
    EXPECT_EQ(SimplePool::FindPool(bombTemplate)->inactive.size(), 1u);
}

// Builds its own blast templates so that radius and time are known, then compares each frame with
// the ease-out curve. With radius 3 and time 1, frame 50 is at t = 0.5: the sine gives 0.7071, the
// current radius is about 2.12 and the painted one about 1.91.
TEST_F(BombWorld, DetonationCarvesAGrowingSphereEveryFrameForItsTime) {
    struct Case {
        float radiusExplosion, timeExplosion;
    };
    constexpr float dt = 1.0f / 100;
    std::vector<std::shared_ptr<engine::Template>> templates;  // alive, so no pool is mistaken for another
    for (const Case c : {Case{3, 1}, Case{2, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radiusExplosion << ", time " << c.timeExplosion);
        auto tmpl = templates.emplace_back(engine::Template::Create("Blast"));
        auto* proto = tmpl->root().AddComponent<Orbivex::ElectricExplosionEffect>();
        // The values go on the prototype before Spawn, so the instance has them from its first
        // moment and the growth is never started with the defaults.
        proto->radiusExplosion = c.radiusExplosion;
        proto->timeExplosion = c.timeExplosion;
        SurfaceDecalPainter* painter = planet->decalPainter;
        painter->radius = 0;
        const int64_t before = volume->solidVoxelCount();
        GameObject* fx = SimplePool::Spawn(tmpl.get(), {0, 0, -5.0f}, identity);
        auto* effect = fx->GetComponent<Orbivex::ElectricExplosionEffect>();
        std::vector<float> painted;
        int frames = 0;
        while (fx->activeSelf() && frames < 500) {
            world.Step(dt);
            ++frames;
            // Recorded before the active check, so the frame that gives the effect back counts as
            // well; it is the one that must have reached the full size.
            painted.push_back(painter->radius);
            if (fx->activeSelf()) {
                // OutSine from 0 to the full radius over the effect's time, painted at 0.9 of it.
                const float t = std::min(1.0f, frames * dt / c.timeExplosion);
                EXPECT_NEAR(effect->currentRadius(), c.radiusExplosion * std::sin(t * 1.5707963f), 0.02f) << frames;
                EXPECT_NEAR(painter->radius, 0.9f * effect->currentRadius(), 1e-4f) << frames;
            }
        }
        ASSERT_FALSE(fx->activeSelf());
        EXPECT_NEAR(frames * dt, c.timeExplosion, 1.5 * dt);
        // A larger sphere every frame (the ease flattens out only in the last frames).
        for (size_t i = 1; i < painted.size() * 9 / 10; ++i) EXPECT_GT(painted[i], painted[i - 1]) << "frame " << i;
        for (size_t i = 1; i < painted.size(); ++i) EXPECT_GE(painted[i], painted[i - 1]) << "frame " << i;
        // The last painted sphere is 0.9 of the full radius: 2.7 in the first case and 1.8 in the
        // second.
        EXPECT_NEAR(painted.back(), 0.9f * c.radiusExplosion, 1e-3f);
        EXPECT_FLOAT_EQ(painter->hardness, 2.0f);
        EXPECT_LT(volume->solidVoxelCount(), before);
        // The next case needs a whole planet to compare with, and a reset takes some frames to
        // fill the voxels again, so it is given 40 before the loop goes on.
        planet->ResetPlanet(0);
        Step(40);
    }
}

// The shield ship stands at z -10, between the bomb's start at -22 and the planet. The bomb has to
// stop there, deliver a single hit of 70 and carve nothing, yet its delay still runs and ends in a
// blast.
TEST_F(BombWorld, BombOnAShieldHurtsOnlyTheShipAndStillDetonates) {
    strike_test::ShieldTarget* shieldShip = MakeShieldShip(-10);
    Step();
    const int64_t whole = volume->solidVoxelCount();
    GameObject* bomb = ThrowBomb(bombTemplate, {0, 0, -22});
    ASSERT_TRUE(UntilLanded(bomb));
    EXPECT_NEAR(bomb->transform().position().z, -10.0f, 0.8f);
    ASSERT_EQ(shieldShip->hits.size(), 1u);
    EXPECT_FLOAT_EQ(shieldShip->hits[0], 70.0f);
    EXPECT_EQ(volume->solidVoxelCount(), whole);
    ASSERT_TRUE(StepUntil([&] { return !bomb->activeSelf(); }, 400));
    EXPECT_NE(SimplePool::GetLastActiveobj(blastTemplate), nullptr) << "it still detonates";
}

// A waiting bomb has a delayed detonation outstanding. The reset must give the bomb back at once
// and also make that delay harmless, or it would carve a hole in a planet the bomb never hit.
TEST_F(BombWorld, PlanetResetWhileABombWaitsLeavesTheNewPlanetWhole) {
    GameObject* bomb = ThrowBomb(bombTemplate, {0, 0, -20});
    ASSERT_TRUE(UntilLanded(bomb));
    Step(30);
    planet->ResetPlanet(0);
    EXPECT_FALSE(bomb->activeSelf()) << "given back with the old planet";
    // The voxels come back some frames after the reset. The count to compare with is taken only
    // once they are there, otherwise the refilling itself would look like a change.
    ASSERT_TRUE(StepUntil([&] { return volume->solidVoxelCount() > 0; }, 60));
    Step();
    const int64_t fresh = volume->solidVoxelCount();
    Step(60 * 3);  // past the old bomb's detonation time
    EXPECT_EQ(volume->solidVoxelCount(), fresh) << "the new planet is whole";
    EXPECT_EQ(SimplePool::GetLastActiveobj(blastTemplate), nullptr) << "no detonation";
    // A second entry for the same bomb would let the pool hand it to two throws at once, so the
    // size has to be exactly 1.
    EXPECT_EQ(SimplePool::FindPool(bombTemplate)->inactive.size(), 1u) << "given back twice, kept once";
}

// A pooled bomb can be flying again while the delay from its previous landing is still running.
// The old delay is due 3.0 seconds after the first landing, and the new throw starts half a second
// after it, so nothing of its own can detonate before 3.5.
TEST_F(BombWorld, OldDetonationLeavesTheBombsNextFlightAlone) {
    GameObject* bomb = ThrowBomb(bombTemplate, {0, 0, -20});
    ASSERT_TRUE(UntilLanded(bomb));
    const double firstLanding = world.time.time;
    root->gameEvents->onSwitchPlanet.Invoke();
    ASSERT_FALSE(bomb->activeSelf());
    Step(30);
    // The next throw takes the same bomb from the pool before the old delay comes due.
    GameObject* again = ThrowBomb(bombTemplate, {0, 30, 0});
    ASSERT_EQ(again, bomb);
    auto* next = again->GetComponent<Orbivex::ElectricBomb>();
    double landed = -1;
    // Watching to 3.2 seconds passes the moment the old delay comes due but stops before the new
    // one can. Any blast seen in that window could only belong to the old flight.
    while (world.time.time - firstLanding < 3.2) {
        Step();
        // Keeps the first frame of the new landing, in case it falls inside the watched window; if
        // it does not, the wait further down finds it.
        if (landed < 0 && !next->isFirstTrigger) landed = world.time.time;
    }
    EXPECT_TRUE(again->activeSelf()) << "the old detonation did not take the new flight";
    EXPECT_EQ(SimplePool::GetLastActiveobj(blastTemplate), nullptr);
    if (landed < 0) {
        ASSERT_TRUE(UntilLanded(again));
        landed = world.time.time;
    }
    ASSERT_TRUE(StepUntil([&] { return !again->activeSelf(); }, 400));
    EXPECT_NEAR(world.time.time - landed, 3.0, 2 * strike_test::kDt) << "its own detonation, on time";
    EXPECT_NE(SimplePool::GetLastActiveobj(blastTemplate), nullptr);
}

}  // namespace

namespace {

// Puts one of each effect in the world, switches the planet and checks that all of them leave at
// once and stay away. Seven more seconds give any delayed work, such as a bomb's three-second
// detonation, time to show itself as a carved voxel or a revived object.
TEST_F(StrikeWorld, EveryNewStrikeAndEffectGoesBackOnAPlanetSwitch) {
    // The order matters: the calls below reach the small rocket as live[0] and the electric bomb
    // as live[3].
    const char* paths[] = {"Weapons/Smallrocket",   "Weapons/Bigrocket",           "Weapons/BlackholePrefab",
                           "Weapons/ElectricBomb",  "Effects/ElectricExplosion",   "Effects/RocketExplosion",
                           "Effects/BigRocketExplosion", "Effects/EffectLaserDestroyShockWave"};
    std::vector<GameObject*> live;
    float x = -28;
    for (const char* path : paths) {
        // x grows before it is used, so the eight objects stand at -21 to 28, seven apart, and at
        // z -30 they are well clear of the planet.
        GameObject* obj = SimplePool::Spawn(Load(path), {x += 7, 0, -30}, identity);
        ASSERT_NE(obj, nullptr) << path;
        live.push_back(obj);
    }
    live[0]->GetComponent<Orbivex::RocketController>()->FlyToTarget({0, 0, 0}, {1, 0, 0});
    live[3]->GetComponent<Orbivex::ElectricBomb>()->FlyToTarget({0, 0, 0});
    Step(5);
    // Makes sure that nothing has already ended by itself, so that the switch alone accounts for
    // the objects being inactive afterwards.
    for (GameObject* obj : live) ASSERT_TRUE(obj->activeSelf()) << obj->name;
    const int64_t solid = volume->solidVoxelCount();
    root->gameEvents->onSwitchPlanet.Invoke();
    for (GameObject* obj : live) EXPECT_FALSE(obj->activeSelf()) << obj->name;
    Step(60 * 7);
    for (GameObject* obj : live) EXPECT_FALSE(obj->activeSelf()) << obj->name << " stays given back";
    EXPECT_EQ(volume->solidVoxelCount(), solid) << "nothing given back went on carving";
    // Loading the path again yields the same template and so finds the same pool. One waiting
    // object in each means that nothing was lost and nothing was returned twice.
    for (const char* path : paths) EXPECT_EQ(SimplePool::FindPool(Load(path))->inactive.size(), 1u) << path;
}

}  // namespace

namespace {

TEST_F(StrikeWorld, NuclearBlastSwellsFlaresAndLeavesAfterFortySeconds) {
    GameObject* launcher = SimplePool::Spawn(Load("Effects/NuclearBlastLauncher"), {0, 0, -40}, identity);
    ASSERT_NE(launcher, nullptr);
    // The launcher is already among the roots, so any growth from here on is a blast.
    const size_t roots = world.rootObjects().size();
    Step(3);
    EXPECT_EQ(world.rootObjects().size(), roots) << "nothing without a press";
    world.input.Press({10, 10});
    Step();
    world.input.Release({10, 10});
    Step();
    ASSERT_EQ(world.rootObjects().size(), roots + 1) << "one blast per press";
    // New root objects go to the end of the list, so the last one is the blast just launched.
    GameObject* blast = world.rootObjects().back();
    auto* nuke = blast->GetComponent<Orbivex::Nuclear_bomb>();
    ASSERT_NE(nuke, nullptr);
    EXPECT_EQ(blast->transform().position(), Vector3(0, 0, -40));
    ASSERT_NE(nuke->ShockWaveTransform, nullptr);
    ASSERT_NE(nuke->BlastLight, nullptr);

    // The blast was born during one of the steps above, so its birth time is worked back from its
    // own clock rather than taken from the world's.
    const double start = world.time.time - nuke->CurrentDuration;
    Step(59);
    const float t = static_cast<float>(world.time.time - start);
    EXPECT_NEAR(nuke->CurrentDuration, t, 1e-4f);
    EXPECT_NEAR(nuke->ShockWaveTransform->localScale().x, nuke->sizeSpeed * t, 1e-3f) << "swells at sizeSpeed";
    EXPECT_NEAR(nuke->FinalCurveVaue, t / 40, 1e-5f);
    // Both light curves are read at the fraction of the 40 seconds that has passed, but in
    // opposite senses: the power follows its curve directly, while the range uses one minus its
    // curve. A radius curve value of 0.25 leaves three quarters of LightRadius.
    EXPECT_NEAR(nuke->lightIntensity(), nuke->LightPower * nuke->LightPower_curve.Evaluate(t / 40), 1e-4f);
    EXPECT_NEAR(nuke->lightRange(), nuke->LightRadius * (1 - nuke->LightRadius_curve.Evaluate(t / 40)), 1e-3f);
    EXPECT_NEAR(nuke->BlastLight->transform()->localScale().x, nuke->lightRange(), 1e-3f);

    // A "Player" body flying into the swelling shockwave sets off its sound; others do not.
    struct Case {
        const char* tag;
        bool sounds;
    };
    auto* sound = blast->transform().Find("ShockWave")->gameObject()->GetComponent<engine::AudioSource>();
    ASSERT_NE(sound, nullptr);
    for (const Case c : {Case{"Untagged", false}, Case{"Player", true}}) {
        SCOPED_TRACE(c.tag);
        // The same source is checked for both tags, so it is silenced before each probe; otherwise
        // a sound still playing could be credited to the wrong one.
        sound->Stop();
        GameObject* probe = world.CreateGameObject("probe");
        probe->tag = c.tag;
        // The scale is taken as the shockwave's current radius, and the probe starts 2 units
        // outside it. At 4 units per second toward the centre it meets the wave in about half a
        // second even if the wave stood still, well within the 60 frames given.
        probe->transform().SetPosition({0, 0, -40 + nuke->ShockWaveTransform->localScale().x + 2});
        auto* body = probe->AddComponent<engine::Rigidbody>();
        body->useGravity = false;
        probe->AddComponent<engine::SphereCollider>()->radius = 0.3f;
        body->SetVelocity({0, 0, -4});  // straight into it
        Step(60);
        EXPECT_EQ(sound->isPlaying(), c.sounds);
        world.Destroy(probe);
        // The extra step lets the destroyed probe go before the next one is created in its path.
        Step();
    }

    // Through a handle: the world frees the blast on the frame it goes.
    const engine::Ref<GameObject> blastRef = blast;
    ASSERT_TRUE(StepUntil([&] { return !blastRef || !blastRef->IsAlive(); }, 60 * 41));
    // The blast has to last its full 40 seconds and then be gone within 0.1, about six frames; the
    // wait above allows 41 so that a late end fails here with its time shown.
    EXPECT_GT(world.time.time - start, 40.0);
    EXPECT_LT(world.time.time - start, 40.1);
}

}  // namespace
