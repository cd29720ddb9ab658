// Effects stepped headless at a fixed 60 fps, and one offscreen picture of them.
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/fx/LightningBoltEmitter.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

using namespace engine;

namespace {
// Every frame count in these tests turns into seconds through this step: 60 steps are one second,
// 45 are 0.75 s. Changing it moves all the expected counts.
constexpr float kDt = 1 / 60.0f;

void Steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(kDt);
}

TEST(ParticleSystem, EmitsAtItsRateAndBurstsAndParticlesDieAtTheirLifetime) {
    struct Case {
        const char* what;
        float rate;
        std::vector<Burst> bursts;
        float lifetime;
        bool loop;
        float duration;
        int frames;
        int expectedAlive;
        int tolerance;
    };
    // Worked numbers: 30 a second for 60 frames gives 30. 50 a second with 0.5 s lives settles at
    // 25. 45 frames is 0.75 s, so the bursts at 0 and 0.5 s have both fired, 10 + 15. 150 frames
    // is 2.5 s, so a one-second loop has started at 0, 1 and 2 s, 3 x 10. 40 frames is 0.67 s,
    // past the 0.5 s lifetime. The cap case asks for 1000 and keeps 100.
    const Case cases[] = {
        {"rate only, all alive", 30, {}, 10, true, 5, 60, 30, 1},
        {"rate, steady state = rate x lifetime", 50, {}, 0.5f, true, 5, 120, 25, 2},
        {"one burst", 0, {{0, 40}}, 2, false, 1, 30, 40, 0},
        {"two bursts within the cycle", 0, {{0, 10}, {0.5f, 15}}, 5, false, 1, 45, 25, 0},
        {"bursts repeat each looped cycle", 0, {{0, 10}}, 5, true, 1, 150, 30, 0},
        {"burst particles gone after their lifetime", 0, {{0, 40}}, 0.5f, false, 1, 40, 0, 0},
        {"cap", 1000, {}, 10, true, 5, 60, 100, 0},
    };
    // Each case runs in a world of its own, so no particles or playback time carry over from the
    // case before.
    for (const auto& c : cases) {
        World world;
        auto* ps = world.CreateGameObject("fx")->AddComponent<ParticleSystem>();
        ps->rateOverTime = c.rate;
        ps->bursts = c.bursts;
        ps->startLifetime = MinMaxFloat(c.lifetime);
        ps->loop = c.loop;
        ps->duration = c.duration;
        // The same cap applies to every case, but only the last one asks for more than 100
        // particles.
        ps->maxParticles = 100;
        ps->Play();
        Steps(world, c.frames);
        // The tolerance allows for a continuous rate landing a particle either side of a frame
        // edge. Burst and cap cases use 0, which makes the comparison exact.
        EXPECT_NEAR(ps->particleCount(), c.expectedAlive, c.tolerance) << c.what;
    }
}

TEST(ParticleSystem, NonLoopingSystemFinishesAndStopClearAndDisableBehave) {
    World world;
    GameObject* obj = world.CreateGameObject("fx");
    auto* ps = obj->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 20;
    ps->startLifetime = MinMaxFloat(0.25f, 0.5f);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    // 20 frames is 0.33 s, still inside the 0.5 s duration, so the system must be both playing and
    // populated.
    Steps(world, 20);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_GT(ps->particleCount(), 0);
    // Together with the 20 frames above this makes 1 s: a particle born at the very end of the 0.5
    // s duration can live another 0.5 s, and the system counts as playing until then.
    Steps(world, 40);  // past duration + the longest lifetime
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);

    // The finished component is used again rather than a new one, so this also checks that Play
    // restarts a system that has run out.
    ps->loop = true;
    ps->Play();
    Steps(world, 30);
    const int alive = ps->particleCount();
    // Fatal on zero, because the checks after Stop would say nothing if no particle were alive to
    // begin with.
    ASSERT_GT(alive, 0);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    // Only one frame, since the longest life is 0.5 s and waiting longer would let the live
    // particles run out by themselves.
    world.Step(kDt);
    EXPECT_LE(ps->particleCount(), alive) << "no new particles after Stop";
    EXPECT_GT(ps->particleCount(), 0) << "live ones finish";
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    Steps(world, 10);
    // Deactivating must drop the particles at once: the count is read without a step in between.
    // Reactivating then plays without a call to Play.
    obj->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0) << "a pooled effect comes back clean";
    obj->SetActive(true);
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake again";
}

TEST(ParticleSystem, MovesWithSpeedGravityAndSimulationSpace) {
    World world;
    // A round 10 keeps the fall easy to check: half of 10 times 1 s squared is 5 units.
    world.sceneSettings.gravity = {0, -10, 0};
    GameObject* obj = world.CreateGameObject("fx");
    auto* ps = obj->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->shape = ParticleShape::Cone;
    // With no radius and no angle the cone shrinks to a single ray from the object's origin, so
    // the start position and direction are exact and not random.
    ps->radius = 0;
    ps->angle = 0;
    ps->startSpeed = MinMaxFloat(2);
    ps->startLifetime = MinMaxFloat(10);
    ps->gravityModifier = 1;
    ps->simulationSpace = SimulationSpace::World;
    // The rate is zero, so this one particle is the only one, and index 0 below can mean nothing
    // else.
    ps->Emit(1);
    Steps(world, 60);
    ASSERT_EQ(ps->particleCount(), 1);
    const Vector3 p = ps->particles()[0].position;
    EXPECT_NEAR(p.z, 2.0f, 0.05f);            // forward at 2 units a second
    // The wide tolerance covers stepping error. Velocity is updated before position, so 60 steps
    // sum to 10 x 1830 / 3600 = 5.08 rather than 5.
    EXPECT_NEAR(p.y, -5.0f, 0.2f);            // half g t^2
    // A particle kept in the object's space would jump along to about x = 100. In world space it
    // stays near 0.
    obj->transform().SetPosition({100, 0, 0});  // world-space particles stay behind
    world.Step(kDt);
    EXPECT_LT(ps->particles()[0].position.x, 1.0f);

    auto* sphere = world.CreateGameObject("s")->AddComponent<ParticleSystem>();
    sphere->rateOverTime = 0;
    sphere->shape = ParticleShape::Sphere;
    sphere->radius = 2;
    sphere->Emit(200);
    // No step runs after Emit, so these are the spawn positions. The object sits at the origin, so
    // their length is the distance from the sphere's centre, with a little room for rounding.
    for (const auto& q : sphere->particles()) EXPECT_LE(glm::length(q.position), 2.0f + 1e-4f);
}

// A drawn system's quads are laid out per slot: whether its count shrinks or grows between
// draws, every quad it draws has its four corners' uvs and its two triangles.
TEST(ParticleSystem, DrawnQuadsKeepTheirCornersAsTheCountShrinksAndGrows) {
    World world;
    auto* ps = world.CreateGameObject("fx")->AddComponent<ParticleSystem>();
    ps->materialRef = MaterialRef(std::make_shared<Material>("Particle"));
    ps->rateOverTime = 0;
    // Collect is called directly, so the mesh can be inspected without a window. The ASSERTs
    // return from this lambda only: a wrong size stops the indexing below it, but the later draws
    // still run.
    auto draw = [&](size_t expected) {
        std::vector<DrawItem> items;
        ps->Collect(ViewInfo{}, items);
        ASSERT_EQ(items.size(), 1u);
        const Mesh& m = *items[0].mesh;
        ASSERT_EQ(m.indices.size(), expected * 6);
        ASSERT_EQ(m.uvs.size(), expected * 4);
        for (uint32_t q = 0; q < expected; ++q) {
            // Four corners and six indices per quad: quad 2 starts at corner 8 and must use 8, 9,
            // 10 and 8, 10, 11.
            const uint32_t b = q * 4;
            const std::vector<uint32_t> want = {b, b + 1, b + 2, b, b + 2, b + 3};
            EXPECT_EQ(std::vector<uint32_t>(m.indices.begin() + q * 6, m.indices.begin() + q * 6 + 6), want) << q;
            EXPECT_EQ(m.uvs[b], Vector2(0, 0)) << q;
            EXPECT_EQ(m.uvs[b + 2], Vector2(1, 1)) << q;
        }
    };
    // 0.05 s is three frames, so the ten steps below are well past it.
    ps->startLifetime = MinMaxFloat(0.05f);
    ps->Emit(6);
    draw(6);
    Steps(world, 10);  // all six die
    // The long lifetime is set before the next Emit, so the particles from here on survive every
    // later draw.
    ps->startLifetime = MinMaxFloat(10);
    ps->Emit(2);
    draw(2);
    // The count goes 6, 2, 9. Nine reuses slots that were filled before the shrink and also needs
    // slots beyond the first size, so both stale and new quads are checked.
    ps->Emit(7);
    draw(9);
}

// The survivors' order feeds the drawn pictures: a particle that dies takes the last one's
// place, every particle ages and moves exactly as a single particle stepped alone would.
TEST(ParticleSystem, DyingParticlesLeaveSurvivorsInSwapOrder) {
    World world;
    world.sceneSettings.gravity = {0, -10, 0};
    auto* ps = world.CreateGameObject("fx")->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->shape = ParticleShape::Sphere;
    // Lives from 0.02 to 0.3 s spread the deaths over many frames, starting with the second step,
    // so swaps happen in different slots and at different counts.
    ps->startLifetime = MinMaxFloat(0.02f, 0.3f);
    ps->startSpeed = MinMaxFloat(1, 4);
    ps->gravityModifier = 0.7f;
    ps->simulationSpace = SimulationSpace::World;
    ps->Emit(61);  // not a multiple of the vector width
    int deaths = 0;
    while (ps->particleCount() > 0) {
        // A copy of the state before the step. The loop below advances it one particle at a time,
        // as the reference for what world.Step does to the live set.
        std::vector<ParticleSystem::Particle> expected = ps->particles();
        // The results are compared bit for bit, so the order of these multiplications matters:
        // another order may round differently.
        const Vector3 gravity = world.sceneSettings.gravity * ps->gravityModifier * kDt;
        size_t n = expected.size();
        // The index is not advanced in the loop header because a slot refilled by a swap holds a
        // particle that has not been aged yet.
        for (size_t i = 0; i < n;) {
            ParticleSystem::Particle& p = expected[i];
            p.age += kDt;
            if (p.age >= p.lifetime) {
                // With A, B, C alive and A dying, C moves into slot 0 and is stepped next, leaving
                // C, B. When the dying particle is itself the last, it is assigned to itself and
                // the loop ends.
                p = expected[--n];
                ++deaths;
                continue;
            }
            // Velocity changes first and the new velocity moves the particle. The other order
            // would shift every position by one frame's share of gravity.
            p.velocity += gravity;
            p.position += p.velocity * kDt;
            ++i;
        }
        expected.resize(n);
        world.Step(kDt);
        const std::vector<ParticleSystem::Particle> got = ps->particles();
        // Must be fatal, since the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].position, expected[i].position) << "particle " << i;
            ASSERT_EQ(got[i].velocity, expected[i].velocity) << "particle " << i;
            ASSERT_EQ(got[i].age, expected[i].age) << "particle " << i;
            ASSERT_EQ(got[i].lifetime, expected[i].lifetime) << "particle " << i;
            ASSERT_EQ(got[i].size, expected[i].size) << "particle " << i;
            ASSERT_EQ(got[i].color, expected[i].color) << "particle " << i;
        }
    }
    // Each of the 61 emitted particles died exactly once in the reference, so the loop ran until
    // the system was really empty.
    EXPECT_EQ(deaths, 61);
}

TEST(ParticleSystem, TemplatesWriteRangesBurstsAndColours) {
    // Component types are named by string in the template, so they are registered before it is
    // parsed.
    RegisterRenderComponents();
    RegisterFxComponents();
    std::string error;
    // The text mixes the accepted spellings: a two-element array as a range, colours as arrays or
    // as a hex string, and a burst as an object or as a time and count pair.
    auto tmpl = Template::ParseText(R"({"name": "Boom", "components": [{"type": "ParticleSystem",
        "loop": false, "duration": 1, "startLifetime": [0.5, 1.5], "startSize": 0.3, "startColor": [[1, 0.5, 0], "#ffff00"],
        "rateOverTime": 0, "bursts": [{"time": 0, "count": 25}, [0.2, 5]], "shape": 0, "radius": 0.5,
        "sizeOverLifetime": [1, 0], "colorOverLifetime": [[1, 1, 1, 1], [1, 1, 1, 0]], "simulationSpace": 1}]})",
                                    "Effects/Boom", error);
    ASSERT_TRUE(tmpl) << error;
    World world;
    auto* ps = world.Instantiate(*tmpl)->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    // For a range, constant() gives the upper end, here 1.5.
    EXPECT_FLOAT_EQ(ps->startLifetime.constant(), 1.5f);
    EXPECT_EQ(ps->bursts.size(), 2u);
    EXPECT_EQ(ps->shape, ParticleShape::Sphere);
    Steps(world, 20);
    // 20 frames is 0.33 s: after the second burst at 0.2 s and before the shortest life of 0.5 s,
    // so all 25 + 5 are alive.
    EXPECT_EQ(ps->particleCount(), 30);
    for (const auto& p : ps->particles()) {
        // Start colours lie between (1, 0.5, 0) and (1, 1, 0), so green cannot fall below 0.5.
        EXPECT_GE(p.color.g, 0.5f - 1e-4f);
        EXPECT_GE(p.lifetime, 0.5f);
        EXPECT_LE(p.lifetime, 1.5f);
    }
    // One bad value, a negative burst count, must make the whole template fail to parse.
    auto bad = Template::ParseText(R"({"components": [{"type": "ParticleSystem", "bursts": [{"time": 0, "count": -3}]}]})",
                                   "bad", error);
    EXPECT_FALSE(bad);
}

TEST(TrailRenderer, RecordsMovementAgesOutAndClears) {
    World world;
    GameObject* obj = world.CreateGameObject("rocket");
    auto* trail = obj->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
    // Each frame moves 0.5 units, five times the minimum vertex distance, so every step records a
    // point and only age limits the count.
    for (int i = 0; i < 30; ++i) {
        obj->transform().SetPosition({i * 0.5f, 0, 0});
        world.Step(kDt);
    }
    const int n = trail->positionCount();
    EXPECT_GE(n, 29);
    EXPECT_LE(n, 32);  // half a second at 60 fps
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    obj->transform().SetPosition({500, 0, 0});
    world.Step(kDt);
    // A single point means no strip is drawn from the old place to x = 500 after a teleport
    // followed by Clear.
    EXPECT_EQ(trail->positionCount(), 1) << "starts afresh where the object is";
    // 40 frames is 0.67 s, longer than the 0.5 s a point lives.
    Steps(world, 40);  // standing still: old points age out, one stays fresh-ish
    EXPECT_LE(trail->positionCount(), 1);
}

TEST(LightningBoltEmitter, BoltsAreJaggedForkedConnectedAndFade) {
    World world;
    auto* bolt = world.CreateGameObject("thunder")->AddComponent<LightningBoltEmitter>();
    // A fixed seed makes the random jags and forks the same on each run, so the limits below
    // cannot fail by chance.
    bolt->randomSeed = 11;
    bolt->lifetime = 0.2f;
    bolt->forkChance = 0.5f;
    const Vector3 a(0, 50, 0), b(0, 0, 0);
    bolt->Trigger(a, b);
    ASSERT_EQ(bolt->activeBoltCount(), 1);
    // A reference into the emitter's own storage, and the pointers collected below point there
    // too. They are used only before the stepping that removes the bolt.
    const auto& segs = bolt->bolts()[0].segments;
    std::vector<const LightningBoltEmitter::Segment*> main;
    // Main channel and forks share one list and are told apart by brightness: a full 1 is the
    // channel, anything dimmer a fork.
    for (const auto& s : segs)
        if (s.brightness >= 1) main.push_back(&s);
    // Each generation splits every segment in two, and 2 to the sixth is 64.
    EXPECT_EQ(main.size(), 64u) << "six generations of the main channel";
    EXPECT_LT(main.size(), segs.size()) << "there are forks";
    EXPECT_EQ(main.front()->a, a);
    EXPECT_EQ(main.back()->b, b);
    float maxOff = 0;
    for (size_t i = 0; i + 1 < main.size(); ++i) {
        EXPECT_EQ(main[i]->b, main[i + 1]->a) << "the channel is unbroken";
        // The bolt runs straight down the y axis, so the length of x and z is how far a joint
        // strays from the line.
        maxOff = std::max(maxOff, glm::length(Vector2(main[i]->b.x, main[i]->b.z)));
    }
    EXPECT_GT(maxOff, 0.5f) << "jagged";
    EXPECT_LT(maxOff, 20.0f) << "still a bolt from a to b";
    // 11 frames is 0.183 s and 13 is 0.217 s. Frame 12 falls exactly on the 0.2 s lifetime, where
    // rounding decides, so it is not checked.
    Steps(world, 11);
    EXPECT_EQ(bolt->activeBoltCount(), 1);
    Steps(world, 2);
    EXPECT_EQ(bolt->activeBoltCount(), 0) << "gone after its lifetime";

    bolt->repeatInterval = 1;
    // Switching off and on restarts the emitter, so the repeat interval counts from here and the
    // first bolt comes at once.
    bolt->gameObject()->SetActive(false);
    bolt->gameObject()->SetActive(true);
    int fired = 0;
    for (int i = 0; i < 180; ++i) {
        const int before = bolt->activeBoltCount();
        world.Step(kDt);
        // A strike shows as a rise in the count. Bolts live 0.2 s and come 1 s apart, so no old
        // bolt fades in the same frame and hides a new one. In 3 s they fire at about 0, 1 and 2
        // s.
        fired += bolt->activeBoltCount() > before;
    }
    EXPECT_EQ(fired, 3) << "once a second, starting at once";
}

TEST(FxPicture, AdditiveParticlesAndLightningBrightenTheScene) {
    WindowOptions o;
    o.width = 480, o.height = 320, o.offscreen = true, o.vsync = false;
    std::string error;
    auto window = Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    World world;
    ASSERT_TRUE(world.Service<Renderer>().AttachWindow(*window, &error)) << error;
    world.sceneSettings.skyMaterial = "Materials/SkySpace";
    GameObject* cam = world.CreateGameObject("cam");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->fieldOfView = 50;

    // The step draws the frame, and the pixels are read and saved before Present hands it over.
    auto shoot = [&](const char* name) {
        world.Step(kDt);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(window->ReadPixels(px, w, h));
        window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/" + name);
        window->Present();
        return px;
    };
    // Averages red, green and blue over a half-open rectangle and leaves alpha out. The row width
    // 480 is the window width set above, so the two must change together.
    auto mean = [](const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) {
        double s = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) s += (px[(y * 480 + x) * 4] + px[(y * 480 + x) * 4 + 1] + px[(y * 480 + x) * 4 + 2]) / 3.0;
        return s / n;
    };
    // Taken with the same camera and sky but no effects, so the differences below come from what
    // is added afterwards.
    const auto before = shoot("fx_before.png");
    GameObject* fx = world.CreateGameObject("burst");
    fx->transform().SetPosition({-2.5f, 0, 0});
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->shape = ParticleShape::Sphere;
    ps->radius = 0.3f;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 300}};
    ps->startSpeed = MinMaxFloat(0.5f, 2.5f);
    ps->startSize = MinMaxFloat(0.2f, 0.6f);
    ps->startLifetime = MinMaxFloat(2.0f);
    ps->startColor = MinMaxColor(Color(1, 0.45f, 0.1f), Color(1, 0.85f, 0.3f));
    ps->randomSeed = 5;
    auto* bolt = world.CreateGameObject("bolt")->AddComponent<LightningBoltEmitter>();
    bolt->randomSeed = 3;
    bolt->lifetime = 1.0f;
    bolt->Trigger({2.5f, 3.5f, 0}, {2.0f, -3.5f, 0});
    auto* line = world.CreateGameObject("line")->AddComponent<LineRenderer>();
    line->positions = {{-4, -3, 0}, {0, -2.5f, 0}, {4, -3, 0}};
    line->startColor = Color(0.2f, 1, 0.4f);
    line->endColor = Color(0.2f, 0.4f, 1);
    line->startWidth = line->endWidth = 0.15f;
    // With the step inside shoot this makes nine frames, 0.15 s, well within the 2 s particle life
    // and the 1 s bolt life.
    for (int i = 0; i < 8; ++i) world.Step(kDt);
    const auto after = shoot("fx_particles_lightning.png");
    // Particles on the left of the screen (world -x is screen right for a camera looking +z).
    const double burstBefore = mean(before, 300, 120, 380, 200), burstAfter = mean(after, 300, 120, 380, 200);
    EXPECT_GT(burstAfter, burstBefore + 40) << "additive particles brighten pixels";
    const double boltBefore = mean(before, 60, 40, 180, 280), boltAfter = mean(after, 60, 40, 180, 280);
    // The margin is much smaller than the burst's 40 because a thin bolt is averaged over a
    // rectangle of 120 x 240 pixels, most of them sky.
    EXPECT_GT(boltAfter, boltBefore + 5) << "the bolt glows";
    EXPECT_GT(world.Service<Renderer>().stats().drawCalls, 3);
}

}  // namespace

namespace {
TEST(EngineDemo, SceneLoadsAndRendersOffscreen) {
    RegisterRenderComponents();
    RegisterFxComponents();
    WindowOptions o;
    o.width = 640, o.height = 360, o.offscreen = true, o.vsync = false;
    std::string error;
    auto window = Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    World world;
    ASSERT_TRUE(world.Service<Renderer>().AttachWindow(*window, &error)) << error;
    // The demo's canvas needs the UI and game components, which this module does not know:
    // load the 3D part of the scene.
    nlohmann::json demo = nlohmann::json::parse(Resources::LoadText("Scenes/EngineDemo"));
    nlohmann::json objects = nlohmann::json::array();
    for (const auto& obj : demo["objects"])
        if (obj.value("name", "") != "CanvasDemo") objects.push_back(obj);
    // The filtered list replaces the old one and the whole scene is turned back into text, since
    // ParseText takes text. Objects without a name are kept.
    demo["objects"] = objects;
    auto scene = SceneAsset::ParseText(demo.dump(), "EngineDemo", error);
    ASSERT_TRUE(scene) << error;
    // The settings are copied over separately from instantiating the roots.
    world.sceneSettings = scene->settings;
    for (const auto& root : scene->roots) world.Instantiate(*root);
    ASSERT_TRUE(Camera::main());
    for (int i = 0; i < 20; ++i) {
        world.Step(1 / 60.0f);
        // The last frame is not presented, so it is still there for the screenshot below.
        if (i + 1 < 20) window->Present();
    }
    EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/engine_demo.png"));
    EXPECT_EQ(world.Find("Thunder")->GetComponent<LightningBoltEmitter>()->activeBoltCount(), 1);
    EXPECT_GT(world.Find("Burst")->GetComponent<ParticleSystem>()->particleCount(), 0);
    EXPECT_GE(world.Service<Renderer>().stats().drawCalls, 4);
}
}  // namespace
