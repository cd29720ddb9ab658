// The world the city tests build on: the game's components registered, a game root with
// its event hub, template registry and shared state (as the city scene has when entered from
// the game), the city's physics settings and gravity, and a ground slab to stand on; and
// that world with the city scene loaded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/GroupFractionController.h"
#include "game/city/UrbivexMgr.h"
#include "game/city_strikes/FireEffectController.h"
#include "game/shell/GameComponents.h"
#include "game/shell/GameEvents.h"
#include "game/shell/GameMgr.h"
#include "game/shell/GeneralVariables.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/SimplePool.h"

class CityWorldTest : public testing::Test {
protected:
    static constexpr float kDt = 1 / 120.0f;

    void SetUp() override {
        ASSERT_TRUE(engine::Layers::Load());
        RegisterGameComponents();
        SimplePool::Reset();
        engine::Random::InitState(11);
        world.MakeCurrent();
        world.sceneSettings.gravity = engine::Vector3(0, -9.81f, 0);
        world.Service<engine::PhysicsWorld>().SetGravity(world.sceneSettings.gravity);
        world.Service<engine::PhysicsWorld>().SetSettings(UrbivexMgr::CityPhysics());
        root = world.CreateGameObject("GameMgr")->AddComponent<GameMgr>();
        world.DontDestroyOnLoad(root->gameObject());  // the root outlives scene loads, as in the game
        root->gameEvents = std::make_unique<GameEvents>(root);
        root->prefabMgr = std::make_unique<PrefabsMgr>(root);
        root->generalVariables = std::make_unique<GeneralVariables>(root);
        GameMgr::instance = root;
        engine::GameObject* ground = world.CreateGameObject("Ground");
        ground->layer = engine::Layers::NameToLayer("ground");
        ground->tag = "ground";
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({400, 1, 400});
    }
    void TearDown() override {
        SimplePool::Reset();
        GameMgr::instance = nullptr;
        UrbivexMgr::instance = nullptr;
    }

    GroupFractionController* Spawn(const std::string& path, const engine::Vector3& pos) {
        const engine::Template* t = engine::Template::Load(path);
        EXPECT_NE(t, nullptr) << path;
        if (!t) return nullptr;
        return world.Instantiate(*t, pos, engine::math::identity)->GetComponent<GroupFractionController>();
    }
    static int LooseFractions(const GroupFractionController& b) {
        int n = 0;
        for (engine::Transform* f : b.transform()->children())
            if (auto* rb = f->gameObject()->GetComponent<engine::Rigidbody>(); rb && !rb->isKinematic) ++n;
        return n;
    }
    int LiveFires() const {
        int n = 0;
        for (const engine::GameObject* r : world.rootObjects())
            n += static_cast<int>(r->GetComponentsInChildren<Urbivex::FireEffectController>().size());
        return n;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    void StepSeconds(float s) { Step(static_cast<int>(s / kDt + 0.5f)); }

    engine::World world;
    GameMgr* root = nullptr;
};

// The same world with the real "CityDestroy" scene loaded and its city controller.
class CitySceneTest : public CityWorldTest {
protected:
    void SetUp() override {
        CityWorldTest::SetUp();
        ASSERT_TRUE(world.LoadSceneNow("CityDestroy"));
        Step();
        mgr = UrbivexMgr::instance.Get();
        ASSERT_NE(mgr, nullptr);
    }
    UrbivexMgr* mgr = nullptr;
};
