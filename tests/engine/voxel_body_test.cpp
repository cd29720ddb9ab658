// The voxel body in physics: chunk objects with colliders on "core planet", carving seen
// by the very next ray, empty chunks switched off, templates that build a body. (The
// render side is in voxel_picture_test.cpp: physics and render headers do not mix.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/TriangleGrid.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/voxel/VoxelChunkRenderer.h"
#include "engine/voxel/VoxelPlanetGenerator.h"
#include "engine/voxel/VoxelRegistration.h"
#include "engine/voxel/VoxelVolume.h"
#include "support/SameTriangleGrid.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kPlanetRadius = 8.0f;

class VoxelBody : public testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsComponents();
        RegisterVoxelComponents();
        world.Service<PhysicsWorld>();
        coreMask = Layers::GetMask({"core planet"});
        ASSERT_NE(coreMask, 0u);
        body = world.CreateGameObject("WorldGenerator_Planet");
        volume = body->AddComponent<VoxelVolume>();
        auto* gen = body->AddComponent<VoxelPlanetGenerator>();
        gen->radius = kPlanetRadius;
        gen->noiseAmplitude = 0.2f;
        gen->Generate();
        GameObject* hullObj = world.CreateGameObject("HullGenerator_Marching", &body->transform());
        hull = hullObj->AddComponent<VoxelChunkRenderer>();
        hull->SetVoxelMaterial(std::make_shared<Material>("Standard"));
        world.Step(1 / 60.0f);
    }
    std::optional<RaycastHit> Down(const Vector3& from) {
        return Physics::Raycast(from, -glm::normalize(from), 100, coreMask);
    }

    World world;
    GameObject* body = nullptr;
    VoxelVolume* volume = nullptr;
    VoxelChunkRenderer* hull = nullptr;
    LayerMask coreMask = 0;
};

TEST_F(VoxelBody, EveryChunkWithASurfaceHasAnObjectOnTheCoreLayer) {
    int withSurface = 0;
    volume->ForEachChunkMesh([&](ChunkCoord c, const ChunkMesh&) {
        ++withSurface;
        GameObject* obj = hull->chunkObject(c);
        ASSERT_TRUE(obj);
        EXPECT_TRUE(obj->activeInHierarchy());
        EXPECT_EQ(obj->layer, Layers::NameToLayer("core planet"));
        auto* collider = obj->GetComponent<MeshCollider>();
        ASSERT_TRUE(collider);
        EXPECT_EQ(collider->triangleCount(), volume->chunkMesh(c).triangleCount());
    });
    EXPECT_GT(withSurface, 8);
    EXPECT_EQ(hull->activeChunkCount(), withSurface);
}

struct CraterCase {
    const char* name;
    Vector3 direction;
    float radius;
};

class VoxelCrater : public VoxelBody, public testing::WithParamInterface<CraterCase> {};

// The ray through a fresh crater must land on its floor in the same frame: deeper by
// about the carve's radius (the sphere is centred on the old surface point).
TEST_P(VoxelCrater, TheNextRayLandsOnTheCraterFloor) {
    const CraterCase& c = GetParam();
    const Vector3 from = glm::normalize(c.direction) * 20.0f;
    const auto before = Down(from);
    ASSERT_TRUE(before);
    EXPECT_NEAR(glm::length(before->point), kPlanetRadius, 0.4f);
    volume->EditSphere(before->point, math::identity, c.radius, 6, 15, VoxelEditMode::Set, 0);
    const auto after = Down(from);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->distance - before->distance, c.radius, 0.25f);
    EXPECT_NEAR(glm::length(after->point - before->point), c.radius, 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Carves, VoxelCrater,
                         testing::Values(CraterCase{"LaserTop", {0, 1, 0}, 1.1f},
                                         CraterCase{"LaserSlanted", {0.3f, -0.5f, 0.8f}, 1.1f},
                                         CraterCase{"BlackHole", {-1, 0.2f, 0.1f}, 2.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VolumeCase {
    const char* name;
    Vector3 centre;
    float radius;
};

class VoxelCarveVolume : public VoxelBody, public testing::WithParamInterface<VolumeCase> {};

// A sphere inside solid rock removes its own volume, in samples of voxelSize^3.
TEST_P(VoxelCarveVolume, RemovesAboutTheSpheresVolume) {
    const VolumeCase& c = GetParam();
    const int64_t before = volume->solidVoxelCount();
    const VoxelEditResult r = volume->EditSphere(c.centre, math::identity, c.radius, 6, 15, VoxelEditMode::Set, 0);
    const double expected = 4.0 / 3.0 * kPi * std::pow(c.radius / volume->voxelSize(), 3.0);
    EXPECT_NEAR(double(before - volume->solidVoxelCount()), expected, 0.15 * expected);
    EXPECT_EQ(-r.solidDelta, before - volume->solidVoxelCount());
}

INSTANTIATE_TEST_SUITE_P(Spheres, VoxelCarveVolume,
                         testing::Values(VolumeCase{"Laser", {0, 5, 0}, 1.1f}, VolumeCase{"Mid", {2, -1, 3}, 2.0f},
                                         VolumeCase{"BlackHoleAtCentre", {0, 0, 0}, 5.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoxelBody, EmptiedChunksSwitchOffAndComeBackWithTheBody) {
    ASSERT_GT(hull->activeChunkCount(), 0);
    volume->ResetData();
    EXPECT_EQ(hull->activeChunkCount(), 0);
    EXPECT_FALSE(Down({0, 20, 0}));
    volume->ForEachChunkMesh([](ChunkCoord, const ChunkMesh&) { FAIL() << "a chunk kept a surface"; });
    volume->Regenerate();
    EXPECT_GT(hull->activeChunkCount(), 8);
    EXPECT_TRUE(Down({0, 20, 0}));
}

// Small edits build their chunks on the calling thread, large ones where each chunk was
// meshed; either way every shown chunk must draw and collide with exactly its new surface.
TEST_F(VoxelBody, EveryChunkDrawsAndCollidesWithItsSurfaceAfterSmallAndLargeCarves) {
    for (const float radius : {1.1f, 5.1f}) {
        SCOPED_TRACE(radius);
        volume->EditSphere({0, kPlanetRadius, 0}, math::identity, radius, 6, 15, VoxelEditMode::Set, 0);
        volume->EditSphere({0, 0, 0}, math::identity, radius, 6, 15, VoxelEditMode::Set, 0);
        int shown = 0;
        volume->ForEachChunkMesh([&](ChunkCoord c, const ChunkMesh& m) {
            GameObject* obj = hull->chunkObject(c);
            ASSERT_TRUE(obj && obj->activeInHierarchy());
            ++shown;
            const std::shared_ptr<Mesh>& drawn = obj->GetComponent<MeshRenderer>()->mesh.Get();
            ASSERT_TRUE(drawn);
            EXPECT_TRUE(drawn->indices == m.indices && drawn->positions == m.positions && drawn->normals == m.normals);
            EXPECT_TRUE(obj->GetComponent<MeshCollider>()->indices() == m.indices);
            EXPECT_TRUE(obj->GetComponent<MeshCollider>()->vertices() == m.positions);
        });
        EXPECT_EQ(hull->activeChunkCount(), shown);
        world.Step(1 / 60.0f);
    }
}

// Regenerating restores only the damaged chunks; their colliders must get the undamaged
// surface back too, with or without a reset in between.
TEST_F(VoxelBody, RegenerationGivesTheCraterItsSurfaceAndColliderBack) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after a reset" : "without a reset");
        const Vector3 from(0, 20, 0);
        const auto before = Down(from);
        ASSERT_TRUE(before);
        volume->EditSphere(before->point, math::identity, 2.0f, 6, 15, VoxelEditMode::Set, 0);
        ASSERT_GT(Down(from)->distance, before->distance + 1.5f);
        if (reset) volume->ResetData();
        volume->Regenerate();
        const auto after = Down(from);
        ASSERT_TRUE(after);
        EXPECT_NEAR(after->distance, before->distance, 1e-4f);
        volume->ForEachChunkMesh([&](ChunkCoord c, const ChunkMesh& m) {
            GameObject* obj = hull->chunkObject(c);
            ASSERT_TRUE(obj && obj->activeInHierarchy());
            EXPECT_TRUE(obj->GetComponent<MeshCollider>()->indices() == m.indices);
        });
        world.Step(1 / 60.0f);
    }
}

TEST_F(VoxelBody, DeactivatingTheGeneratorObjectTakesTheBodyOutOfPhysics) {
    ASSERT_TRUE(Down({0, 20, 0}));
    body->SetActive(false);
    EXPECT_FALSE(Down({0, 20, 0}));
    body->SetActive(true);
    EXPECT_TRUE(Down({0, 20, 0}));
}

TEST_F(VoxelBody, ChunksFollowTheBodyWhenItMoves) {
    body->transform().SetPosition({500, 500, 500});
    world.Step(1 / 60.0f);
    Physics::SyncTransforms();
    EXPECT_FALSE(Down({0, 20, 0}));
    const auto hit = Physics::Raycast(Vector3(500, 520, 500), {0, -1, 0}, 100, coreMask);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 500 + kPlanetRadius, 0.4f);
}

// Chunk colliders sort their triangles and cells only when first asked, in grids recycled
// from one carve to the next. Whatever was asked in between, each chunk's grid must hold
// and answer exactly what a grid built from its mesh and asked at once does: the same
// triangles in order, the same rays, box walks (what Bullet's processAllTriangles is
// handed) and closest points.
struct GridStep {
    Vector3 at;
    float radius;
    int value;  // 15 carves, 0 adds rock
    bool regenerate = false;
};

struct GridSequence {
    const char* name;
    std::vector<GridStep> steps;
};

class VoxelColliderGrids : public VoxelBody, public testing::WithParamInterface<GridSequence> {
protected:
    // Every chunk collider of the given parity against a grid built from its mesh.
    void ExpectGridsAsBuiltAtOnce(int parity) {
        int compared = 0;
        volume->ForEachChunkMesh([&](ChunkCoord c, const ChunkMesh&) {
            if ((c.x + c.y + c.z) % 2 != parity) return;
            GameObject* obj = hull->chunkObject(c);
            ASSERT_TRUE(obj);
            const auto* collider = obj->GetComponent<MeshCollider>();
            const std::shared_ptr<const detail::TriangleGrid> grid = collider->SharedGrid();
            detail::TriangleGrid fresh;
            std::string error;
            ASSERT_TRUE(fresh.Build(collider->vertices(), Vector3(1), collider->indices(), error)) << error;
            SCOPED_TRACE(obj->name);
            ExpectSameGrid(*grid, fresh);
            ++compared;
        });
        EXPECT_GT(compared, 0);
    }
};

TEST_P(VoxelColliderGrids, AnswerAsAGridBuiltFromTheMeshAtOnce) {
    int step = 0;
    for (const GridStep& s : GetParam().steps) {
        SCOPED_TRACE(step);
        if (s.regenerate)
            volume->Regenerate();
        else
            volume->EditSphere(s.at, math::identity, s.radius, 6, static_cast<float>(s.value), VoxelEditMode::Set, 0);
        // Half the chunks are asked after each step, so grids meet the next carve both sorted
        // and never asked since they were last rebuilt.
        ExpectGridsAsBuiltAtOnce(step++ % 2);
        world.Step(1 / 60.0f);
    }
}

const Vector3 kTop(0, kPlanetRadius, 0);
// On the surface where the volume's chunk borders cross (chunks are 3.2 units wide, their
// borders at +-1.6).
const Vector3 kBorders(1.6f, std::sqrt(kPlanetRadius * kPlanetRadius - 2 * 1.6f * 1.6f), 1.6f);

INSTANTIATE_TEST_SUITE_P(
    Carves, VoxelColliderGrids,
    testing::Values(
        GridSequence{"Small", {{kTop, 1.1f, 15}, {kTop + Vector3(2.5f, -0.4f, 0), 1.1f, 15}}},
        GridSequence{"DeepRepeated",
                     {{kTop, 1.1f, 15},
                      {kTop * 0.95f, 1.1f, 15},
                      {kTop * 0.9f, 1.1f, 15},
                      {kTop * 0.85f, 1.1f, 15},
                      {kTop * 0.8f, 1.1f, 15},
                      {kTop * 0.75f, 1.1f, 15}}},
        GridSequence{"AcrossChunkBorders", {{kBorders, 1.1f, 15}, {kBorders * 0.9f, 1.5f, 15}, {kBorders, 0.6f, 15}}},
        GridSequence{"BlackHole", {{kTop, 2.8f, 15}, {kTop, 5.1f, 15}, {kTop * 0.7f, 5.1f, 15}}},
        GridSequence{"AddedRock", {{kTop * 1.1f, 1.5f, 0}, {kTop, 1.1f, 15}, {kBorders * 1.15f, 2.0f, 0}}},
        GridSequence{"Regeneration",
                     {{kTop, 1.1f, 15}, {{}, 0, 0, true}, {kTop, 5.1f, 15}, {{}, 0, 0, true}, {kBorders, 1.1f, 15}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VoxelTemplates, ATemplateBuildsABodyThatCarves) {
    RegisterPhysicsComponents();
    RegisterVoxelComponents();
    World world;
    world.Service<PhysicsWorld>();
    std::string error;
    auto tmpl = Template::ParseText(R"({ "name": "targetPlanet", "children": [
        { "name": "WorldGenerator_Planet", "components": [
            { "type": "VoxelVolume", "chunksPerAxis": 5, "voxelSize": 0.25, "material": "Materials/PlanetRock" },
            { "type": "VoxelPlanetGenerator", "radius": 6, "noiseAmplitude": 0.2, "seed": 3 } ],
          "children": [
            { "name": "HullGenerator_Marching", "components": [
                { "type": "VoxelChunkRenderer", "layer": "core planet" } ] } ] } ] })",
                                    "body", error);
    ASSERT_TRUE(tmpl) << error;
    GameObject* root = world.Instantiate(*tmpl);
    world.Step(1 / 60.0f);
    auto* volume = root->GetComponentInChildren<VoxelVolume>();
    auto* hull = root->GetComponentInChildren<VoxelChunkRenderer>();
    ASSERT_TRUE(volume && hull);
    EXPECT_EQ(volume->chunksPerAxis(), 5);
    EXPECT_FLOAT_EQ(volume->voxelSize(), 0.25f);
    EXPECT_EQ(hull->volume(), volume);
    ASSERT_TRUE(hull->voxelMaterial());  // from the volume's material path
    EXPECT_GT(hull->activeChunkCount(), 4);
    const LayerMask core = Layers::GetMask({"core planet"});
    const auto before = Physics::Raycast({0, 0, 20}, {0, 0, -1}, 100, core);
    ASSERT_TRUE(before);
    volume->EditSphere(before->point, math::identity, 1.5f, 6, 15, VoxelEditMode::Set, 0);
    const auto after = Physics::Raycast({0, 0, 20}, {0, 0, -1}, 100, core);
    ASSERT_TRUE(after);
    EXPECT_GT(after->distance, before->distance + 1.0f);

    auto bad = Template::ParseText(R"({ "components": [ { "type": "VoxelVolume", "chunksPerAxis": "many" } ] })", "bad",
                                   error);
    EXPECT_FALSE(bad);
    EXPECT_NE(error.find("chunksPerAxis"), std::string::npos) << error;
}

}  // namespace
