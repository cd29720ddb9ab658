// Finding parts by name, fire inside broken objects, and the small shell components.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/shell/DontDestroyGameobject.h"
#include "game/shell/GameMgr.h"
#include "game/shell/MovingObjectDirection.h"
#include "game/shell/PrefabsMgr.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/SimplePool.h"
#include "game/shell/SpawnOnceGameobject.h"
#include "game/shell/TransformUltil.h"
#include "game/shell/UltilsFuntion.h"

using engine::GameObject;
using engine::Transform;
namespace fs = std::filesystem;

namespace {

//   screen
//   ├─ panel
//   │  ├─ content        (grandchild)
//   │  └─ frame
//   │     └─ bt_ok       (great-grandchild, first subtree)
//   ├─ content           (direct child, after panel)
//   └─ footer
//      ├─ bt_ok
//      └─ screen
TEST(FindTransformRecursive, ComparesEachLevelBeforeDescending) {
    engine::World world;
    // Siblings keep the order of these calls, and the expected results depend on that order. A
    // null parent makes the object a root.
    auto add = [&](const char* name, GameObject* parent) {
        return world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    };
    GameObject* screen = add("screen", nullptr);
    GameObject* panel = add("panel", screen);
    GameObject* grandContent = add("content", panel);
    GameObject* frame = add("frame", panel);
    GameObject* deepOk = add("bt_ok", frame);
    // Added after panel and its subtree on purpose: a walk that went all the way into panel first
    // would return panel's content, so getting this one shows that direct children are compared
    // before any of them is entered.
    GameObject* directContent = add("content", screen);
    GameObject* footer = add("footer", screen);
    add("bt_ok", footer);
    GameObject* innerScreen = add("screen", footer);
    (void)grandContent;

    struct Case { const char* name; GameObject* from; GameObject* expected; };
    // The bt_ok row rules out a plain breadth-first search: footer's button is two levels down and
    // frame's is three, yet frame's wins because panel's subtree is finished before footer's is
    // entered. The two rows that search for the start's own name show that the start itself is not
    // compared, and "Content" shows that case matters.
    const Case cases[] = {
        {"content", screen, directContent},
        {"content", panel, grandContent},
        {"bt_ok", screen, deepOk},
        {"frame", screen, frame},
        {"screen", screen, innerScreen},
        {"screen", panel, nullptr},
        {"panel", panel, nullptr},
        {"Content", screen, nullptr},
        {"missing", screen, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + c.from->name);
        Transform* found = TransformUltil::FindTransformRecursive(&c.from->transform(), c.name);
        EXPECT_EQ(found ? found->gameObject() : nullptr, c.expected);
    }
    EXPECT_EQ(TransformUltil::FindTransformRecursive(nullptr, "content"), nullptr);
}

// Gives each test a private content folder holding one template and one scene, and points the
// global content root, pools and game manager at it. These globals outlive a test, so TearDown has
// to put them back.
class ShellComponentsTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterShellComponents();
        SimplePool::Reset();
        std::string tmpl = (fs::temp_directory_path() / "ruinbox-content-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's own writable
        // buffer, and dir may be set only after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "EffectsUVX");
        std::ofstream(dir / "EffectsUVX" / "FireEffect.json") << "{\"name\": \"FireEffect\"}";
        fs::create_directories(dir / "Scenes");
        std::ofstream(dir / "Scenes" / "Next.json") << "{\"objects\": []}";
        // Read before the next line overwrites it, since TearDown restores the root from this
        // copy.
        saved = engine::Resources::ContentRoot();
        engine::Resources::SetContentRoot(dir);
        engine::Template::ClearCache();
        gm.prefabMgr = std::make_unique<PrefabsMgr>(&gm);
        GameMgr::instance = &gm;
    }
    void TearDown() override {
        // The instance pointer refers to a member of this fixture and must not outlast it. Members
        // are destroyed in reverse order, so gm goes before world, and by then the pointer is
        // already null.
        GameMgr::instance = nullptr;
        SimplePool::Reset();
        engine::Template::ClearCache();
        engine::Resources::SetContentRoot(saved);
        fs::remove_all(dir);
    }
    engine::World world;
    GameMgr gm;
    fs::path dir, saved;
};

TEST_F(ShellComponentsTest, FireIsSetOnlyInsideAnObjectThatDoesNotBurnYet) {
    GameObject* fraction = world.CreateGameObject("fraction");
    fraction->transform().SetPosition({3, 1, 2});
    world.CreateGameObject("model", &fraction->transform());
    // The model is child 0, so the fire becomes child 1. It starts at the parent's position and,
    // being a child, follows when the parent moves.
    UltilsFuntion::SpawnFireEffectInside(&fraction->transform());
    ASSERT_EQ(fraction->transform().childCount(), 2);
    GameObject* fire = fraction->transform().GetChild(1)->gameObject();
    EXPECT_EQ(fire->name, "FireEffect (1)");
    EXPECT_EQ(fire->transform().position(), engine::Vector3(3, 1, 2));
    fraction->transform().SetPosition({0, 5, 0});
    EXPECT_EQ(fire->transform().position(), engine::Vector3(0, 5, 0));

    // A second call finds the fire already there and adds nothing, so the count stays at model
    // plus one fire.
    UltilsFuntion::SpawnFireEffectInside(&fraction->transform());
    EXPECT_EQ(fraction->transform().childCount(), 2);
}

TEST_F(ShellComponentsTest, MovingObjectGoesAlongItsOwnUpAxis) {
    GameObject* g = world.CreateGameObject("cloud");
    g->transform().SetEulerAngles({0, 0, -90});  // up now points along +x
    g->AddComponent<MovingObjectDirection>()->speed = 2;
    // 30 steps of 0.1 s make 3 s, and at speed 2 the object covers 6 units, all of them along x.
    for (int i = 0; i < 30; ++i) world.Step(0.1f);
    EXPECT_NEAR(g->transform().position().x, 6.0f, 1e-3);
    EXPECT_NEAR(g->transform().position().y, 0.0f, 1e-3);
}

TEST_F(ShellComponentsTest, KeptObjectsSurviveASceneLoadAndOneTimeSpawnsHappenOnce) {
    GameObject* keeper = world.CreateGameObject("keeper");
    keeper->AddComponent<DontDestroyGameobject>();
    engine::Ref<GameObject> kept(keeper);
    engine::Ref<GameObject> dropped(world.CreateGameObject("dropped"));

    // The flag is static and so shared by every spawner and test. It is cleared here and again at
    // the end, otherwise an earlier run would suppress the spawns.
    SpawnOnceGameobject::isSpawned = false;
    // Two spawners with two prefabs each would make four fires. The first one sets the flag, so
    // the second spawns nothing and two remain.
    for (int i = 0; i < 2; ++i) {
        auto* once = world.CreateGameObject("spawner")->AddComponent<SpawnOnceGameobject>();
        once->prefabs = {engine::TemplateRef("EffectsUVX/FireEffect"), engine::TemplateRef("EffectsUVX/FireEffect")};
    }
    world.Step(1 / 60.0f);
    int fires = 0;
    for (GameObject* root : world.rootObjects()) fires += root->name == "FireEffect";
    EXPECT_EQ(fires, 2);
    EXPECT_TRUE(SpawnOnceGameobject::isSpawned);

    ASSERT_TRUE(world.LoadSceneNow("Next"));
    // The Ref handles turn false once their object is destroyed, which a raw pointer could not
    // report. The loaded scene is empty, so only the keeper's own component can have saved it.
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
    SpawnOnceGameobject::isSpawned = false;
}

}  // namespace
