// The voxel body on screen: chunk renderers share the voxel material, and an offscreen
// picture of a carved body whose "_SliceRange" glow shows in the crater.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/voxel/VoxelChunkRenderer.h"
#include "engine/voxel/VoxelPlanetGenerator.h"
#include "engine/voxel/VoxelVolume.h"

using namespace engine;

namespace {

struct Body {
    World world;
    GameObject* obj = world.CreateGameObject("WorldGenerator_Planet");
    VoxelVolume* volume = obj->AddComponent<VoxelVolume>();
    VoxelChunkRenderer* hull = nullptr;
    std::shared_ptr<Material> lava = std::make_shared<Material>("Standard");
    Body() {
        auto* gen = obj->AddComponent<VoxelPlanetGenerator>();
        gen->radius = 8;
        gen->Generate();
        hull = world.CreateGameObject("HullGenerator_Marching", &obj->transform())->AddComponent<VoxelChunkRenderer>();
        lava->SetColor(Color(0.16f, 0.12f, 0.1f));
        lava->SetColor("_SliceColor", Color(1.8f, 0.35f, 0.05f));
        lava->SetFloat("_SliceRange", 7.0f);
        hull->SetVoxelMaterial(lava);
    }
};

TEST(VoxelChunkRenderer, EveryChunkDrawsTheOneSharedMaterialAndItsMesh) {
    Body b;
    int checked = 0;
    b.volume->ForEachChunkMesh([&](ChunkCoord c, const ChunkMesh& m) {
        auto* r = b.hull->chunkObject(c)->GetComponent<MeshRenderer>();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->sharedMaterial(), b.lava.get());
        EXPECT_FALSE(r->hasMaterialInstance());
        ASSERT_TRUE(r->mesh.Get());
        EXPECT_EQ(r->mesh.Get()->triangleCount(), m.triangleCount());
        ++checked;
    });
    EXPECT_GT(checked, 8);
    // A property set on the shared material reaches every chunk; a swap reaches them too.
    auto other = std::make_shared<Material>("Standard");
    b.hull->SetVoxelMaterial(other);
    b.volume->ForEachChunkMesh([&](ChunkCoord c, const ChunkMesh&) {
        EXPECT_EQ(b.hull->chunkObject(c)->GetComponent<MeshRenderer>()->sharedMaterial(), other.get());
    });
}

TEST(VoxelChunkRenderer, ACraterGlowsBelowTheSliceRange) {
    WindowOptions o;
    o.width = 480, o.height = 360, o.offscreen = true, o.vsync = false;
    std::string error;
    auto window = Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    Body b;
    ASSERT_TRUE(b.world.Service<Renderer>().AttachWindow(*window, &error)) << error;
    b.world.sceneSettings.skyMaterial = "Materials/SkySpace";
    b.world.sceneSettings.ambientColor = Color(0.08f, 0.08f, 0.1f);
    GameObject* cam = b.world.CreateGameObject("Main Camera");
    cam->transform().SetPosition({0, 0, -26});
    cam->AddComponent<Camera>()->fieldOfView = 45;
    GameObject* sun = b.world.CreateGameObject("Sun");
    sun->transform().SetRotation(math::LookRotation(glm::normalize(Vector3(-0.6f, -0.5f, 1.0f))));
    sun->AddComponent<Light>()->intensity = 1.3f;
    // A deep crater facing the camera, like a black hole's.
    b.volume->EditSphere({0, 0, -8}, math::identity, 3.0f, 6, 15, VoxelEditMode::Set, 0);
    b.volume->EditSphere({2.5f, 3, -7}, math::identity, 1.1f, 6, 15, VoxelEditMode::Set, 0);
    b.world.Step(1 / 60.0f);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    ASSERT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/voxel_crater.png"));
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    // The crater floor lies inside radius 7: it glows orange (red well above blue).
    const uint8_t* floor = at(w / 2, h / 2);
    EXPECT_GT(floor[0], 150);
    EXPECT_GT(floor[0], floor[2] + 60);
    // The rim far from the crater is ordinary rock: not orange-hot.
    const uint8_t* rock = at(w / 2 - w / 5, h / 2 + h / 5);
    EXPECT_LT(rock[0], floor[0]);
}

}  // namespace
