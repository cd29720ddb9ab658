// The lit planet the offscreen pictures and the render benchmark draw: a camera, a sun and
// a textured planet of radius 1.5 at the origin on the procedural starry sky.
#pragma once

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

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
