// The scene the offscreen picture tests draw over: a real SDL window on the offscreen
// driver with the GL renderer attached, a camera, a sun and a lit textured planet in the
// middle of the procedural starry sky.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "support/LitPlanet.h"

// Opens a w x h offscreen window, for a suite to keep across its tests: open it in
// SetUpTestSuite and reset it in TearDownTestSuite, so it outlives every fixture's world
// (the renderer releases its GL objects in it).
inline void OpenOffscreenWindow(int w, int h, std::unique_ptr<engine::Window>& window) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions o;
    o.width = w, o.height = h, o.offscreen = true, o.vsync = false;
    std::string error;
    window = engine::Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
}

// Makes `world` draw into `window`.
inline void DrawInto(engine::World& world, engine::Window& window) {
    std::string error;
    ASSERT_TRUE(world.Service<engine::Renderer>().AttachWindow(window, &error)) << error;
}

// Opens a w x h offscreen window and makes `world` draw into it.
inline void OpenOffscreen(engine::World& world, int w, int h, std::unique_ptr<engine::Window>& window) {
    OpenOffscreenWindow(w, h, window);
    if (window) DrawInto(world, *window);
}
