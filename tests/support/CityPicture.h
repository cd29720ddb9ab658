// The city picture tests' fixture: the city world of CityWorldTest with the real
// "CityDestroy" scene drawn into a small offscreen window that the suite keeps across its
// tests, and Shoot to read (and save under RUINBOX_TEST_OUT) the next frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "game/city/UrbivexMgr.h"
#include "support/CityWorld.h"
#include "support/Picture.h"

class CityPictureTest : public CityWorldTest {
protected:
    static constexpr int kW = 360, kH = 240;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        CityWorldTest::SetUp();
        engine::Screen::SetSize(kW, kH);
        engine::WindowOptions o;
        o.width = kW, o.height = kH, o.offscreen = true, o.vsync = false;
        std::string error;
        if (!window) window = engine::Window::Open(o, &error);
        ASSERT_TRUE(window) << error;
        ASSERT_TRUE(world.Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
        ASSERT_TRUE(world.LoadSceneNow("CityDestroy", &error)) << error;
        Step();
        mgr = UrbivexMgr::instance.Get();
        ASSERT_NE(mgr, nullptr);
    }
    Picture Shoot(const std::string& name) {
        Step();
        Picture p;
        EXPECT_TRUE(window->ReadPixels(p.rgba, p.w, p.h));
        EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/" + name));
        window->Present();
        return p;
    }

    // The window outlives each test's world (the renderer releases its GL objects in it).
    static void TearDownTestSuite() { window.reset(); }
    static inline std::unique_ptr<engine::Window> window;
    UrbivexMgr* mgr = nullptr;
};
