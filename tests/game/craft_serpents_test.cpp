// The planet serpents on the real "Astrivex" scene, stepped headless: the twin dragon's
// flight path and its head beams (damage on every third frame, started and stopped by the
// attack state's events, also across a frame that jumps over them), the space worm's route
// and its digging (every 4th update, only where a digging point meets the core, never
// beside its route), and both going back to the pool on a planet switch.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/BoneChainRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/tween/TweenManager.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/SpaceWormController.h"
#include "game/planet_craft/TwinDragonController.h"
#include "game/planet_strikes/LaserController.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"
#include "support/OffscreenScene.h"
#include "support/PlanetRoot.h"

using engine::Vector2;
using engine::Vector3;
using Orbivex::SpaceWormController;
using Orbivex::TwinDragonController;

namespace {

constexpr float kDt = 1.0f / 90.0f;  // the planet scene's frame rate

// The planet sits at the world origin, so a point's distance from it serves as its height. The
// ground lies near 10 on this scale.
float Height(const Vector3& p) { return glm::length(p); }

// Each test gets its own world, while the pool, the random generator and the current GameMgr are
// shared statics. SetUp resets the pool and the seed, so a test does not depend on the one that
// ran before it.
class Serpents : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterGameComponents(); }
    // Order matters here: the pool is emptied and the seed set before the scene loads, and the
    // renderer is attached while the world is still empty. A failed assertion skips the test body,
    // but TearDown still runs.
    void SetUp() override {
        engine::Screen::SetSize(1280, 720);
        ASSERT_TRUE(engine::Layers::Load());
        SimplePool::Reset();
        engine::Random::InitState(11);
        world.MakeCurrent();
        root = MakePlanetRoot(world);
        AttachRenderer();
        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("Astrivex", &error)) << error;
        world.Step(kDt);
        // Read only after the scene is loaded and stepped once. The check below guards the uses of
        // mgr in the helpers and tests.
        mgr = PlanetMgr::instance.Get();
        ASSERT_NE(mgr, nullptr);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the static pointer and the
        // pool are cleared while the world they refer to still exists.
        GameMgr::instance = nullptr;
        SimplePool::Reset();
    }
    // Headless unless a picture fixture draws the scene.
    virtual void AttachRenderer() {}
    // Needed by tests that count voxels, as the body is not solid straight after the reset. Tests
    // that only look at a computed route skip it.
    void Play() {
        mgr->EnterGameplay();
        StepSeconds(0.6f);  // the body comes back 0.5 s after the reset
        ASSERT_GT(Solid(), 0);
    }
    void StepSeconds(float s) {
        // Rounded to whole frames, so a product such as 0.6 * 90 that lands just under 54 in float
        // still gives 54 steps, not 53.
        for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) world.Step(kDt);
    }
    int64_t Solid() const { return mgr->targetVoxelGenerator->solidVoxelCount(); }
    const engine::Template* Prefab(PrefabName name) const { return root->prefabMgr->GetPrefab(name); }
    // Only takes the dragon from the pool; it has no route until StartMove is called. Returns null
    // if the spawn fails or the prefab lacks the controller.
    TwinDragonController* SpawnDragon(const Vector3& at = {0, 0, 30}) {
        engine::GameObject* o = SimplePool::Spawn(Prefab(PrefabName::MachineDragon), at, engine::math::identity);
        return o ? o->GetComponent<TwinDragonController>() : nullptr;
    }
    SpaceWormController* SpawnWorm(const Vector3& at) {
        engine::GameObject* o = SimplePool::Spawn(Prefab(PrefabName::SpaceWorm), at, engine::math::identity);
        return o ? o->GetComponent<SpaceWormController>() : nullptr;
    }
    int Active(PrefabName name) const {
        // The pool numbers its objects from 1, so nextId - 1 is how many were made, and taking off
        // the inactive ones leaves those in play. One dragon made and then despawned gives 2 - 1 -
        // 1 = 0. A prefab without a pool counts as 0.
        auto pool = SimplePool::FindPool(root->prefabMgr->GetPrefab(name));
        return pool ? pool->nextId - 1 - static_cast<int>(pool->inactive.size()) : 0;
    }
    // Despawned objects still count here, so a result of 1 after several spawns shows that the
    // same object was reused.
    int Created(PrefabName name) const {
        auto pool = SimplePool::FindPool(root->prefabMgr->GetPrefab(name));
        return pool ? pool->nextId - 1 : 0;
    }
    // Is the body solid at a world point (the volume's own sampling, iso level halfway)?
    bool SolidAt(const Vector3& p) const {
        const engine::Transform* t = mgr->targetVoxelGenerator->transform();
        // Lower samples are the solid side, and a sample of exactly 7.5 counts as empty. The point
        // must be in the volume's local space first.
        return mgr->targetVoxelGenerator->SampleLocal(t->InverseTransformPoint(p)) < 7.5f;
    }
    // Projects the planet's centre through the current camera, so a tap there lands on the planet
    // at whatever screen size the fixture has set.
    Vector2 OnPlanet() const {
        const Vector3 s = mgr->maincam->WorldToScreenPoint({0, 0, 0});
        return {s.x, s.y};
    }
    // Press and release each get a frame of their own, so the game sees the pointer down in one
    // update and up in the next. A tap therefore costs two steps.
    void Tap(Vector2 p) {
        world.input.Press(p);
        world.Step(kDt);
        world.input.Release(p);
        world.Step(kDt);
    }

    engine::World world;
    // Borrowed pointers, set in SetUp and never deleted here. They must not be used once the world
    // is gone.
    GameMgr* root = nullptr;
    PlanetMgr* mgr = nullptr;
};

// Checks the geometry of the route alone: StartMove fills wayPoints at once, so no frame is
// stepped. The taps include directions on and almost on the y axis.
TEST_F(Serpents, DragonDivesOntoTheTappedSpotCrawlsAtLowHeightAndClimbsOut) {
    const Vector3 taps[] = {{0, 0, 10}, {10, 0, 0}, {0, -10, 0}, {3, 7, -6}, {-5, 2, 8}, {0.1f, 10, 0}};
    int seed = 0;
    for (const Vector3& tap : taps) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "tap (" << tap.x << ", " << tap.y << ", " << tap.z << "), round " << round);
            // A new seed for each round, 100 to 123 over the whole test, gives varied routes that
            // are still the same on every run.
            engine::Random::InitState(static_cast<uint64_t>(100 + seed++));
            TwinDragonController* dragon = SpawnDragon();
            ASSERT_NE(dragon, nullptr);
            dragon->StartMove(tap);
            // Only the direction of the tap counts. {3, 7, -6} is about 9.7 from the centre, yet
            // its route has the same heights as that of {0, 0, 10}, which starts at (0, 0, 40) and
            // has its first way point at (0, 0, 35).
            const Vector3 n = glm::normalize(tap);
            const auto& wp = dragon->wayPoints;
            EXPECT_LT(glm::length(dragon->transform()->position() - n * 40.0f), 1e-4f) << "starts 40 above the spot";
            // 4 dive points, 6 to 8 legs (each at least its end point, at most 14 points for
            // the longest chord of 23 units), the climb.
            ASSERT_GE(wp.size(), 4u + 6u + 1u);
            ASSERT_LE(wp.size(), 4u + 8u * 13u + 1u);
            // The direction in which the crawl sets off. The two middle dive points are moved 2
            // along it, one forward and one back, which bends the dive. The size check above makes
            // wp[4] valid.
            const Vector3 leg = glm::normalize(wp[4] - wp[3]);
            EXPECT_LT(glm::length(wp[0] - n * 35.0f), 1e-4f);
            EXPECT_LT(glm::length(wp[1] - (n * 25.0f + leg * 2.0f)), 1e-4f) << "25 above, shifted forward along the first leg";
            EXPECT_LT(glm::length(wp[2] - (n * 17.0f - leg * 2.0f)), 1e-4f) << "17 above, shifted back";
            EXPECT_LT(glm::length(wp[3] - n * 11.5f), 1e-4f);
            // The bound leaves out the last point, which is the climb and not part of the crawl.
            for (size_t i = 4; i + 1 < wp.size(); ++i) {
                EXPECT_NEAR(Height(wp[i]), 11.5f, 1e-3f) << "crawl point " << i;
            }
            // The climb goes straight up from the last crawl point: the same direction from the
            // centre, stretched to 35.
            EXPECT_LT(glm::length(wp.back() - glm::normalize(wp[wp.size() - 2]) * 35.0f), 1e-3f) << "climbs out 35 high";
            // The first leg is not jittered: its points lie on the great circle to its end.
            const Vector3 plane = glm::normalize(glm::cross(wp[3], wp[4]));
            // Walks to the end of the first leg. A point belongs to it while it stays in the plane
            // through the planet's centre and the path turns by less than about 26 degrees (cosine
            // 0.9). The turn test catches a second leg that happens to double back in the same
            // plane, and the size bound keeps the climb point out.
            size_t end = 4;
            while (end + 1 < wp.size() - 1 && std::abs(glm::dot(plane, glm::normalize(wp[end + 1]))) < 1e-4f &&
                   glm::dot(glm::normalize(wp[end + 1] - wp[end]), glm::normalize(wp[end] - wp[end - 1])) > 0.9f)
                ++end;
            EXPECT_GE(glm::distance(wp[end], wp[3]), 3.0f - 1e-3f) << "the first leg ends at least 3 from the dive";
            // The body is laid out afresh and the rig leads it again.
            ASSERT_NE(dragon->rig(), nullptr);
            EXPECT_TRUE(dragon->rig()->enabled());
            ASSERT_GE(dragon->trBodys.size(), 25u);
            EXPECT_LT(glm::length(dragon->trBodys[0]->localPosition() - Vector3(0, -0.1f, 0.15f)), 1e-5f);
            EXPECT_NEAR(dragon->trBodys[26]->localPosition().y, -0.1f + 0.06f, 1e-5f) << "0.03 higher per segment past 24";
            // Puts the dragon back so that the next round gets the same object. StartMove must
            // then replace the old route and body layout, or the checks above would fail for the
            // new tap.
            SimplePool::Despawn(dragon->gameObject());
        }
    }
    EXPECT_EQ(Created(PrefabName::MachineDragon), 1) << "every round reused the one dragon";
}

// Two properties together pin the body to the path: the spacing between neighbours, and each
// segment lying where the heads have been. Either alone would let the body cut corners or bunch
// up.
TEST_F(Serpents, DragonBodyTrailsItsHeadsInAnEvenCurve) {
    Play();
    TwinDragonController* dragon = SpawnDragon();
    dragon->StartMove({0, 0, 10});
    engine::BoneChainRig* rig = dragon->rig();
    const auto& chain = rig->chain();
    // Down the dive and along the first legs, while the body unfolds behind the heads.
    std::vector<Vector3> headPath;
    // 13 s is 1170 frames, with one head position kept per frame. The heads must travel further
    // than the body is long, or the rear segments would still lie before the first recorded point.
    for (int i = 0, n = static_cast<int>(std::lround(13 / kDt)); i < n; ++i) {
        world.Step(kDt);
        headPath.push_back(chain[0]->position());
    }
    auto distanceToHeadPath = [&](const Vector3& p) {
        float best = 1e9f;
        for (size_t i = 1; i < headPath.size(); ++i) {
            const Vector3 a = headPath[i - 1], d = headPath[i] - a;
            // The nearest point on the piece from a to a + d, held to its ends by the clamp. When
            // the head did not move between two frames d is zero, and t = 0 avoids dividing zero
            // by zero.
            const float t = glm::dot(d, d) > 0 ? std::clamp(glm::dot(p - a, d) / glm::dot(d, d), 0.0f, 1.0f) : 0.0f;
            best = std::min(best, glm::distance(p, a + d * t));
        }
        return best;
    };
    // Starts at 1 because segment 0 is the head whose positions make up the path, and each gap is
    // measured to the segment in front.
    for (size_t k = 1; k < chain.size(); ++k) {
        EXPECT_NEAR(glm::distance(chain[k]->position(), chain[k - 1]->position()), rig->Gap(k), 0.01f) << "segment " << k;
        EXPECT_LT(distanceToHeadPath(chain[k]->position()), 0.01f) << "segment " << k << " is on the way the heads went";
    }
    EXPECT_GT(Height(chain.back()->position()), 10.2f) << "the tail stays above the ground";
}

TEST_F(Serpents, HeadBeamsDamageEveryThirdFrameEachOnItsOwnCount) {
    Play();
    // No StartMove is called, so the dragon has no route and the beams keep the aim set below.
    TwinDragonController* dragon = SpawnDragon({0, 0, 13});
    ASSERT_NE(dragon->laserHeadLeft, nullptr);
    ASSERT_NE(dragon->laserHeadRight, nullptr);
    // Hold the dragon still and aim both beams at the ground.
    for (Orbivex::LaserController* beam : {dragon->laserHeadLeft, dragon->laserHeadRight})
        beam->transform()->SetRotation(engine::math::LookRotation(-beam->transform()->position()));
    // Frames count from the one a beam starts in (its first frame runs at once); the right
    // beam of the pair starts one frame after the left, so their cadences interleave.
    struct Case {
        const char* name;
        bool left, right;
        // Frames in which voxels must vanish, counted from the left beam's start, or from the
        // right one's when it fires alone. A beam digs on its own frames 2, 5, 8 and 11. In the
        // pair the right beam's first frame is frame 2, so it digs on 3, 6, 9 and 12, and the two
        // lists merge.
        std::vector<int> digFrames;
    };
    const Case cases[] = {{"left", true, false, {2, 5, 8, 11}},
                          {"right", false, true, {2, 5, 8, 11}},
                          {"both", true, true, {2, 3, 5, 6, 8, 9, 11, 12}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t before = Solid();
        if (c.left) dragon->HeadLeftAttack();
        // Alone, the right beam starts here. In the pair it is held back and started inside the
        // loop, one frame later.
        if (c.right && !c.left) dragon->HeadRightAttack();
        EXPECT_EQ(Solid(), before) << "nothing on a beam's first frame";
        std::vector<int> frames;
        int64_t last = Solid();
        for (int f = 2; f <= 12; ++f) {
            world.Step(kDt);
            // Comes after the step and before the count. A beam removes nothing on its first
            // frame, so any loss seen at frame 2 is the left beam's.
            if (c.right && c.left && f == 2) dragon->HeadRightAttack();  // after this frame's step
            if (Solid() != last) frames.push_back(f);
            // Carried over every frame, so each loss is put down to the one frame it happened in.
            last = Solid();
        }
        EXPECT_EQ(frames, c.digFrames);
        // Both are stopped in every case, also the one that was not started. The count is read
        // again afterwards, so only the following 9 frames, three full rounds of the cadence, are
        // judged.
        dragon->StopLaserHeadLeft();
        dragon->StopLaserHeadRight();
        last = Solid();
        StepSeconds(0.1f);
        EXPECT_EQ(Solid(), last) << "stopped beams burn nothing";
    }
}

// The attack state's events start and stop the beams. The test watches the routine handles and the
// number of running routines, so a missed event shows up as well as one fired twice.
TEST_F(Serpents, AttackStateStartsAndStopsEachBeamOnceAlsoWhenAFrameJumpsOverIt) {
    Play();
    TwinDragonController* dragon = SpawnDragon({0, 0, 13});
    ASSERT_NE(dragon->m_animator, nullptr);
    auto& routines = world.routines();
    engine::GameObject* leftBeam = dragon->laserHeadLeft->gameObject();
    engine::GameObject* rightBeam = dragon->laserHeadRight->gameObject();
    // Frames of the planet's rate; frames as long as the engine lets one be, so every event
    // falls inside a frame; and one advance of the animator over the whole state.
    struct Case {
        const char* name;
        float step;
        // When true, the animator alone is advanced in a single call and the world is not stepped,
        // so the starts and stops all fall within that call.
        bool oneAdvance;
    };
    const Case cases[] = {{"smooth frames", kDt, false}, {"long frames", 0.3f, false}, {"one advance over everything", 5.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Step(kDt);
        // Taken after a plain step and before the state plays, so routines of the scene itself do
        // not count against the beams.
        const size_t baseline = routines.Count();
        ASSERT_TRUE(dragon->m_animator->Play("TwinDragon_Attack_1", 0, 0));
        world.Step(kDt);  // the state's start
        // The handles as they stand after the state's first step. Only a handle that differs from
        // the last one seen counts as a start, so a beam that burns for many frames is counted
        // once.
        engine::RoutineHandle seenLeft = dragon->corouLaserHeadLeft, seenRight = dragon->corouLaserHeadRight;
        int leftStarts = 0, rightStarts = 0;
        bool sawBothBeams = false;
        auto look = [&] {
            // A stop empties the handle; a start fills it with a new routine.
            if (dragon->corouLaserHeadLeft && !(dragon->corouLaserHeadLeft == seenLeft)) ++leftStarts;
            if (dragon->corouLaserHeadRight && !(dragon->corouLaserHeadRight == seenRight)) ++rightStarts;
            seenLeft = dragon->corouLaserHeadLeft, seenRight = dragon->corouLaserHeadRight;
            // Stays true once both beams have been active in the same look, however briefly.
            sawBothBeams = sawBothBeams || (leftBeam->activeSelf() && rightBeam->activeSelf());
        };
        if (c.oneAdvance) {
            dragon->m_animator->Advance(c.step);
            look();
        } else {
            // Covers 4.5 s of the state: about 405 frames at the planet's rate, but only about 15
            // at 0.3 s each.
            for (float t = 0; t < 4.5f; t += c.step) {
                world.Step(c.step);
                look();
            }
        }
        // With one advance, look runs only after everything is over, so it cannot see starts or an
        // overlap. That case is judged by the routine count and the final state alone.
        if (!c.oneAdvance) {
            EXPECT_EQ(leftStarts, 1);
            EXPECT_EQ(rightStarts, 1);
        }
        // A start fired twice would leave a beam routine running that no stop reaches.
        EXPECT_EQ(routines.Count(), baseline) << "every beam routine started was stopped";
        EXPECT_FALSE(routines.IsRunning(dragon->corouLaserHeadLeft)) << "stopped by its event";
        EXPECT_FALSE(routines.IsRunning(dragon->corouLaserHeadRight));
        EXPECT_FALSE(leftBeam->activeSelf()) << "the state hides the beams again";
        EXPECT_FALSE(rightBeam->activeSelf());
        if (!c.oneAdvance) {
            EXPECT_TRUE(sawBothBeams) << "the two beams overlap for a while";
        }
    }
}

TEST_F(Serpents, WormRouteDivesFromItsSideBurrowsTwiceAndLeaves) {
    const Vector3 spawns[] = {{0, 0, 32}, {3, -2, 30}, {-20, 5, 20}, {0, 30, 1}};
    for (const Vector3& at : spawns) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(testing::Message() << "spawn (" << at.x << ", " << at.y << ", " << at.z << "), round " << round);
            SpaceWormController* worm = SpawnWorm(at);
            ASSERT_NE(worm, nullptr);
            worm->StartMove();
            const auto& wp = worm->waypoints;
            // The route has fixed parts, which the index offsets below rely on: 0 to 9 dive, 10 to
            // 21 burrow, 22 to 31 leave.
            ASSERT_EQ(wp.size(), 32u);
            // Only the spawn's direction matters. The dive points step down this line from 40 to
            // 13 in threes, each at most 2 off it.
            const Vector3 side = glm::normalize(at);
            for (int i = 0; i < 10; ++i)
                EXPECT_LE(glm::distance(wp[i], side * (40.0f - 3.0f * static_cast<float>(i))), 2.0f + 1e-4f) << "dive " << i;
            // Heights from the centre for one pass, used twice over the 12 burrow points. Even
            // with 1 of jitter, 8 becomes at most 9 and stays inside, while 13 stays outside. Ten
            // points should thus count as inside, and at least 8 are asked for.
            const float depths[] = {8, 7, 5, 3, 6, 13};
            int inside = 0;
            for (int i = 0; i < 12; ++i) {
                EXPECT_NEAR(Height(wp[10 + i]), depths[i % 6], 1.0f + 1e-4f) << "burrow " << i;
                inside += Height(wp[10 + i]) < 10.0f;
            }
            EXPECT_GE(inside, 8) << "two passes through the body";
            // The overall direction from the first leaving point to the last. A cosine above 0.75
            // keeps each point within about 41 degrees of it while the heights climb from 15 to
            // 42.
            const Vector3 away = glm::normalize(wp[31] - wp[22]);
            for (int j = 0; j < 10; ++j) {
                EXPECT_NEAR(Height(wp[22 + j]), 15.0f + 3.0f * static_cast<float>(j), 2.0f + 1e-4f) << "leave " << j;
                EXPECT_GT(glm::dot(glm::normalize(wp[22 + j]), away), 0.75f) << "one way out";
            }
            SimplePool::Despawn(worm->gameObject());
        }
    }
}

// Compares a grid of sample points before and after the whole route, and needs each point that was
// eaten to be near a recorded position of a digging point.
TEST_F(Serpents, WormDigsOnEveryFourthUpdateOnlyInsideTheBodyAndNeverBesideItsRoute) {
    Play();
    SpaceWormController* worm = SpawnWorm({0, 0, 32});
    ASSERT_NE(worm, nullptr);
    ASSERT_FALSE(worm->pointDigs.empty());
    // A coarse grid of the body, to see what changed where.
    std::vector<Vector3> grid;
    // 25 steps of 0.75 on each axis, cut to a ball of radius 9.2 so that the samples stay below
    // the surface.
    for (float x = -9; x <= 9; x += 0.75f)
        for (float y = -9; y <= 9; y += 0.75f)
            for (float z = -9; z <= 9; z += 0.75f)
                if (glm::length(Vector3(x, y, z)) < 9.2f) grid.emplace_back(x, y, z);
    // Taken before the worm moves. Points that were already empty are skipped later, so the worm
    // is not blamed for them.
    std::vector<bool> solidBefore;
    for (const Vector3& p : grid) solidBefore.push_back(SolidAt(p));

    worm->StartMove();
    std::vector<Vector3> digPath;
    std::vector<int> digFrames;
    int frame = 0;
    int64_t last = Solid();
    // Ends when the worm goes inactive. The cap of 5400 frames, one minute, turns a worm that
    // never finishes into a failed check instead of an endless loop.
    while (worm->gameObject()->activeSelf() && frame < 90 * 60) {
        world.Step(kDt);
        ++frame;
        // Recorded on every frame, not just on those that dig, so the path also holds positions
        // where nothing was removed.
        for (engine::Transform* p : worm->pointDigs) digPath.push_back(p->position());
        if (Solid() != last) digFrames.push_back(frame);
        last = Solid();
    }
    EXPECT_FALSE(worm->gameObject()->activeSelf()) << "back in the pool at the end of its route";
    ASSERT_GT(digFrames.size(), 10u) << "it ate its way through";
    // Measured from the first dig, as the test does not fix which update that is. Digs at frames
    // 41, 45 and 53 pass with remainder 0, and one at 46 would fail. Longer gaps are fine, since a
    // digging update may meet no ground.
    for (int f : digFrames) EXPECT_EQ((f - digFrames[0]) % 4, 0) << "frame " << f;

    int eaten = 0;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (!solidBefore[i] || SolidAt(grid[i])) continue;
        ++eaten;
        float nearest = 1e9f;
        for (const Vector3& d : digPath) nearest = std::min(nearest, glm::distance(d, grid[i]));
        // The 0.6 is a margin on top of the digging radius, as distances are taken to the
        // positions recorded once per frame and not to the line between them.
        EXPECT_LT(nearest, worm->radiusDig + 0.6f) << "eaten at (" << grid[i].x << ", " << grid[i].y << ", " << grid[i].z << ")";
    }
    // Without this, the loop above would pass if no grid point had been eaten at all.
    EXPECT_GT(eaten, 20) << "tunnels through the body";
}

TEST_F(Serpents, PlanetSwitchPoolsBothStopsTheBeamsAndTheDiggingAndTheyComeBackFresh) {
    Play();
    mgr->weaponSelected = WeaponType::MachineDragon;
    StepSeconds(2.5f);
    Tap(OnPlanet());
    mgr->weaponSelected = WeaponType::SpaceWorm;
    StepSeconds(7.0f);
    Tap(OnPlanet());
    ASSERT_EQ(Active(PrefabName::MachineDragon), 1) << "a tap launched the dragon";
    ASSERT_EQ(Active(PrefabName::SpaceWorm), 1) << "and the worm";
    // These pointers are used again after the switch. That works because the pool keeps a
    // despawned object instead of destroying it.
    auto* dragon = SimplePool::GetLastActiveobj(Prefab(PrefabName::MachineDragon))->GetComponent<TwinDragonController>();
    auto* worm = SimplePool::GetLastActiveobj(Prefab(PrefabName::SpaceWorm))->GetComponent<SpaceWormController>();
    StepSeconds(3.0f);  // the worm is into the body by now
    // Started by hand, so that beams are burning at the moment of the switch whatever state the
    // animator is in.
    dragon->HeadLeftAttack();
    dragon->HeadRightAttack();
    world.Step(kDt);
    ASSERT_TRUE(world.routines().IsRunning(dragon->corouLaserHeadLeft));
    // A copy, because the next launch writes its route into the same controller.
    const std::vector<Vector3> oldPath = dragon->wayPoints;

    // No frame is stepped before the checks that follow, so pooling and stopping must be done by
    // the time this call returns.
    mgr->SwitchPlanet(3);
    EXPECT_EQ(Active(PrefabName::MachineDragon), 0);
    EXPECT_EQ(Active(PrefabName::SpaceWorm), 0);
    EXPECT_FALSE(world.routines().IsRunning(dragon->corouLaserHeadLeft)) << "beams stop";
    EXPECT_FALSE(world.routines().IsRunning(dragon->corouLaserHeadRight));
    auto& tweens = world.Service<engine::TweenManager>();
    EXPECT_FALSE(tweens.IsTweening(dragon->transform())) << "the flight stops";
    EXPECT_FALSE(tweens.IsTweening(worm->transform())) << "the burrowing stops";
    StepSeconds(0.7f);  // the new planet's body is back
    // The baseline is taken once the new body is solid. Taken earlier, the body's own return would
    // change the count during the next two seconds.
    const int64_t regenerated = Solid();
    StepSeconds(2.0f);
    EXPECT_EQ(Solid(), regenerated) << "nothing digs into the new planet";

    // A dragon taken from the pool again flies a new path.
    mgr->weaponSelected = WeaponType::MachineDragon;
    Tap(OnPlanet());
    EXPECT_EQ(Active(PrefabName::MachineDragon), 1);
    EXPECT_EQ(Created(PrefabName::MachineDragon), 1) << "the pooled dragon came back";
    EXPECT_NE(dragon->wayPoints, oldPath);
    EXPECT_TRUE(dragon->rig()->enabled());
}

// --- pictures ---

// The scene drawn offscreen at a small size: the dragon on its crawl over the surface, then
// the worm half into the planet, both checked where their bones are and saved for a look.
class SerpentsPicture : public Serpents {
protected:
    // Small enough to draw quickly. Showing uses these sizes to index the pixels, so the window,
    // the screen size and the buffers must agree with them.
    static constexpr int kW = 400, kH = 300;
    // Hides the base version, so it has to call it for the components to be registered. The window
    // is opened once and shared by the tests of this suite.
    static void SetUpTestSuite() {
        Serpents::SetUpTestSuite();
        OpenOffscreenWindow(kW, kH, window);
    }
    static void TearDownTestSuite() { window.reset(); }
    // SetUp calls this after setting 1280 by 720, and the size set here replaces that.
    // WorldToScreenPoint then gives positions that match the pixels read back.
    void AttachRenderer() override {
        ASSERT_TRUE(window);
        engine::Screen::SetSize(kW, kH);
        DrawInto(world, *window);
    }
    void TearDown() override {
        Serpents::TearDown();
        // The screen size is global, so it is put back for tests that run later in the same
        // process.
        engine::Screen::SetSize(1280, 720);
    }
    // Moves the scene on by one frame, then reads and saves the picture before presenting it. The
    // buffer holds four bytes per pixel.
    std::vector<uint8_t> Shoot(const std::string& name) {
        world.Step(kDt);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(window->ReadPixels(rgba, w, h));
        EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/" + name));
        window->Present();
        return rgba;
    }
    // How many of the bones in `which` show on screen as something other than `before`.
    int Showing(const std::vector<engine::Transform*>& bones, const std::vector<uint8_t>& now,
                const std::vector<uint8_t>& before, int& onScreen) const {
        int differ = 0;
        onScreen = 0;
        for (engine::Transform* b : bones) {
            const Vector3 s = mgr->maincam->WorldToScreenPoint(b->position());
            const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
            // Skips bones behind the camera and those within 2 pixels of the edge, so the 3 by 3
            // block around a bone never reads outside the picture.
            if (s.z <= 0 || x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2) continue;
            ++onScreen;
            int most = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Row times width plus column, times 4 bytes: pixel (200, 150) starts at (150
                    // * 400 + 200) * 4 = 240800.
                    const size_t i = (static_cast<size_t>(y + dy) * kW + static_cast<size_t>(x + dx)) * 4;
                    int d = 0;
                    for (int c = 0; c < 3; ++c) d += std::abs(int(now[i + c]) - int(before[i + c]));
                    // The block's strongest change decides, so a bone whose exact pixel happens to
                    // match the old picture can still count through a neighbour.
                    most = std::max(most, d);
                }
            // The sum over red, green and blue must pass 45: a change of 15 in each channel does
            // not count, 16 in each does.
            differ += most > 45;
        }
        return differ;
    }
    static inline std::unique_ptr<engine::Window> window;
};

TEST_F(SerpentsPicture, DragonOverTheSurfaceAndWormHalfInsideThePlanet) {
    Play();
    // The picture without serpents, against which both later ones are compared. It is taken after
    // Play, so the planet is already solid in it.
    const std::vector<uint8_t> fresh = Shoot("serpents_fresh.png");
    // Points from the planet's centre towards the camera, so the dragon comes down on the visible
    // side, a little above the middle.
    const Vector3 facing = glm::normalize(mgr->maincam->transform()->position());

    TwinDragonController* dragon = SpawnDragon();
    dragon->StartMove(facing * 10.0f + Vector3(0, 2.5f, 0));
    // Coarse frames down the dive (the rig and the path do not mind), finer ones after.
    for (float t = 0; t < 20 && Height(dragon->transform()->position()) > 11.7f; t += 1.0f / 15) world.Step(1.0f / 15);
    constexpr float kStep = 1.0f / 30.0f;
    // Along the first leg with both head beams burning.
    ASSERT_TRUE(dragon->m_animator->Play("TwinDragon_Attack_1", 0, 0));
    // 45 steps of 1/30 s take the attack state 1.5 s in, where both beams must be burning at once.
    for (int i = 0; i < 45; ++i) world.Step(kStep);
    EXPECT_TRUE(dragon->laserHeadLeft->gameObject()->activeSelf() && dragon->laserHeadRight->gameObject()->activeSelf());
    const std::vector<uint8_t> withDragon = Shoot("serpents_dragon.png");
    int onScreen = 0;
    const int dragonShows = Showing(dragon->rig()->chain(), withDragon, fresh, onScreen);
    EXPECT_GT(onScreen, 20) << "the dragon crawls on the side facing the camera";
    // Whole-number arithmetic: with 25 bones on screen the limit is 16, so 17 must show.
    EXPECT_GT(dragonShows, onScreen * 2 / 3) << "its segments are drawn over the planet";
    for (engine::Transform* b : dragon->rig()->chain()) EXPECT_GT(Height(b->position()), 10.0f) << "above the ground";
    SimplePool::Despawn(dragon->gameObject());

    // Read after the dragon is gone, so what its beams burned away is not credited to the worm.
    const int64_t solidBeforeWorm = Solid();
    SpaceWormController* worm = SpawnWorm(mgr->trPointSpawnWeapon->position());
    worm->StartMove();
    // The worm's rig sits on its first child, not on the object that carries the controller.
    auto* rig = worm->transform()->GetChild(0)->gameObject()->GetComponent<engine::BoneChainRig>();
    ASSERT_NE(rig, nullptr);
    // Frames short enough that four updates never carry a digging point past its reach.
    for (float t = 0; t < 20 && Height(rig->chain()[0]->position()) > 6.0f; t += 1.0f / 45) world.Step(1.0f / 45);
    const std::vector<uint8_t> withWorm = Shoot("serpents_worm.png");
    std::vector<engine::Transform*> outside;
    int inside = 0;
    for (engine::Transform* b : rig->chain()) {
        // Bones above 10.6 are clear of the ground and those below 9.5 are buried. The ones
        // between are at the surface and count as neither.
        if (Height(b->position()) > 10.6f) outside.push_back(b);
        inside += Height(b->position()) < 9.5f;
    }
    EXPECT_GT(inside, 3) << "the head end is in the body";
    ASSERT_GT(outside.size(), 5u) << "the tail end is still out";
    // This call overwrites onScreen, so the comparison below uses the number of outside bones on
    // screen and not the dragon's.
    const int wormShows = Showing(outside, withWorm, fresh, onScreen);
    EXPECT_GT(wormShows, onScreen / 2) << "the part outside shows";
    EXPECT_LT(Solid(), solidBeforeWorm) << "it is eating its tunnel";
}

}  // namespace
