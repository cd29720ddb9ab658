// The planet as the player sees it: the real "Astrivex" scene drawn offscreen, before and
// after ten hits, and with a black hole and an electric detonation at work, checked where
// they are and saved for a look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimRegistration.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/paint/PaintRegistration.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/voxel/VoxelRegistration.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet_craft/LaserShipDestroyPlanetController.h"
#include "game/planet_craft/ShipLaser2.h"
#include "game/planet_craft/ShipShieldController.h"
#include "game/planet_craft/Warship1Controller.h"
#include "game/planet_strikes/PlanetStrikeComponents.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"
#include "support/Picture.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int kW = 640, kH = 400;
constexpr float kDt = 1.0f / 60.0f;

class PlanetPicture : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(engine::Layers::Load());
        engine::RegisterPhysicsComponents();
        engine::RegisterAnimComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        engine::RegisterPaintComponents();
        engine::RegisterVoxelComponents();
        RegisterShellComponents();
        RegisterPlanetComponents();
        RegisterPlanetStrikeComponents();
        SimplePool::Reset();
        engine::Screen::SetSize(kW, kH);
        engine::WindowOptions o;
        o.width = kW, o.height = kH, o.offscreen = true, o.vsync = false;
        std::string error;
        window = engine::Window::Open(o, &error);
        ASSERT_TRUE(window) << error;
        ASSERT_TRUE(world.Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
        world.MakeCurrent();
        ASSERT_TRUE(world.LoadSceneNow("Astrivex", &error)) << error;
        world.Step(kDt);
        mgr = PlanetMgr::instance.Get();
        ASSERT_NE(mgr, nullptr);
    }
    void TearDown() override {
        SimplePool::Reset();
        GameMgr::instance = nullptr;
    }
    void StepSeconds(float s) {
        for (int i = 0, n = static_cast<int>(s / kDt + 0.5f); i < n; ++i) world.Step(kDt);
    }
    // Mean brightness (0-255) and the brightest blue-white pixel count in a box.
    static void Light(const Picture& p, int cx, int cy, int half, float& mean, int& blueWhite) {
        double sum = 0;
        int n = 0;
        blueWhite = 0;
        for (int y = std::max(0, cy - half); y <= std::min(p.h - 1, cy + half); ++y)
            for (int x = std::max(0, cx - half); x <= std::min(p.w - 1, cx + half); ++x) {
                const uint8_t* c = &p.rgba[(static_cast<size_t>(y) * p.w + x) * 4];
                sum += (c[0] + c[1] + c[2]) / 3.0;
                ++n;
                if (c[2] > 200 && c[2] >= c[0]) ++blueWhite;
            }
        mean = n ? static_cast<float>(sum / n) : 0;
    }
    // The surface point under the screen pixel `px`.
    Vector3 SurfaceAt(Vector2 px) {
        const engine::Ray ray = mgr->maincam->ScreenPointToRay(px);
        const auto hit = engine::Physics::Raycast(ray.origin, ray.direction, 350, LayermaskMgr::maskCorePlanet());
        EXPECT_TRUE(hit);
        return hit ? hit->point : Vector3(0.0f);
    }
    Picture Shoot(const std::string& name) {
        world.Step(kDt);
        Picture p;
        EXPECT_TRUE(window->ReadPixels(p.rgba, p.w, p.h));
        EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/" + name));
        window->Present();
        return p;
    }

    std::unique_ptr<engine::Window> window;
    engine::World world;
    PlanetMgr* mgr = nullptr;
};

TEST_F(PlanetPicture, TenHitsLeaveCratersThatShowOnTheShell) {
    Shoot("planet_select.png");
    mgr->EnterGameplay();
    StepSeconds(0.7f);
    const Picture fresh = Shoot("planet_fresh.png");

    // Ten hits spread over the face towards the camera, mixing both painters and depths;
    // offsets in planet radii on screen from the planet's centre.
    const Vector2 spots[] = {{0.0f, 0.0f},    {-0.35f, 0.3f}, {0.4f, -0.3f}, {-0.5f, -0.2f}, {0.3f, 0.45f},
                             {-0.1f, -0.55f}, {0.15f, 0.6f},  {-0.6f, 0.15f}, {0.6f, 0.1f},  {-0.15f, 0.2f}};
    engine::Camera* cam = mgr->maincam;
    ASSERT_NE(cam, nullptr);
    const Vector3 centre = cam->WorldToScreenPoint(Vector3(0.0f));
    const Vector3 edge = cam->WorldToScreenPoint(cam->transform()->right() * 10.0f);
    const float radiusPx = std::abs(edge.x - centre.x);
    ASSERT_GT(radiusPx, 40.0f);
    std::vector<std::pair<int, int>> craters;
    int i = 0;
    for (const Vector2& s : spots) {
        const Vector2 px(centre.x + s.x * radiusPx, centre.y + s.y * radiusPx);
        const engine::Ray ray = cam->ScreenPointToRay(px);
        const auto hit = engine::Physics::Raycast(ray.origin, ray.direction, 350, LayermaskMgr::maskCorePlanet());
        ASSERT_TRUE(hit) << "spot " << i;
        if (i % 3 == 2)
            mgr->ForceDestroyAtPos(hit->point, 2.2f, 5, engine::VoxelEditMode::Set, PaintType::PaintSphere, 1.8f, 1);
        else if (i % 3 == 1)
            mgr->DestroyAtPos(hit->point, 1.5f, 40, engine::VoxelEditMode::Set, PaintType::PaintShape, 1.9f, 1);
        else
            mgr->ForceDestroyAtPos(hit->point, 1.1f, 3, engine::VoxelEditMode::Set, PaintType::PaintShape, 1.3f, 2);
        craters.emplace_back(static_cast<int>(px.x), static_cast<int>(px.y));
        ++i;
    }
    StepSeconds(0.8f);  // the deep hits dig for 40 frames
    const Picture damaged = Shoot("planet_damaged.png");

    // Screen pixels count from the bottom row, like the picture's rows.
    for (const auto& [x, y] : craters) EXPECT_GT(damaged.Difference(fresh, x, y, 3), 12.0f) << x << "," << y;
    // Far from every crater (the sky beside the planet) the picture is unchanged.
    EXPECT_LT(damaged.Difference(fresh, static_cast<int>(centre.x - 2.2f * radiusPx), static_cast<int>(centre.y), 6), 3.0f);
}

TEST_F(PlanetPicture, BlackHoleMidBiteElectricDetonationAndShockwaveShow) {
    // The strikes look their templates and debris up through the game root.
    engine::GameObject* rootObject = world.CreateGameObject("GameMgr");
    GameMgr* root = rootObject->AddComponent<GameMgr>();
    root->gameEvents = std::make_unique<GameEvents>(root);
    root->prefabMgr = std::make_unique<PrefabsMgr>(root);
    GameMgr::instance = root;
    mgr->EnterGameplay();
    StepSeconds(0.7f);
    const Picture fresh = Shoot("strikes_fresh.png");

    engine::Camera* cam = mgr->maincam;
    const Vector3 centre = cam->WorldToScreenPoint(Vector3(0.0f));
    const Vector3 edge = cam->WorldToScreenPoint(cam->transform()->right() * 10.0f);
    const float radiusPx = std::abs(edge.x - centre.x);
    const Vector2 holePx(centre.x - 0.4f * radiusPx, centre.y + 0.1f * radiusPx);
    const Vector2 blastPx(centre.x + 0.45f * radiusPx, centre.y - 0.2f * radiusPx);
    const Vector3 holeAt = SurfaceAt(holePx);
    SimplePool::Spawn(root->prefabMgr->GetPrefab(PrefabName::BlackHole), holeAt + 0.5f * glm::normalize(holeAt),
                      engine::math::identity);
    StepSeconds(1.6f);  // grown and well into its bites
    GameObject* blast = SimplePool::Spawn(engine::Template::Load("Effects/ElectricExplosion"), SurfaceAt(blastPx),
                                          engine::math::identity);
    ASSERT_NE(blast, nullptr);
    // A beam ship's shockwave, lying on the surface where the beam struck.
    const Vector2 wavePx(centre.x + 0.1f * radiusPx, centre.y + 0.55f * radiusPx);
    const Vector3 waveAt = SurfaceAt(wavePx);
    SimplePool::Spawn(root->prefabMgr->GetPrefab(PrefabName::EffectLaserDestroyShockWave), waveAt,
                      engine::math::LookRotation(glm::normalize(waveAt)));
    StepSeconds(0.5f);  // the ball of arcs half grown, the ring on its way out
    const Picture busy = Shoot("strikes_blackhole_detonation.png");

    const Vector3 holeScreen = cam->WorldToScreenPoint(holeAt + 0.5f * glm::normalize(holeAt));
    const int hx = static_cast<int>(holeScreen.x), hy = static_cast<int>(holeScreen.y);
    const int bx = static_cast<int>(blastPx.x), by = static_cast<int>(blastPx.y);
    // The black hole: a dark core inside a bright swirl, where the planet was before.
    const int coreHalf = std::max(2, static_cast<int>(radiusPx * 0.03f));
    float coreMean = 0, freshMean = 0, swirlMean = 0;
    int unused = 0;
    Light(busy, hx, hy, coreHalf, coreMean, unused);
    Light(fresh, hx, hy, coreHalf, freshMean, unused);
    Light(busy, hx, hy, static_cast<int>(radiusPx * 0.3f), swirlMean, unused);
    EXPECT_LT(coreMean, 60.0f) << "a dark core";
    EXPECT_LT(coreMean, freshMean * 0.6f) << "darker than the planet it sits on";
    EXPECT_GT(swirlMean, coreMean + 25.0f) << "a glowing swirl around it";
    EXPECT_GT(busy.Difference(fresh, hx, hy, static_cast<int>(radiusPx * 0.25f)), 15.0f);
    // The detonation: a bright, blue-white ball of arcs.
    float blastMean = 0;
    int blueWhite = 0;
    Light(busy, bx, by, static_cast<int>(radiusPx * 0.15f), blastMean, blueWhite);
    EXPECT_GT(busy.Difference(fresh, bx, by, static_cast<int>(radiusPx * 0.15f)), 25.0f);
    EXPECT_GT(blueWhite, 20) << "blue-white arcs and glow";
    // The shockwave: a bright ring around where the beam struck.
    EXPECT_GT(busy.Difference(fresh, static_cast<int>(wavePx.x), static_cast<int>(wavePx.y), static_cast<int>(radiusPx * 0.12f)),
              8.0f);
}

TEST_F(PlanetPicture, AttackShipsShowInAction) {
    engine::GameObject* rootObject = world.CreateGameObject("GameMgr");
    GameMgr* root = rootObject->AddComponent<GameMgr>();
    root->gameEvents = std::make_unique<GameEvents>(root);
    root->prefabMgr = std::make_unique<PrefabsMgr>(root);
    GameMgr::instance = root;
    mgr->EnterGameplay();
    StepSeconds(0.7f);
    const Picture fresh = Shoot("craft_fresh.png");

    engine::Camera* cam = mgr->maincam;
    const Vector3 centre = cam->WorldToScreenPoint(Vector3(0.0f));
    const Vector3 edge = cam->WorldToScreenPoint(cam->transform()->right() * 10.0f);
    const float radiusPx = std::abs(edge.x - centre.x);
    auto at = [&](float dx, float dy) { return SurfaceAt(Vector2(centre.x + dx * radiusPx, centre.y + dy * radiusPx)); };
    auto spawn = [&](PrefabName name, const Vector3& above, float height) {
        return SimplePool::Spawn(root->prefabMgr->GetPrefab(name), glm::normalize(above) * height,
                                 engine::math::LookRotation(-glm::normalize(above)));
    };
    // Each ship starts close above its spot, so that all are at work together a few seconds on.
    const Vector3 shieldSpot = at(-0.45f, 0.45f), laser1Spot = at(0.5f, 0.45f), laser2Spot = at(0.45f, -0.4f),
                  breakerSpot = at(-0.4f, -0.35f), gunSpot = at(0.05f, 0.05f);
    spawn(PrefabName::ShipShield, shieldSpot, 15)->GetComponent<Orbivex::ShipShieldController>()->FlyToTarget(shieldSpot);
    GameObject* laser1 = spawn(PrefabName::LaserShip1, laser1Spot, 14.0f);
    // Short charges, so that a few seconds of software drawing see every beam.
    GameObject* laser2 = spawn(PrefabName::LaserShip2, laser2Spot, 13.5f);
    auto* lance = laser2->GetComponent<Orbivex::ShipLaser2>();
    lance->timeConvergent = 0.5f;
    lance->FlyToTarget(laser2Spot);
    GameObject* breaker = spawn(PrefabName::LaserShipDestroyPlanet, breakerSpot, 14.5f);
    auto* breakerShip = breaker->GetComponent<Orbivex::LaserShipDestroyPlanetController>();
    breakerShip->timeConvergent = 0.5f;
    breakerShip->FlyToTarget(breakerSpot);
    GameObject* gunship = spawn(PrefabName::Warship1, gunSpot, 17);
    gunship->GetComponent<Orbivex::Warship1Controller>()->StartMove(gunSpot);
    StepSeconds(3.5f);
    const Picture busy = Shoot("craft_ships.png");

    struct Shown {
        const char* what;
        Vector3 world;
        float minDifference;
    };
    auto ahead = [](GameObject* ship, float d) { return ship->transform().position() + ship->transform().forward() * d; };
    const Shown shown[] = {
        {"shield field", glm::normalize(shieldSpot) * 11.5f, 10},
        {"orbit cutter", laser1->transform().position(), 10},
        {"orbit cutter's beam", ahead(laser1, 2.5f), 8},
        {"lance ship", laser2->transform().position(), 10},
        {"lance ship's beam", ahead(laser2, 2.0f), 8},
        {"world breaker", breaker->transform().position(), 10},
        {"world breaker's beam", ahead(breaker, 2.5f), 8},
        {"gunship", gunship->transform().position(), 6},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.what);
        const Vector3 px = cam->WorldToScreenPoint(s.world);
        ASSERT_GT(px.z, 0) << "in front of the camera";
        EXPECT_GT(busy.Difference(fresh, static_cast<int>(px.x), static_cast<int>(px.y), 4), s.minDifference);
    }
}

}  // namespace
