// The planet-strike test world: a real PlanetMgr over a small rocky voxel body (radius 5,
// chunk meshes feeding "core planet" mesh colliders as the scene's hull does), both
// painters, a bare game root with the event hub and the template registry, and a clean
// pool. Strike tests launch real templates into it and step it at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioRegistration.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/fx/FxComponents.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "engine/voxel/VoxelVolume.h"
#include "game/planet/PlanetComponents.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/SurfacePainter.h"
#include "game/planet_strikes/AsteroidController.h"
#include "game/planet_strikes/BaseWeaponController.h"
#include "game/planet_strikes/PlanetStrikeComponents.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"

namespace strike_test {

using engine::GameObject;
using engine::Vector3;
using engine::math::identity;


inline constexpr float kDt = 1 / 60.0f;

// A shield ship stand-in: the real one is another weapon; this one only keeps count.
class ShieldTarget : public Orbivex::BaseWeaponController {
public:
    void TakeDamage(float _damage) override { hits.push_back(_damage); }
    std::vector<float> hits;
};

class StrikeWorld : public testing::Test {
protected:
    void SetUp() override {
        engine::RegisterPhysicsComponents();
        engine::RegisterAudioComponents();
        engine::RegisterRenderComponents();
        engine::RegisterFxComponents();
        RegisterShellComponents();
        RegisterPlanetStrikeComponents();
        RegisterPlanetComponents();
        SimplePool::Reset();
        engine::Random::InitState(7);
        world.MakeCurrent();
        world.sceneSettings.gravity = Vector3(0);

        root = world.CreateGameObject("GameMgr")->AddComponent<GameMgr>();
        root->gameEvents = std::make_unique<GameEvents>(root);
        root->prefabMgr = std::make_unique<PrefabsMgr>(root);
        GameMgr::instance = root;
        BuildPlanet();
    }
    void TearDown() override {
        SimplePool::Reset();
        GameMgr::instance = nullptr;
        PlanetMgr::instance = nullptr;
    }

    // The planet rig as the planet controller finds it by name: a rocky ball of radius 5
    // whose chunk meshes feed mesh colliders on "core planet" (as the scene's hull does),
    // and the sphere painter the explosion rings go through.
    void BuildPlanet() {
        GameObject* mgrObj = world.CreateGameObject("PlanetMgr");
        mgrObj->SetActive(false);
        GameObject* target = world.CreateGameObject("targetPlanet", &mgrObj->transform());
        GameObject* body = world.CreateGameObject("WorldGenerator_Planet", &target->transform());
        engine::VoxelVolumeSettings settings;
        settings.chunksPerAxis = 4;
        volume = body->AddComponent<engine::VoxelVolume>(settings);
        const int coreLayer = engine::Layers::NameToLayer("core planet");
        volume->AddMeshListener([this, body, coreLayer](engine::ChunkCoord c, const engine::ChunkMesh& m) {
            const std::string name = "chunk " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z);
            engine::Transform* t = body->transform().Find(name);
            if (!t) {
                GameObject* chunk = world.CreateGameObject(name, &body->transform());
                chunk->layer = coreLayer;
                chunk->AddComponent<engine::MeshCollider>();
                t = &chunk->transform();
            }
            auto* collider = t->gameObject()->GetComponent<engine::MeshCollider>();
            collider->SetEnabled(!m.empty());
            if (!m.empty()) collider->SetMesh(m.positions, m.indices);
        });
        auto gen = std::make_shared<engine::PlanetGenerator>();
        gen->radius = 5;
        gen->noiseAmplitude = 0.1f;
        volume->SetGenerator(gen);
        world.CreateGameObject("SpherePainter", &mgrObj->transform())->AddComponent<SurfaceSpherePainter>();
        world.CreateGameObject("DecalPainter", &mgrObj->transform())->AddComponent<SurfaceDecalPainter>();

        planet = mgrObj->AddComponent<PlanetMgr>();
        mgrObj->SetActive(true);
        Step();  // the controller starts in the select state
        planet->EnterGameplay();
        ASSERT_TRUE(StepUntil([&] { return volume->solidVoxelCount() > 0; }, 120)) << "the body never came back";
        ASSERT_EQ(planet->targetVoxelGenerator, volume);
        ASSERT_NE(planet->spherePainter, nullptr);
        Step();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // Steps until `done` or the frame budget runs out; false when it ran out.
    template <class F>
    bool StepUntil(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world.Step(kDt);
        }
        return done();
    }
    const engine::Template* Load(const char* path) {
        const engine::Template* t = engine::Template::Load(path);
        EXPECT_NE(t, nullptr) << path;
        return t;
    }
    size_t Stacked(const engine::Template* t) {
        auto pool = SimplePool::FindPool(t);
        return pool ? pool->inactive.size() : 0;
    }
    int ActiveOf(const engine::Template* t) {
        auto pool = SimplePool::FindPool(t);
        return pool ? pool->nextId - 1 - static_cast<int>(pool->inactive.size()) : 0;
    }
    // A shield ship at (0, 0, z): a kinematic body whose child "shield" is an 8 x 8 panel
    // tagged "shield" on the "shield" layer, in the way of strikes flying along z.
    ShieldTarget* MakeShieldShip(float z) {
        GameObject* ship = world.CreateGameObject("ShipShield");
        ship->transform().SetPosition({0, 0, z});
        auto* target = ship->AddComponent<ShieldTarget>();
        ship->AddComponent<engine::Rigidbody>()->isKinematic = true;  // the shield is part of the ship's body
        GameObject* dome = world.CreateGameObject("shield", &ship->transform());
        dome->tag = "shield";
        dome->layer = engine::Layers::NameToLayer("shield");
        dome->AddComponent<engine::BoxCollider>()->SetSize({8, 8, 0.5f});
        return target;
    }
    GameObject* Launch(const char* path, Vector3 from, Vector3 to) {
        GameObject* rock = SimplePool::Spawn(Load(path), from, identity);
        rock->GetComponent<Orbivex::AsteroidController>()->SetVelocity(to);
        return rock;
    }

    engine::World world;
    GameMgr* root = nullptr;
    PlanetMgr* planet = nullptr;
    engine::VoxelVolume* volume = nullptr;
};

}  // namespace strike_test
