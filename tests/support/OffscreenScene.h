// The scene the offscreen picture tests draw over: a real SDL window on the offscreen
// driver with the GL renderer attached, a camera, a sun and a lit textured planet in the
// middle of the procedural starry sky.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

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

// Camera, sun and a planet of radius 1.5 at the origin on the starry sky; returns the planet.
inline engine::GameObject* BuildLitPlanet(engine::World& world) {
    using namespace engine;
    world.sceneSettings.skyMaterial = "Materials/SkySpace";
    world.sceneSettings.ambientColor = Color(0.05f, 0.06f, 0.09f);
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -6});
    cam->AddComponent<Camera>()->fieldOfView = 40;
    GameObject* sun = world.CreateGameObject("Sun");
    sun->transform().SetRotation(math::LookRotation(glm::normalize(Vector3(-1.0f, -0.4f, 1.0f))));
    sun->AddComponent<Light>()->intensity = 2.2f;
    GameObject* planet = world.CreateGameObject("Planet");
    auto* r = planet->AddComponent<MeshRenderer>();
    r->mesh = MeshRef("mesh:sphere?segments=64&radius=1.5");
    r->SetSharedMaterial(Material::Load("Materials/PlanetRock"));
    return planet;
}
