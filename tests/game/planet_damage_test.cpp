// The planet controller on the real "Astrivex" scene, stepped headless at a fixed dt: carving
// the voxel body, painting the shell, spreading deep hits over frames, resets and heating.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/voxel/VoxelRegistration.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/tween/TweenManager.h"
#include "engine/voxel/VoxelChunkRenderer.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/SurfacePainter.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/MaterialMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

using engine::Vector3;
using engine::VoxelEditMode;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = 3.14159265f;

// Loads the scene into a world of its own for each test, enters gameplay and waits for a whole
// body. The tests then hit, reset, switch or heat the planet through its controller and read the
// results back from the voxel body, the shell's paint texture and the shared surface material.
class PlanetScene : public testing::Test {
protected:
    // Order matters: the component types are registered before the scene that uses them is loaded,
    // and the root with its event hub and arrival callback exists before the planet controller is
    // created, because the controller runs that callback at its creation.
    void SetUp() override {
        ASSERT_TRUE(engine::Layers::Load());
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        engine::RegisterPaintComponents();
        engine::RegisterVoxelComponents();
        RegisterShellComponents();
        RegisterPlanetComponents();
        // Pools are static and outlive a test, so they are emptied both here and in TearDown.
        SimplePool::Reset();
        world.MakeCurrent();
        // A bare root with only the event hub, so the planet's events have somewhere to go.
        engine::GameObject* rootObject = world.CreateGameObject("GameMgr");
        // Keeps the root alive through the scene load that follows.
        world.DontDestroyOnLoad(rootObject);
        root = rootObject->AddComponent<GameMgr>();
        root->gameEvents = std::make_unique<GameEvents>(root);
        GameMgr::instance = root;
        root->gameEvents->onSwitchPlanet.Add(this, [this] { ++switchEvents; });
        root->sceneMgr = std::make_unique<SceneMgr>(root);
        root->sceneMgr->callbackLoadSceneDone = [this] { ++arrivals; };

        std::string error;
        ASSERT_TRUE(world.LoadSceneNow("Astrivex", &error)) << error;
        world.Step(kDt);  // first frame: the select state
        mgr = PlanetMgr::instance.Get();
        ASSERT_NE(mgr, nullptr);
        ASSERT_NE(mgr->targetVoxelGenerator, nullptr);
        ASSERT_NE(mgr->marchingCubes_Multi, nullptr);
        mgr->EnterGameplay();
        StepSeconds(0.6f);  // the body comes back 0.5 s after the reset
        body = mgr->targetVoxelGenerator;
        ASSERT_GT(body->solidVoxelCount(), 0);
        // Entering gameplay may raise the event too, so the counter starts again here and the
        // tests see their own switches alone. The arrivals are left as they are and checked.
        switchEvents = 0;
        EXPECT_EQ(arrivals, 1) << "the arrival action runs once, when the controller is created";
    }
    // Runs while the world member still exists, so neither the static instance nor the pools keep
    // pointers into a world that is about to be destroyed.
    void TearDown() override {
        GameMgr::instance = nullptr;
        SimplePool::Reset();
    }
    void StepSeconds(float s) {
        // Rounds to the nearest step count, since a float quotient a hair under 36 would lose a
        // step if cut off. 0.6 s gives 36 steps, 0.45 s gives 27.
        for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) world.Step(kDt);
    }
    engine::PaintableTexture* ShellTexture() {
        return mgr->Shell(static_cast<int>(mgr->currentPlanet))->GetComponent<engine::PaintableTexture>();
    }
    // Where a ray from the camera's side towards the centre first meets the body.
    std::optional<engine::RaycastHit> RayToCentre(const Vector3& dir) {
        return engine::Physics::Raycast(-dir * 40.0f, dir, 80.0f, LayermaskMgr::maskCorePlanet());
    }
    // Read from the shared surface material of the current planet and not from one renderer, so it
    // outlasts a test unless it is set back.
    float SliceRange() {
        return MaterialMgr::Current()->mat_surface_planet[static_cast<size_t>(mgr->currentPlanet)].Get()->GetFloat("_SliceRange");
    }
    float ShellAlpha() {
        auto* r = mgr->Shell(static_cast<int>(mgr->currentPlanet))->GetComponent<engine::MeshRenderer>();
        return r->material()->color().a;
    }

    engine::World world;
    GameMgr* root = nullptr;
    PlanetMgr* mgr = nullptr;
    engine::VoxelVolume* body = nullptr;
    int switchEvents = 0;
    int arrivals = 0;
};

TEST_F(PlanetScene, CarveRemovesAboutTheSpheresVolumeOfSolid) {
    struct Case {
        Vector3 centre;
        float radius;
    };
    // Spheres well inside the rock, so all of each is solid before the carve.
    const Case cases[] = {{{0, 0, -6}, 1.1f}, {{3, 2, 1}, 2.0f}, {{-2, 1, 3}, 2.8f}};
    for (const Case& c : cases) {
        const int64_t before = body->solidVoxelCount();
        mgr->ForceDestroyAtPos(c.centre, c.radius, 1, VoxelEditMode::Set, PaintType::PaintShape, 1.2f, 1);
        // Voxels lost times the volume of one voxel. A radius of 2 should take out about 33.5
        // cubic units, and the 15 per cent margin allows for the grid's coarse edge.
        const double removed = static_cast<double>(before - body->solidVoxelCount()) * std::pow(body->voxelSize(), 3);
        const double sphere = 4.0 / 3.0 * kPi * std::pow(c.radius, 3);
        EXPECT_NEAR(removed, sphere, 0.15 * sphere) << "radius " << c.radius;
    }
}

TEST_F(PlanetScene, RayThroughAFreshCraterLandsOnItsDeeperFloor) {
    const Vector3 dirs[] = {{0, 0, 1}, glm::normalize(Vector3(1, -0.5f, 0.7f)), glm::normalize(Vector3(-0.3f, 1, 0.2f))};
    for (const Vector3& dir : dirs) {
        const auto before = RayToCentre(dir);
        ASSERT_TRUE(before);
        mgr->ForceDestroyAtPos(before->point, 1.1f, 1, VoxelEditMode::Set, PaintType::PaintShape, 1.2f, 1);
        // No step lies between the carve and this ray, so the collision surface has to follow the
        // carve at once.
        const auto after = RayToCentre(dir);
        ASSERT_TRUE(after);
        // The floor of a 1.1 sphere centred on the surface lies about 1.1 further in.
        EXPECT_GT(after->distance, before->distance + 0.8f);
        EXPECT_LT(after->distance, before->distance + 1.4f);
    }
}

TEST_F(PlanetScene, PowerOneHitActsAtOnceExactlyLikeTheImmediateHit) {
    const Vector3 hit = RayToCentre({0, 0, 1})->point;
    mgr->DestroyAtPos(hit, 1.3f, 1, VoxelEditMode::Set, PaintType::PaintShape, 1.6f, 1);
    // A copy, because the body is regenerated and hit again below and the two results are compared
    // value by value.
    const std::vector<float> deferred = body->densities();
    const auto deferredPixels = ShellTexture()->pixels();
    EXPECT_GT(ShellTexture()->paintedTexels(), 0);

    // Body and paint both return to their untouched state, so the second hit starts from the same
    // ground as the first and exact equality can be asked for.
    body->Regenerate();
    ShellTexture()->Clear();
    mgr->ForceDestroyAtPos(hit, 1.3f, 1, VoxelEditMode::Set, PaintType::PaintShape, 1.6f, 1);
    EXPECT_EQ(body->densities(), deferred);
    EXPECT_EQ(ShellTexture()->pixels(), deferredPixels);
}

TEST_F(PlanetScene, DeepHitDigsTowardTheCentreOneStepAFrame) {
    const Vector3 dir(0, 0, 1);
    const Vector3 hit = -dir * 10.0f;  // on the undisturbed sphere, facing the camera
    const float radius = 1.1f;
    // Just short of how deep the k-th edit (2 k per cent of the way in) reaches.
    auto reached = [&](int k) {
        // Edit k is centred at 10 * (1 - 0.02k) and reaches 1.1 further in. The probe stops 0.1
        // short of that: for k = 2 it sits at 8.6, between the 8.7 reached by the first edit and
        // the 8.5 reached by the second, so it tells neighbouring edits apart.
        const float depth = 10.0f * (1.0f - 0.02f * k) - radius + 0.1f;
        // A density above the iso level counts as open space here, so true means the rock at that
        // depth is gone.
        return body->SampleLocal(-dir * depth) > engine::VoxelVolume::kIsoLevel;
    };
    mgr->DestroyAtPos(hit, radius, 4, VoxelEditMode::Set, PaintType::PaintShape, 1.2f, 1);
    EXPECT_TRUE(reached(1)) << "the first edit belongs to the calling frame";
    EXPECT_FALSE(reached(2));
    for (int k = 2; k <= 4; ++k) {
        world.Step(kDt);
        EXPECT_TRUE(reached(k)) << "frame " << k;
        EXPECT_FALSE(reached(k + 1)) << "frame " << k;
    }
    // Twelve more steps give a fifth edit time to show up if one were still waiting.
    StepSeconds(0.2f);
    EXPECT_FALSE(reached(5)) << "four edits, no more";
}

TEST_F(PlanetScene, ZeroPowerOnlySetsThePainter) {
    struct Case {
        PaintType type;
        engine::BasePainter* painter;
    };
    // Pairs each paint type with the painter it must set, so a mix-up of the two would show in the
    // values read back.
    const Case cases[] = {{PaintType::PaintShape, mgr->decalPainter}, {PaintType::PaintSphere, mgr->spherePainter}};
    for (const Case& c : cases) {
        const int64_t solid = body->solidVoxelCount();
        mgr->ForceDestroyAtPos({0, 0, -10}, 1.5f, 0, VoxelEditMode::Set, c.type, 2.25f, 0.5f);
        mgr->DestroyAtPos({0, 0, -10}, 1.5f, 0, VoxelEditMode::Set, c.type, 2.25f, 0.5f);
        // The step gives a deferred edit its chance to run, so its absence is tested as well as
        // that of an immediate one.
        world.Step(kDt);
        EXPECT_EQ(body->solidVoxelCount(), solid);
        EXPECT_EQ(ShellTexture()->paintedTexels(), 0);
        EXPECT_FLOAT_EQ(c.painter->radius, 2.25f);
        EXPECT_FLOAT_EQ(c.painter->hardness, 0.5f);
    }
}

TEST_F(PlanetScene, ResetEmptiesTheBodyAndRegeneratesItHalfASecondLater) {
    const int64_t whole = body->solidVoxelCount();
    mgr->ForceDestroyAtPos({0, 0, -10}, 2.0f, 1, VoxelEditMode::Set, PaintType::PaintShape, 2.0f, 1);
    // A made-up mark time, there to show that the reset clears the table.
    mgr->last_mark_spawns[4] = 3.0f;
    ASSERT_GT(ShellTexture()->paintedTexels(), 0);

    mgr->ResetPlanet(static_cast<int>(mgr->currentPlanet));
    EXPECT_EQ(body->solidVoxelCount(), 0);
    EXPECT_EQ(ShellTexture()->paintedTexels(), 0);
    EXPECT_EQ(mgr->last_mark_spawns[4], 0.0f);
    EXPECT_EQ(switchEvents, 1);
    // 27 steps, just under the half second. The 6 that follow bring it to 33, past the 30 at which
    // the body is due.
    StepSeconds(0.45f);
    EXPECT_EQ(body->solidVoxelCount(), 0) << "empty for half a second of game time";
    StepSeconds(0.1f);
    EXPECT_EQ(body->solidVoxelCount(), whole) << "the undamaged body is back";
    // The ray starts 40 units out, so a hit within 30.5 puts the surface at least 9.5 from the
    // centre. It shows that the collision surface is back and not just the voxel count.
    EXPECT_FALSE(RayToCentre({0, 0, 1})->distance > 30.5f);
}

TEST_F(PlanetScene, SwitchingPlanetsShowsOneShellAndRaisesTheSwitchOnce) {
    // Index 2 is Mars, and the same index picks the shell and the surface material checked below.
    mgr->SwitchPlanet(2);
    EXPECT_EQ(mgr->currentPlanet, PlanetType::Mars);
    EXPECT_EQ(switchEvents, 1);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mgr->Shell(i)->activeSelf(), i == 2) << i;
    EXPECT_EQ(mgr->marchingCubes_Multi->sharedVoxelMaterial(),
              MaterialMgr::Current()->mat_surface_planet[2].Get());
    EXPECT_EQ(mgr->Shell(2)->transform().localScale(), Vector3(5.51f));
    // The painters now mark Mars, not Earth.
    mgr->ForceDestroyAtPos({0, 0, -10.3f}, 1.1f, 1, VoxelEditMode::Set, PaintType::PaintShape, 1.2f, 1);
    EXPECT_GT(mgr->Shell(2)->GetComponent<engine::PaintableTexture>()->paintedTexels(), 0);
    EXPECT_EQ(mgr->Shell(0)->GetComponent<engine::PaintableTexture>()->paintedTexels(), 0);
}

TEST_F(PlanetScene, UntouchedBodyStaysUnderTheShellAllRound) {
    // The shell stands a little off the body's centre; wherever the body reached past it,
    // its stepped voxel edge would show as a second, ragged rim around the planet.
    const engine::Transform& shell = mgr->Shell(static_cast<int>(mgr->currentPlanet))->transform();
    // The shell's mesh radius times its world scale: a scale of 5.51, as Mars has, makes about
    // 10.47 units.
    const float shellRadius = 1.9f * shell.lossyScale().x;
    const Vector3 centre = shell.position();
    int hits = 0;
    float worst = -1e9f;
    for (int i = 0; i < 2000; ++i) {
        // Directions spread evenly over the sphere (a Fibonacci lattice).
        const float y = 1 - 2 * (static_cast<float>(i) + 0.5f) / 2000.0f, r = std::sqrt(1 - y * y);
        const float a = static_cast<float>(i) * 2.39996323f;
        const auto hit = RayToCentre(-Vector3(r * std::cos(a), y, r * std::sin(a)));
        if (!hit) continue;
        ++hits;
        // Measured from the shell's own centre, since that is the sphere the body must stay
        // inside. Negative means below the shell, and the largest value is the place that comes
        // nearest to breaking through.
        worst = std::max(worst, glm::length(hit->point - centre) - shellRadius);
    }
    // Up to nine rays may miss. The check keeps the clearance from passing on a body that was
    // hardly hit at all.
    EXPECT_GT(hits, 1990);
    EXPECT_LT(worst, -0.02f) << "the body comes out " << worst << " units past the shell";
}

// The same fixture under another name, so the heating tests form a suite of their own.
class PlanetHeating : public PlanetScene {};

TEST_F(PlanetHeating, FadesTheShellAndRaisesTheGlowAlongTheirTweens) {
    // The glow's starting value for planet 0, the one current after set-up. The expected curve
    // below begins from it.
    const float start = mgr->initialSliceDefaultValue[0];
    mgr->HeatingPlanet();
    EXPECT_TRUE(mgr->isHeating);
    struct Check {
        float at;  // seconds since the heating began
    };
    float elapsed = 0;
    for (Check c : {Check{3.0f}, Check{7.5f}, Check{12.0f}}) {
        // The checks share one heating, so each steps only the time since the check before it.
        StepSeconds(c.at - elapsed);
        elapsed = c.at;
        const float t = c.at / mgr->timeHeat;
        // The alpha falls in a straight line from 255 to 30, so halfway through it should be
        // 142.5.
        EXPECT_NEAR(ShellAlpha() * 255.0f, 255.0f + (30.0f - 255.0f) * t, 2.5f) << c.at;
        // The glow climbs from its start to 8.8 along the controller's own curve, which is
        // evaluated here at the same fraction of the heating time.
        EXPECT_NEAR(SliceRange(), start + (8.8f - start) * mgr->cuverHeating.Evaluate(t), 0.03f) << c.at;
        EXPECT_EQ(mgr->targetPlanet->position(), Vector3(0.0f));
    }
    EXPECT_EQ(switchEvents, 0);
    StepSeconds(mgr->timeHeat - elapsed + 0.1f);
    // At the end the planet is moved far away, the switch event is raised once and the explosion
    // stands at the origin in its place.
    EXPECT_EQ(mgr->targetPlanet->position(), Vector3(500.0f));
    EXPECT_EQ(switchEvents, 1);
    EXPECT_NEAR(ShellAlpha() * 255.0f, 30.0f, 0.6f);
    EXPECT_NEAR(SliceRange(), 8.8f, 1e-4f);
    const engine::Template* boom = engine::Template::Load("Effects/EffectExplosionPlanet");
    ASSERT_NE(boom, nullptr);
    engine::GameObject* fx = SimplePool::GetLastActiveobj(boom);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->activeInHierarchy());
    EXPECT_EQ(fx->transform().position(), Vector3(0.0f));
}

TEST_F(PlanetHeating, SecondCallWhileHeatingChangesNothing) {
    mgr->HeatingPlanet();
    StepSeconds(6.0f);
    const float slice = SliceRange(), alpha = ShellAlpha();
    // A copy of the tween handle. A restarted heating would put a new tween in its place, and the
    // comparison below would fail.
    const engine::Tween glow = mgr->tweenSliceRange;
    mgr->HeatingPlanet();
    EXPECT_EQ(mgr->tweenSliceRange, glow);
    // Exact equality is right here, as no step has run since the values were read.
    EXPECT_EQ(SliceRange(), slice);
    EXPECT_EQ(ShellAlpha(), alpha);
    StepSeconds(0.1f);
    EXPECT_GT(SliceRange(), slice) << "the running tweens go on from where they were";
    EXPECT_LT(ShellAlpha(), alpha);
}

TEST_F(PlanetHeating, ResetBringsThePlanetBackAndStopsTheHeating) {
    mgr->HeatingPlanet();
    StepSeconds(5.0f);
    mgr->ResetPlanet(0);
    EXPECT_FALSE(mgr->isHeating);
    EXPECT_FLOAT_EQ(SliceRange(), mgr->initialSliceDefaultValue[0]);
    EXPECT_FLOAT_EQ(ShellAlpha(), 1.0f);
    // A full heating time from the reset, longer than what was left of the stopped one, so an
    // ending that was still scheduled would have gone off by now.
    StepSeconds(mgr->timeHeat);
    EXPECT_EQ(mgr->targetPlanet->position(), Vector3(0.0f)) << "a reset planet does not blow up later";
    EXPECT_FLOAT_EQ(SliceRange(), mgr->initialSliceDefaultValue[0]);
}

}  // namespace
