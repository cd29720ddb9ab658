// The laser beam and the thunder volley, the strike templates as content, and a picture of
// the strikes in flight and at impact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/planet_strikes/AsteroidController.h"
#include "game/planet_strikes/AsteroidExplosionController.h"
#include "game/planet_strikes/DebrisController.h"
#include "game/planet_strikes/LaserController.h"
#include "game/planet_strikes/LightningEmitter.h"
#include "game/planet_strikes/PlanetStrikeComponents.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

using engine::GameObject;
using engine::Vector3;
using engine::math::identity;

namespace {

// The fixtures and tests below call this before their first Template::Load, so that the component
// types named in a template are known when it is read. It runs again for each test in the process,
// so a registration added here has to tolerate being repeated.
void RegisterAll() {
    // The object id table is a function-local static like the template cache: it has to be
    // made first so that it is destroyed last, after the cached prototypes that use it.
    { engine::GameObject first("first"); }
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterFxComponents();
    RegisterShellComponents();
    RegisterPlanetStrikeComponents();
}

// Gives each test a fresh world with one laser beam in it, already switched on. Template instances
// of the beam start inactive, so a test that needs the waiting state has to make its own instance,
// as AimedBeforeItWasEverSwitchedOn does.
class Beam : public testing::Test {
protected:
    void SetUp() override {
        RegisterAll();
        // The world is made current before anything is instantiated, and RegisterAll has already
        // run by then; the other fixture and the tests keep the same order.
        world.MakeCurrent();
        const engine::Template* t = engine::Template::Load("Planet/LaserWeapon");
        ASSERT_NE(t, nullptr);
        beam = world.Instantiate(*t);
        beam->SetActive(true);
        laser = beam->GetComponent<Orbivex::LaserController>();
        ASSERT_NE(laser, nullptr);
    }
    engine::World world;
    // Plain pointers to an object created by the world above and to its component. They are good
    // only while that world lives, so they must not be kept beyond the test.
    GameObject* beam = nullptr;
    Orbivex::LaserController* laser = nullptr;
};

// The depth is the target's offset measured along the beam's own forward axis; the sideways part
// is dropped unless the beam turns. In the side row the beam at (0, 2, 0) is yawed 90 degrees and
// looks along +x, the offset to (9, 6, 3) is (9, 4, 3), and so the depth is 9. In the first
// turning row the offset is (0, 12, 16), which has length 20 and direction (0, 0.6, 0.8).
TEST_F(Beam, SetLaserToPosStretchesEveryLineAndTheEndToTheTargetDepth) {
    struct Case {
        const char* what;
        Vector3 beamPos;
        Vector3 beamEuler;
        bool look;
        Vector3 target;
        float addition;
        // The depth is signed: a target behind a beam that does not turn gives -7, while one that
        // turns round first sees its target at +9.
        float depth;         // expected local z of point 1 and of the end effect
        Vector3 forwardAfter;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 0}, false, {0, 0, 12}, 0, 12, {0, 0, 1}},
        {"behind, not turning", {0, 0, 0}, {0, 0, 0}, false, {1, 0, -7}, 0, -7, {0, 0, 1}},
        {"off to the side keeps only the depth", {0, 2, 0}, {0, 90, 0}, false, {9, 6, 3}, 0, 9, {1, 0, 0}},
        {"lengthened", {0, 0, 0}, {0, 0, 0}, false, {0, 0, 12}, 1.5f, 13.5f, {0, 0, 1}},
        {"turning to face it", {0, 0, -20}, {0, 0, 0}, true, {0, 12, -4}, 0, 20, {0, 0.6f, 0.8f}},
        {"turning to face one behind", {3, 0, 0}, {0, 0, 0}, true, {3, 0, -9}, 0, 9, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pose is set afresh for each row because a row with look set leaves the beam turned,
        // which would change the depth expected in the next one.
        beam->transform().SetPositionAndRotation(c.beamPos, engine::math::Euler(c.beamEuler));
        laser->isLookTotarget = c.look;
        laser->SetLaserToPos(c.target, c.addition);
        ASSERT_EQ(laser->linesRender.size(), 2u);
        // Both lines must agree with each other and with the end effect below, or the burning end
        // would float away from the tip of the beam.
        for (auto* line : laser->linesRender) {
            EXPECT_EQ(line->GetPosition(0), Vector3(0)) << "the beam starts at its object";
            const Vector3 end = line->GetPosition(1);
            EXPECT_NEAR(end.x, 0, 1e-4f);
            EXPECT_NEAR(end.y, 0, 1e-4f);
            EXPECT_NEAR(end.z, c.depth, 1e-3f);
        }
        ASSERT_NE(laser->endLaser, nullptr);
        const Vector3 endPos = laser->endLaser->transform().localPosition();
        EXPECT_NEAR(endPos.z, c.depth, 1e-3f);
        EXPECT_NEAR(glm::length(Vector3(endPos.x, endPos.y, 0)), 0, 1e-4f);
        // Two unit vectors have a dot product of 1 only when they point the same way, so this one
        // check covers both the rows that turn and the rows that must keep their heading.
        EXPECT_NEAR(glm::dot(beam->transform().forward(), glm::normalize(c.forwardAfter)), 1.0f, 1e-4f);
    }
}

// Aiming must not depend on the object having been active. This instance is never switched on, yet
// SetLaserToPos has to leave two usable lines with their far point at the target, so that the beam
// is already right in the frame it appears.
TEST_F(Beam, AimedBeforeItWasEverSwitchedOn) {
    const engine::Template* t = engine::Template::Load("Planet/LaserWeapon");
    GameObject* idle = world.Instantiate(*t);
    ASSERT_FALSE(idle->activeSelf()) << "the beam waits switched off";
    auto* l = idle->GetComponent<Orbivex::LaserController>();
    l->SetLaserToPos({0, 0, 30}, 0);
    ASSERT_EQ(l->linesRender.size(), 2u);
    EXPECT_NEAR(l->linesRender[0]->GetPosition(1).z, 30, 1e-3f);
}

// Samples the core line's width over one second and checks both sides of the flicker: it stays
// within base * (1 - flicker) and base * (1 + flicker), and it really moves. The spread can be at
// most 2 * flicker * base, so asking for more than 0.2 * base also needs a flicker above about
// 0.1.
TEST_F(Beam, LinesFlickerAroundTheirWidthsWhileOn) {
    // Index 1 has to be the line named "line core", because the base width below is looked up
    // under that name. Reordering the lines in the template would compare two different widths.
    auto* core = laser->linesRender[1];
    // The base comes from the template's prototype, not from the live beam, whose startWidth is
    // the very value that flickers.
    const float base = engine::Template::Load("Planet/LaserWeapon")
                           ->root()
                           .transform()
                           .Find("line core")
                           ->gameObject()
                           ->GetComponent<engine::LineRenderer>()
                           ->startWidth;
    // Starting from a huge low and a zero high makes the first sample replace both.
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 60; ++i) {
        world.Step(1 / 60.0f);
        lo = std::min(lo, core->startWidth);
        hi = std::max(hi, core->startWidth);
    }
    EXPECT_GE(lo, base * (1 - laser->flicker) - 1e-5f);
    EXPECT_LE(hi, base * (1 + laser->flicker) + 1e-5f);
    EXPECT_GT(hi - lo, base * 0.2f) << "it crackles";
}

// Gives each test a fresh world with one thunder emitter. The tests count bolts through
// activeBoltCount, which stands for the number fired only as long as none expires; a test that
// needs a count from zero calls Clear first.
class Thunder : public testing::Test {
protected:
    void SetUp() override {
        RegisterAll();
        world.MakeCurrent();
        const engine::Template* t = engine::Template::Load("Planet/ThunderWeapon");
        ASSERT_NE(t, nullptr);
        emitter = world.Instantiate(*t)->GetComponent<Orbivex::LightningEmitter>();
        ASSERT_NE(emitter, nullptr);
        emitter->lifetime = 100;  // bolts stay, so the live count is the number fired
    }
    // Fires a volley and steps 10 ms frames for `seconds`; the times the bolts appeared.
    std::vector<double> Fire(float time, float seconds) {
        std::vector<double> at;
        const double start = world.time.time;
        // Counting starts from the bolts already alive, so those left by an earlier volley are not
        // reported as new.
        int seen = emitter->activeBoltCount();
        emitter->ActiveLightningInTime(time, {0, -9, -30}, {0, 0, -5});
        // Adds one time for each bolt that appeared since the last look. Two bolts fired in one
        // frame would both be recorded, with the same time.
        auto note = [&] {
            for (; seen < emitter->activeBoltCount(); ++seen) at.push_back(world.time.time - start);
        };
        // Looks once before the first step, so a bolt fired by the call itself is recorded at 0
        // and not at 0.01.
        note();
        for (int i = 0; i < static_cast<int>(seconds / 0.01f); ++i) {
            world.Step(0.01f);
            note();
        }
        return at;
    }
    engine::World world;
    Orbivex::LightningEmitter* emitter = nullptr;
};

TEST_F(Thunder, VolleyFiresOneBoltEvery30MsForItsTime) {
    struct Case {
        float time;
        size_t bolts;
    };
    for (const Case& c : {Case{0.2f, 7}, Case{0.0f, 0}, Case{0.03f, 1}, Case{0.1f, 4}}) {
        SCOPED_TRACE(c.time);
        // Bolts live for 100 seconds here, so those of the row before have to be removed by hand.
        emitter->Clear();
        const auto at = Fire(c.time, 0.5f);
        ASSERT_EQ(at.size(), c.bolts);
        // A bolt can only appear on a 10 ms frame, so it may be one frame off its due time; the
        // extra 0.1 ms absorbs rounding.
        for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], 0.03 * i, 0.0101) << "bolt " << i;
    }
}

TEST_F(Thunder, BoltsRunFromStartToEnd) {
    emitter->Clear();
    // A volley of 0.03 fires exactly one bolt, so front() below is certain to be the one just
    // asked for.
    Fire(0.03f, 0.05f);
    ASSERT_EQ(emitter->activeBoltCount(), 1);
    const auto& segments = emitter->bolts().front().segments;
    ASSERT_FALSE(segments.empty());
    EXPECT_LT(glm::distance(segments.front().a, Vector3(0, -9, -30)), 1e-3f);
    bool reachesEnd = false;
    // The first segment must begin at the start point, but the end point is looked for among all
    // segments, so the test does not rely on the last one in the list being the one that arrives.
    for (const auto& s : segments) reachesEnd |= glm::distance(s.b, Vector3(0, 0, -5)) < 1e-3f;
    EXPECT_TRUE(reachesEnd);
}

// The first volley has fired at 0, 30 and 60 ms when the second begins. The second adds a single
// bolt, which makes four. Had the first gone on, its bolts due at 90, 120, 150 and 180 ms would
// also land in the 0.4 seconds watched, and Fire would return five times.
TEST_F(Thunder, ANewVolleyCutsTheRunningOneShort) {
    emitter->Clear();
    emitter->ActiveLightningInTime(0.2f, {0, -9, -30}, {0, 0, -5});
    for (int i = 0; i < 7; ++i) world.Step(0.01f);  // 70 ms: three bolts so far
    EXPECT_EQ(emitter->activeBoltCount(), 3);
    const auto at = Fire(0.03f, 0.4f);
    EXPECT_EQ(at.size(), 1u) << "the old volley stopped";
    EXPECT_EQ(emitter->activeBoltCount(), 4);
}

TEST_F(Thunder, AnEnginePointerStillFiresTheVolley) {
    emitter->Clear();
    // The free function takes the engine's base type, so callers that hold only such a pointer
    // still get the timed volley. The 30 steps are 0.3 seconds, past the end of the 0.2 second
    // volley, so all seven bolts are out.
    engine::LightningBoltEmitter* plain = emitter;
    Orbivex::ActiveLightningInTime(plain, 0.2f, {0, -9, -30}, {0, 0, -5});
    for (int i = 0; i < 30; ++i) world.Step(0.01f);
    EXPECT_EQ(emitter->activeBoltCount(), 7);
    Orbivex::ActiveLightningInTime(nullptr, 0.2f, {}, {});  // no emitter in the scene: nothing
}

// Every strike template loads with the parts its code relies on.
TEST(StrikeTemplates, LoadWithTheirComponents) {
    RegisterAll();
    engine::World world;
    world.MakeCurrent();
    // The kind picks the set of parts checked in the switch below. A template added to the table
    // needs the right kind, or its own parts go unchecked.
    enum Kind { Rock, Explosion, Flash, DebrisChunk };
    struct Case {
        const char* path;
        Kind kind;
    };
    const Case cases[] = {
        {"Weapons/Asteroid1", Rock},          {"Weapons/Asteroid2", Rock},
        {"Weapons/Asteroid3", Rock},          {"Weapons/SmallMeteorite1", Rock},
        {"Weapons/SmallMeteorite2", Rock},    {"Weapons/SmallMeteorite3", Rock},
        {"Weapons/Debris1", DebrisChunk},     {"Weapons/Debris2", DebrisChunk},
        {"Effects/AsteroidExplosion", Explosion}, {"Effects/SmallMeteoriteExplosion", Explosion},
        {"Effects/base explosion", Flash},    {"Effects/EffectThunderExplosion", Flash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const engine::Template* t = engine::Template::Load(c.path);
        // A failed ASSERT leaves the whole test, not just this row, so the templates further down
        // the table are then not looked at; a failed EXPECT lets the loop go on.
        ASSERT_NE(t, nullptr);
        GameObject* obj = world.Instantiate(*t);
        EXPECT_FALSE(obj->GetComponentsInChildren<engine::ParticleSystem>().empty()) << "it shows something";
        switch (c.kind) {
            case Rock: {
                auto* a = obj->GetComponent<Orbivex::AsteroidController>();
                ASSERT_NE(a, nullptr);
                EXPECT_EQ(obj->layer, engine::Layers::NameToLayer("asteroid"));
                ASSERT_NE(a->trModel, nullptr);
                EXPECT_NE(a->trModel->gameObject()->GetComponent<engine::MeshRenderer>(), nullptr);
                ASSERT_NE(a->m_rigibody, nullptr);
                EXPECT_FALSE(a->m_rigibody->useGravity);
                EXPECT_GT(a->power, 0);
                ASSERT_NE(a->explosionPrefab.Get(), nullptr);
                // The explosion is examined on its prototype, without making an instance: a rock
                // that names a prefab lacking the controller would otherwise show up only at
                // impact.
                EXPECT_NE(a->explosionPrefab.Get()->root().GetComponent<Orbivex::AsteroidExplosionController>(), nullptr);
                EXPECT_NE(obj->GetComponentInChildren<engine::TrailRenderer>(), nullptr);
                break;
            }
            case Explosion: {
                auto* e = obj->GetComponent<Orbivex::AsteroidExplosionController>();
                ASSERT_NE(e, nullptr);
                EXPECT_GT(e->maxRadiusClear, 0);
                EXPECT_GT(e->timeClear, 0);
                break;
            }
            case Flash:
                // The instance carries the last part of its path as its name: "Effects/base
                // explosion" has to become "base explosion".
                EXPECT_EQ(obj->name, std::string(c.path).substr(std::string(c.path).find('/') + 1));
                break;
            case DebrisChunk:
                EXPECT_NE(obj->GetComponent<Orbivex::DebrisController>(), nullptr);
                break;
        }
    }
}

// A frame of strikes over a rock ball: a meteorite with its fiery tail, an explosion at
// impact, the laser burning in and a thunder volley.
TEST(StrikePicture, MeteoriteExplosionLaserAndThunder) {
    RegisterAll();
    // The pools are reached through static calls and outlast a single test's world, so they are
    // emptied here and again at the end, while the world that holds the spawned objects still
    // exists.
    SimplePool::Reset();
    engine::WindowOptions o;
    o.width = 800, o.height = 450, o.offscreen = true, o.vsync = false;
    std::string error;
    // Declared before the world so that it is destroyed after it: the world's renderer is attached
    // to this window and must not outlive it.
    auto window = engine::Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    engine::World world;
    world.MakeCurrent();
    world.sceneSettings.gravity = Vector3(0);
    world.sceneSettings.ambientColor = engine::Color(0.05f, 0.06f, 0.09f);
    ASSERT_TRUE(world.Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
    world.sceneSettings.skyMaterial = "Materials/SkySpace";
    GameObject* cam = world.CreateGameObject("cam");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 1, -19});
    cam->AddComponent<engine::Camera>()->fieldOfView = 50;
    GameObject* sun = world.CreateGameObject("sun");
    sun->transform().SetEulerAngles({25, 40, 0});
    sun->AddComponent<engine::Light>()->intensity = 2.2f;
    GameObject* ball = world.CreateGameObject("planet");
    auto* mr = ball->AddComponent<engine::MeshRenderer>();
    mr->mesh = engine::MeshRef("mesh:sphere?segments=64&radius=5");
    mr->materialRef = engine::MaterialRef(std::string("Materials/PlanetRock"));

    // A meteorite on its way in from the upper left, already trailing fire.
    GameObject* rock = SimplePool::Spawn(engine::Template::Load("Weapons/Asteroid2"), {-9, 6, -4}, identity);
    rock->GetComponent<Orbivex::AsteroidController>()->SetVelocity({-2.5f, 2, -4.5f});
    // The laser from below the camera into the lower right of the planet.
    GameObject* beam = world.Instantiate(*engine::Template::Load("Planet/LaserWeapon"));
    beam->transform().SetPosition({6, -6, -18});
    beam->SetActive(true);
    // Thunder into the lower left.
    auto* thunder = world.Instantiate(*engine::Template::Load("Planet/ThunderWeapon"))->GetComponent<Orbivex::LightningEmitter>();
    // 24 frames are 0.4 seconds. The later effects start inside the loop so that each is caught at
    // a telling age: with the extra step after the loop the blast has had 11 frames, about 0.18
    // seconds, and the thunder 9, about 0.15, so its 0.2 second volley is still firing.
    for (int i = 0; i < 24; ++i) {
        beam->GetComponent<Orbivex::LaserController>()->SetLaserToPos({2.6f, -2.8f, -3.3f}, 0);
        if (i == 14) {  // an explosion where another rock struck, a moment ago
            GameObject* blast =
                SimplePool::Spawn(engine::Template::Load("Effects/AsteroidExplosion"), {3.2f, 2.4f, -2.8f}, identity);
            // The ball is centred on the origin, so the negated position points from the blast
            // into the planet. The spot is about 4.88 from the centre, just under the surface of
            // radius 5.
            blast->transform().SetForward(-blast->transform().position());
        }
        if (i == 16) thunder->ActiveLightningInTime(0.2f, {-8, -9, -17}, {-2.8f, -3.0f, -3.0f});
        world.Step(1 / 60.0f);
        window->Present();
    }
    // One more frame is stepped but not presented, so that the pixels and the screenshot are taken
    // from it before Present is called again.
    world.Step(1 / 60.0f);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(px, w, h));
    EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/strikes_in_flight.png"));
    // Bright, warm pixels where the fire and the beam are; bluish where the bolt strikes.
    int warm = 0, blue = 0;
    // Each pixel takes four bytes, of which the first and third are compared. Warm needs red above
    // 200 and more than 40 over blue; blue needs more than 170 and more than 20 over red. A plain
    // white pixel therefore counts as neither, and overexposure alone cannot pass the test.
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const int r = px[i], b = px[i + 2];
        warm += r > 200 && r > b + 40;
        blue += b > 170 && b > r + 20;
    }
    EXPECT_GT(warm, 800) << "fire and laser";
    EXPECT_GT(blue, 100) << "lightning glow";
    EXPECT_GT(world.Service<engine::Renderer>().stats().drawCalls, 8);
    SimplePool::Reset();
}

// The impact effects up close, a few frames in: the asteroid blast, the small flash, the
// thunder strike and the laser's burning end, each over a "planet" below it.
TEST(StrikePicture, ImpactEffectsUpClose) {
    RegisterAll();
    SimplePool::Reset();
    engine::WindowOptions o;
    o.width = 800, o.height = 300, o.offscreen = true, o.vsync = false;
    std::string error;
    auto window = engine::Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    engine::World world;
    world.MakeCurrent();
    ASSERT_TRUE(world.Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
    world.sceneSettings.skyMaterial = "Materials/SkySpace";
    GameObject* cam = world.CreateGameObject("cam");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0.8f, -11});
    cam->AddComponent<engine::Camera>()->fieldOfView = 40;
    // No planet is built in this scene. The direction, down and a little away from the camera,
    // stands in for one, and the three effects are turned toward it.
    const Vector3 towardPlanet = glm::normalize(Vector3(0, -1, 0.5f));
    const char* effects[] = {"Effects/AsteroidExplosion", "Effects/base explosion", "Effects/EffectThunderExplosion"};
    // The three effects stand 3.2 apart, and the laser's end at -4.8 carries on the row with the
    // same gap.
    const float xs[] = {4.8f, 1.6f, -1.6f};
    for (int i = 0; i < 3; ++i) {
        GameObject* fx = SimplePool::Spawn(engine::Template::Load(effects[i]), {xs[i], -1, 0}, identity);
        fx->transform().SetForward(towardPlanet);
    }
    GameObject* beam = world.Instantiate(*engine::Template::Load("Planet/LaserWeapon"));
    beam->transform().SetPosition({-6.5f, 6, -9});
    beam->SetActive(true);
    // A tenth of a second in (the flashes), then a third (fireball, sparks and smoke).
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // The picture at i == 6 is taken after 7 steps, about 0.12 seconds, and the last after 20,
    // about 0.33. Both are taken between Step and Present, which is why the final frame skips
    // Present.
    for (int i = 0; i < 20; ++i) {
        beam->GetComponent<Orbivex::LaserController>()->SetLaserToPos({-4.8f, -1, 0}, 0);
        world.Step(1 / 60.0f);
        if (i == 6) {
            // These are the only pixels read, so the brightness check at the end judges this early
            // frame of flashes and not the later picture.
            ASSERT_TRUE(window->ReadPixels(px, w, h));
            EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/strikes_impacts_flash.png"));
        }
        if (i < 19) window->Present();
    }
    EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/strikes_impacts_after.png"));
    // Each quarter of the picture holds a bright effect.
    for (int q = 0; q < 4; ++q) {
        int bright = 0;
        for (int y = 0; y < h; ++y)
            for (int x = q * w / 4; x < (q + 1) * w / 4; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                // The three channels add up to at most 765, so more than 600 means an average
                // above 200: nearly white, or very bright in every channel.
                bright += (p[0] + p[1] + p[2]) > 600;
            }
        EXPECT_GT(bright, 150) << "quarter " << q;
    }
    SimplePool::Reset();
}

}  // namespace
