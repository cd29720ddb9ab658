// The scene the offscreen picture tests draw over: a real SDL window on the offscreen
// driver with the GL renderer attached, a camera, a sun and a lit textured planet in the
// middle of the procedural starry sky.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "support/LitPlanet.h"

// Opens a w x h offscreen window and makes `world` draw into it.
inline void OpenOffscreen(engine::World& world, int w, int h, std::unique_ptr<engine::Window>& window) {
    engine::WindowOptions o;
    o.width = w, o.height = h, o.offscreen = true, o.vsync = false;
    std::string error;
    window = engine::Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(world.Service<engine::Renderer>().AttachWindow(*window, &error)) << error;
}
