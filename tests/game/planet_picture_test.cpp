// The planet as the player sees it: the real "Astrivex" scene drawn offscreen, before and
// after ten hits, checked where the craters are and saved for a look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
#include "game/shell/LayermaskMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"
#include "support/Picture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

constexpr int kW = 640, kH = 400;
// Time advances in fixed steps of a sixtieth of a second, so the waits below come out as whole
// numbers of frames.
constexpr float kDt = 1.0f / 60.0f;

// SetUp registers the component types before it loads the scene that uses them. A failed ASSERT
// there makes gtest skip the test body, so the test can use window and mgr without checking them.
class PlanetPicture : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(engine::Layers::Load());
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        engine::RegisterPaintComponents();
        engine::RegisterVoxelComponents();
        RegisterShellComponents();
        RegisterPlanetComponents();
        SimplePool::Reset();
        // The screen size matches the window's, so one screen unit is one pixel and a projected
        // point can index a picture directly.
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
    void TearDown() override { SimplePool::Reset(); }
    // Rounds to the nearest frame: 0.7 s is 42 steps and 0.8 s is 48.
    void StepSeconds(float s) {
        for (int i = 0, n = static_cast<int>(s / kDt + 0.5f); i < n; ++i) world.Step(kDt);
    }
    // Steps once so there is a newly drawn frame, then reads and saves it before Present, because
    // a presented back buffer need not keep its pixels. Each picture is therefore one frame later
    // than the wait before it.
    Picture Shoot(const std::string& name) {
        world.Step(kDt);
        Picture p;
        EXPECT_TRUE(window->ReadPixels(p.rgba, p.w, p.h));
        EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/" + name));
        window->Present();
        return p;
    }

    // Members are destroyed in reverse order, so the world with its attached renderer goes before
    // the window it draws into. Keep window declared above world.
    std::unique_ptr<engine::Window> window;
    engine::World world;
    PlanetMgr* mgr = nullptr;
};

TEST_F(PlanetPicture, TenHitsLeaveCratersThatShowOnTheShell) {
    Shoot("planet_select.png");
    mgr->EnterGameplay();
    StepSeconds(0.7f);
    // Taken after gameplay has been entered and 0.7 s has passed, so both compared pictures show
    // the gameplay view and differ by the hits.
    const Picture fresh = Shoot("planet_fresh.png");

    // Ten hits spread over the face towards the camera, mixing both painters and depths;
    // offsets in planet radii on screen from the planet's centre.
    const Vector2 spots[] = {{0.0f, 0.0f},    {-0.35f, 0.3f}, {0.4f, -0.3f}, {-0.5f, -0.2f}, {0.3f, 0.45f},
                             {-0.1f, -0.55f}, {0.15f, 0.6f},  {-0.6f, 0.15f}, {0.6f, 0.1f},  {-0.15f, 0.2f}};
    engine::Camera* cam = mgr->maincam;
    ASSERT_NE(cam, nullptr);
    // The planet is taken to sit at the world origin with a radius of 10 units. Projecting the
    // centre and a point 10 units along the camera's right axis gives that radius in pixels, which
    // scales the spots to the window size.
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
        // The index picks the kind of hit: 0, 3, 6 and 9 take the last branch, 1, 4 and 7 the deep
        // one, 2, 5 and 8 the sphere painter.
        if (i % 3 == 2)
            mgr->ForceDestroyAtPos(hit->point, 2.2f, 5, engine::VoxelEditMode::Set, PaintType::PaintSphere, 1.8f, 1);
        else if (i % 3 == 1)
            mgr->DestroyAtPos(hit->point, 1.5f, 40, engine::VoxelEditMode::Set, PaintType::PaintShape, 1.9f, 1);
        else
            mgr->ForceDestroyAtPos(hit->point, 1.1f, 3, engine::VoxelEditMode::Set, PaintType::PaintShape, 1.3f, 2);
        craters.emplace_back(static_cast<int>(px.x), static_cast<int>(px.y));
        ++i;
    }
    // 48 frames leave eight to spare.
    StepSeconds(0.8f);  // the deep hits dig for 40 frames
    const Picture damaged = Shoot("planet_damaged.png");

    // Screen pixels count from the bottom row, like the picture's rows.
    for (const auto& [x, y] : craters) EXPECT_GT(damaged.Difference(fresh, x, y, 3), 12.0f) << x << "," << y;
    // Far from every crater (the sky beside the planet) the picture is unchanged.
    EXPECT_LT(damaged.Difference(fresh, static_cast<int>(centre.x - 2.2f * radiusPx), static_cast<int>(centre.y), 6), 3.0f);
}

}  // namespace
