// The same seeded salvo of strikes leaves the same planet behind: the voxel samples and the
// shell's pixels hash alike whether the task scheduler may use one thread or all of them,
// and from one run to the next. Parallel meshing, collider building and painting must never
// make the outcome depend on timing.
#include <gtest/gtest.h>

#include <oneapi/tbb/global_control.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/physics/Physics.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetMgr.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/LayermaskMgr.h"
#include "game/shell/SceneMgr.h"
#include "game/shell/SimplePool.h"
#include "support/ByteHash.h"
#include "support/PlanetRoot.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Outcome {
    uint64_t voxels = 0;
    uint64_t pixels = 0;
    int64_t solid = 0;
    int64_t solidBefore = 0;
};

// Loads the planet scene in a world of its own, plays twenty seeded strikes of mixed size,
// depth and paint over a few seconds, and hashes what is left.
std::optional<Outcome> PlaySalvo(uint64_t seed, std::string& error) {
    SimplePool::Reset();
    engine::World world;
    world.MakeCurrent();
    GameMgr* root = MakePlanetRoot(world);
    root->sceneMgr = std::make_unique<SceneMgr>(root);
    struct Cleanup {
        ~Cleanup() {
            GameMgr::instance = nullptr;
            SimplePool::Reset();
        }
    } cleanup;

    if (!world.LoadSceneNow("Astrivex", &error)) return std::nullopt;
    world.Step(kDt);
    PlanetMgr* mgr = PlanetMgr::instance.Get();
    if (!mgr || !mgr->targetVoxelGenerator) {
        error = "the planet scene has no planet controller or body";
        return std::nullopt;
    }
    mgr->EnterGameplay();
    for (int i = 0; i < 40; ++i) world.Step(kDt);  // the body regrows after the reset

    Outcome out;
    out.solidBefore = mgr->targetVoxelGenerator->solidVoxelCount();
    engine::Random::InitState(seed);
    const PaintType paints[] = {PaintType::PaintSphere, PaintType::PaintShape};
    for (int shot = 0; shot < 20; ++shot) {
        const engine::Vector3 dir = engine::Random::onUnitSphere();
        const auto hit = engine::Physics::Raycast(dir * 40.0f, -dir, 80.0f, LayermaskMgr::maskCorePlanet());
        if (!hit) continue;
        const float radius = engine::Random::Range(0.6f, 3.5f);
        const int power = engine::Random::Range(1, 5);
        const PaintType paint = paints[engine::Random::Range(0, 2)];
        if (shot % 3 == 0)
            mgr->ForceDestroyAtPos(hit->point, radius, power, engine::VoxelEditMode::Set, paint, radius * 1.4f, 1.0f);
        else
            mgr->DestroyAtPos(hit->point, radius, power, engine::VoxelEditMode::Set, paint, radius * 1.4f, 1.0f);
        for (int f = 0; f < 6; ++f) world.Step(kDt);  // deep hits spread over frames
    }
    for (int f = 0; f < 60; ++f) world.Step(kDt);

    const engine::VoxelVolume& body = *mgr->targetVoxelGenerator;
    ByteHash voxels;
    const int n = body.samplesPerAxis();
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float v = body.GetVoxel(x, y, z);
                voxels.Add(&v, sizeof v);
            }
    out.voxels = voxels.value;
    out.solid = body.solidVoxelCount();
    ByteHash pixels;
    auto* shell = mgr->Shell(static_cast<int>(mgr->currentPlanet))->GetComponent<engine::PaintableTexture>();
    if (!shell) {
        error = "the current planet has no paintable shell";
        return std::nullopt;
    }
    pixels.Add(shell->pixels().data(), shell->pixels().size());
    out.pixels = pixels.value;
    return out;
}

class PlanetDeterminism : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::Layers::Load());
        RegisterGameComponents();
    }
};

TEST_F(PlanetDeterminism, SeededSalvoLeavesTheSamePlanetOnOneThreadAndOnAll) {
    std::string error;
    std::optional<Outcome> single;
    {
        oneapi::tbb::global_control one(oneapi::tbb::global_control::max_allowed_parallelism, 1);
        single = PlaySalvo(11, error);
    }
    ASSERT_TRUE(single) << error;
    const auto all = PlaySalvo(11, error);
    ASSERT_TRUE(all) << error;
    const auto again = PlaySalvo(11, error);
    ASSERT_TRUE(again) << error;

    const auto fresh = PlaySalvo(12, error);
    ASSERT_TRUE(fresh) << error;
    ASSERT_NE(fresh->voxels, all->voxels) << "another seed must strike elsewhere, or the hash sees nothing";

    EXPECT_EQ(single->solid, all->solid);
    EXPECT_LT(all->solid, all->solidBefore * 0.98) << "the salvo must carve a good part of the body";
    EXPECT_EQ(single->voxels, all->voxels) << "voxel samples differ between one thread and all";
    EXPECT_EQ(single->pixels, all->pixels) << "shell pixels differ between one thread and all";
    EXPECT_EQ(all->voxels, again->voxels) << "two runs with the same seed carve differently";
    EXPECT_EQ(all->pixels, again->pixels) << "two runs with the same seed paint differently";
}

}  // namespace
