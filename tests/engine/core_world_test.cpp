// The world's frame: time and fixed steps, the main-thread queue, scenes, and lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/MainThread.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Drives a World by hand through Step with chosen frame lengths and checks what the frame leaves
// behind: steps counted, callbacks run, objects found, versions raised. Tests that need a World
// build their own, so its state does not carry over; the content root, the layer table and the
// random state are reached through static calls instead, so tests set them first, and those that
// redirect the content root put it back. The counting service subscribes to the fixed-step phase
// as it is constructed, so it has to be requested before the first Step.
class FixedCounter : public WorldService {
public:
    explicit FixedCounter(World& w) : WorldService(w) { w.Subscribe(Phase::FixedStep, this); }
    void OnPhase(Phase) override { ++steps; }
    int steps = 0;
};

TEST(WorldTime, FixedStepsFollowScaledTimeAndStopAtZero) {
    struct Case {
        float scale;
        float dt;
        int frames;
        int expectedSteps;
    };
    const Case cases[] = {
        {1, 0.02f, 50, 50},     // one step a frame
        {1, 1 / 60.0f, 60, 50}, // 1 s of frames, 50 steps
        {0.5f, 0.02f, 100, 50}, // half speed
        {0, 0.02f, 100, 0},     // paused
    };
    for (const auto& c : cases) {
        World world;
        auto& counter = world.Service<FixedCounter>();
        world.time.timeScale = c.scale;
        for (int i = 0; i < c.frames; ++i) world.Step(c.dt);
        // One step either way is allowed because adding a rounded float dt again and again can
        // leave the sum just short of, or just past, a step boundary at the end of the run.
        EXPECT_NEAR(counter.steps, c.expectedSteps, 1) << "scale " << c.scale << " dt " << c.dt;
        EXPECT_NEAR(world.time.time, c.dt * c.frames * c.scale, 1e-4);
        EXPECT_NEAR(world.time.unscaledTime, c.dt * c.frames, 1e-4);
    }
}

// However small the step (a scene is refused one below a millisecond, code may still set
// one) or long the hitch, a frame runs a bounded number of fixed steps and returns.
TEST(WorldTime, FixedStepsPerFrameAreCapped) {
    for (float step : {1e-9f, 1e-6f, 0.02f}) {
        World world;
        auto& counter = world.Service<FixedCounter>();
        world.time.fixedDeltaTime = step;
        world.time.timeScale = 100;
        // Each frame covers 100 s of scaled time, which would be 5000 steps of 0.02 s and 100
        // billion of 1e-9 s, so without a cap the loop would seem to hang.
        for (int i = 0; i < 3; ++i) world.Step(1.0f);
        EXPECT_LE(counter.steps, 3 * World::kMaxFixedStepsPerFrame) << step;
        EXPECT_GT(counter.steps, 0) << step;
    }
}

TEST(WorldQueue, DelayedCallbacksUseRealTimeAndRunInOrder) {
    World world;
    world.time.timeScale = 0;
    std::vector<int> order;
    world.mainThread().PostDelayed(engine::CallbackOwner::Nobody(), 0.5, [&] { order.push_back(2); });
    world.mainThread().PostDelayed(engine::CallbackOwner::Nobody(), 0.2, [&] { order.push_back(1); });
    // Post is called from another thread here, and the join makes sure the callback is queued
    // before the Step that is expected to run it.
    std::thread([&] { world.mainThread().Post(engine::CallbackOwner::Nobody(), [&] { order.push_back(0); }); }).join();
    world.Step(0.1f);
    EXPECT_EQ(order, (std::vector<int>{0}));
    // The clock goes from 0.1 s to 0.6 s, past both due times, so the 0.2 s callback runs before
    // the 0.5 s one although it was posted later.
    for (int i = 0; i < 5; ++i) world.Step(0.1f);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// A callback whose owner is gone when it falls due is dropped: a destroyed object, a released
// token, or an owner destroyed by an earlier callback of the same drain.
TEST(WorldQueue, CallbacksOfAGoneOwnerAreDropped) {
    World world;
    GameObject* kept = world.CreateGameObject("kept");
    GameObject* doomed = world.CreateGameObject("doomed");
    GameObject* destroyedFirst = world.CreateGameObject("destroyedFirst");
    auto token = std::make_shared<engine::CallbackOwner::Token>();
    auto releasedToken = std::make_shared<engine::CallbackOwner::Token>();
    std::vector<std::string> ran;
    auto& q = world.mainThread();
    q.Post(kept, [&] { ran.push_back("kept"); });
    q.Post(doomed, [&] { ran.push_back("doomed"); });
    q.PostDelayed(token, 0.05, [&] { ran.push_back("token"); });
    q.PostDelayed(releasedToken, 0.05, [&] { ran.push_back("releasedToken"); });
    // This callback is queued ahead of the one owned by destroyedFirst, so that owner is still
    // alive when the drain begins and gone when its turn comes. Checking owners once at the start
    // of the drain would not be enough.
    q.Post(engine::CallbackOwner::Nobody(), [&, destroyedFirst] { world.Destroy(destroyedFirst); ran.push_back("destroyer"); });
    q.Post(destroyedFirst, [&] { ran.push_back("destroyedFirst"); });
    world.Destroy(doomed);
    releasedToken.reset();
    for (int i = 0; i < 3; ++i) world.Step(0.05f);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept", "destroyer", "token"}));
}

// Unlocked engine state may only be touched from the thread that runs the frame: a call from
// a worker stops the program naming the call (debug builds check at the engine's entry points).
TEST(WorldMainThread, CallsFromAnotherThreadStopNamingTheCall) {
    // In this style GoogleTest runs the test binary again for the death check instead of only
    // forking, which suits a test that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    World world;
    EXPECT_TRUE(MainThread::IsCurrent());
    bool onWorker = true;
    std::thread([&] { onWorker = MainThread::IsCurrent(); }).join();
    EXPECT_FALSE(onWorker);
    // The worker is started inside the death statement, so the stop ends the child process and the
    // test run carries on.
    EXPECT_DEATH(std::thread([] { MainThread::Require("VoxelVolume::EditSphere"); }).join(),
                 "VoxelVolume::EditSphere called off the main thread");
}

TEST(WorldRandom, RangesAndSeeding) {
    Random::InitState(7);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 3));
    Random::InitState(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 3), a[i]);
    bool sawTwo = false;
    for (int i = 0; i < 10000; ++i) {
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);  // the upper bound is excluded
        sawTwo |= v == 2;
        const float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        ASSERT_LE(glm::length(Random::insideUnitCircle()), 1.0f);
        ASSERT_LE(glm::length(Random::insideUnitSphere()), 1.0f);
    }
    EXPECT_TRUE(sawTwo);
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(WorldResources, PathsStayInsideTheContentFolder) {
    struct Case {
        const char* path;
        bool ok;
    };
    // Not only paths that climb out are refused: ./a and a//b would stay inside the folder, but
    // the accepted paths here have just plain names between single slashes.
    const Case cases[] = {
        {"Weapons/Asteroid1", true}, {"Effects/base explosion", true}, {"../etc/passwd", false},
        {"/etc/passwd", false},      {"a/../../b", false},             {"a//b", false},
        {"", false},                 {"a\\..\\b", false},              {"./a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Resources::IsSafeRelativePath(c.path), c.ok) << c.path;
    EXPECT_EQ(Resources::LoadText("../../etc/passwd"), "");
}

// A layer without a name is refused, and never hides "Default" on layer 0.
TEST(WorldLayers, ANamelessLayerIsRefusedAndDefaultStays) {
    const auto root = std::filesystem::temp_directory_path() / ("ruinbox-layers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Settings");
    std::ofstream(root / "Settings/layers.json") << R"({"layers": {"UI": 5, "": 0}})";
    Resources::SetContentRoot(root);
    // The names must still resolve after the refusal, so a false result from Load must not leave
    // the table empty.
    EXPECT_FALSE(Layers::Load());
    EXPECT_EQ(Layers::LayerToName(0), "Default");
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("UI"), 5);
    // The table is reached through static calls and outlives this test, so the real folder is set
    // and loaded again before the temporary one is deleted.
    Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
    EXPECT_TRUE(Layers::Load());
    std::filesystem::remove_all(root);
}

class SceneTest : public testing::Test {
protected:
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("ruinbox-scene-" + std::to_string(::getpid()));
    // Writes a small content folder: A and B are loadable, each of the other scenes has one fault
    // that must stop the load. The root is switched only once the files exist, and TearDown must
    // switch it back because it is shared by the whole process.
    void SetUp() override {
        std::filesystem::create_directories(root / "Scenes");
        std::filesystem::create_directories(root / "Settings");
        Write("Settings/layers.json", R"({"layers": {"Default": 0}})");
        Write("Scenes/A.json", R"({"settings": {"gravity": [0, -1, 0]},
            "objects": [{"name": "keep"}, {"name": "a1", "children": [{"name": "deep"}]}]})");
        Write("Scenes/B.json", R"({"settings": {"gravity": [0, 0, 0], "fixedStep": 0.01},
            "objects": [{"name": "b1"}]})");
        Write("Scenes/Bad.json", R"({"objects": [{"name": 5}]})");
        Write("Scenes/TinyStep.json", R"({"settings": {"fixedStep": 1e-9}})");
        Write("Scenes/HugeStep.json", R"({"settings": {"fixedStep": 5}})");
        Write("Scenes/WildGravity.json", R"({"settings": {"gravity": [0, -1e30, 0]}})");
        Write("Scenes/Overflow.json", R"({"settings": {"fixedStep": 1e400}})");
        // A hundred thousand nested arrays would exhaust the stack of a reader that recurses once
        // per level; DeepChildren does the same with nesting that has the shape of real child
        // objects.
        Write("Scenes/Deep.json", "{\"objects\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}");
        std::string children;
        for (int i = 0; i < 50000; ++i) children += R"({"name": "c", "children": [)";
        for (int i = 0; i < 50000; ++i) children += "]}";
        Write("Scenes/DeepChildren.json", R"({"objects": [)" + children + "]}");
        Resources::SetContentRoot(root);
    }
    void TearDown() override {
        Resources::SetContentRoot(RUINBOX_CONTENT_DIR);
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};

TEST_F(SceneTest, LoadingAnotherSceneKeepsOnlyPersistentObjects) {
    World world;
    ASSERT_TRUE(world.LoadSceneNow("A"));
    EXPECT_EQ(world.sceneSettings.gravity, Vector3(0, -1, 0));
    GameObject* keep = world.Find("keep");
    ASSERT_NE(keep, nullptr);
    world.DontDestroyOnLoad(keep);
    Ref<GameObject> a1(world.Find("a1"));
    EXPECT_NE(world.Find("deep"), nullptr);
    EXPECT_NE(world.Find("a1/deep"), nullptr);
    world.Step(0.02f);
    world.LoadScene("B");  // outside a frame: at once
    EXPECT_EQ(world.activeSceneName(), "B");
    EXPECT_FALSE(a1);
    // The persistent object is the same instance, not a copy made for the new scene, so raw
    // pointers to it stay valid.
    EXPECT_EQ(world.Find("keep"), keep);
    EXPECT_NE(world.Find("b1"), nullptr);
    EXPECT_FLOAT_EQ(world.time.fixedDeltaTime, 0.01f);
}

TEST_F(SceneTest, ABadOrMissingSceneChangesNothing) {
    World world;
    ASSERT_TRUE(world.LoadSceneNow("A"));
    for (const char* name : {"Bad", "Missing", "../A", "TinyStep", "HugeStep", "WildGravity", "Overflow", "Deep", "DeepChildren"}) {
        std::string error;
        EXPECT_FALSE(world.LoadSceneNow(name, &error)) << name;
        EXPECT_FALSE(error.empty());
        // Deep.json alone is over 200,000 characters long, so this bound keeps the message from
        // quoting the text it could not read.
        EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
        EXPECT_EQ(world.activeSceneName(), "A");
        EXPECT_NE(world.Find("a1"), nullptr);
    }
}

// Moving a transform again while its subtree is still dirty reaches every descendant: the
// newest stamp and the newest pose, whichever of them was read in between.
TEST(WorldTransform, RepeatedMovesReachDescendantsThatAreStillDirty) {
    World world;
    Transform& p = world.CreateGameObject("p")->transform();
    Transform& c = world.CreateGameObject("c", &p)->transform();
    Transform& g = world.CreateGameObject("g", &c)->transform();
    g.SetLocalPosition({0, 0, 1});
    struct Move {
        Transform* moved;
        Vector3 to;
        bool read;  // read the grandchild afterwards (which recomputes the chain)
    };
    const Move moves[] = {{&p, {1, 0, 0}, false}, {&c, {0, 1, 0}, false}, {&p, {2, 0, 0}, false},
                          {&p, {3, 0, 0}, true},  {&c, {0, 2, 0}, false}, {&p, {4, 0, 0}, true},
                          {&c, {0, 3, 0}, true},  {&p, {5, 0, 0}, false}, {&c, {0, 4, 0}, false}};
    uint64_t last = g.changeStamp();
    for (size_t i = 0; i < std::size(moves); ++i) {
        moves[i].moved->SetLocalPosition(moves[i].to);
        // Skipping the read leaves the subtree dirty, so the next move meets marks that are
        // already set; stopping at them without passing on the new stamp would lose that move.
        if (!moves[i].read) continue;
        EXPECT_GT(g.changeStamp(), last) << i;
        last = g.changeStamp();
    }
    // The last moves give p x = 5 and c y = 4, and g keeps its own z = 1, which add up to (5, 4,
    // 1) since nothing is rotated or scaled.
    EXPECT_EQ(g.position(), Vector3(5, 4, 1));
    // A transform's stamp is that of the newest change to itself or an ancestor. g has not moved
    // itself since the start, so it carries c's stamp, while p's is older.
    EXPECT_EQ(c.changeStamp(), g.changeStamp());
    EXPECT_GT(g.changeStamp(), p.changeStamp()) << "the child moved last";
    p.SetLocalPosition({6, 0, 0});
    c.SetLocalPosition({0, 5, 0});
    p.SetLocalPosition({7, 0, 0});  // the newest change is the parent's, over a dirty subtree
    EXPECT_EQ(g.changeStamp(), p.changeStamp());
    EXPECT_EQ(c.changeStamp(), p.changeStamp());
    EXPECT_EQ(g.position(), Vector3(7, 5, 1));
}

TEST(WorldTransform, ParentingKeepsWorldPoseAndFindsByPath) {
    World world;
    GameObject* p = world.CreateGameObject("p");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(math::Euler(0, 90, 0));
    p->transform().SetLocalScale(Vector3(2));
    GameObject* c = world.CreateGameObject("c");
    c->transform().SetPosition({10, 0, 5});
    // Keeping the world pose means solving for a local one: the offset (0, 0, 5) is turned back by
    // the parent's 90 degree yaw and halved by its scale, which gives local position (-2.5, 0, 0)
    // and local scale 0.5.
    c->transform().SetParent(&p->transform(), true);
    EXPECT_NEAR(glm::distance(c->transform().position(), Vector3(10, 0, 5)), 0, 1e-4);
    EXPECT_NEAR(glm::length(c->transform().lossyScale() - Vector3(1)), 0, 1e-4);
    const uint64_t stamp = c->transform().changeStamp();
    p->transform().Translate({0, 1, 0}, true);
    EXPECT_GT(c->transform().changeStamp(), stamp);
    EXPECT_NEAR(glm::distance(c->transform().position(), Vector3(10, 1, 5)), 0, 1e-4);
    // The scale it already has moves nothing below; another one does.
    const uint64_t still = c->transform().changeStamp();
    p->transform().SetLocalScale(Vector3(2));
    EXPECT_EQ(c->transform().changeStamp(), still);
    p->transform().SetLocalScale(Vector3(3));
    EXPECT_GT(c->transform().changeStamp(), still);
    p->transform().SetLocalScale(Vector3(2));
    // A child placed by world pose lands there however its parent moved in between, by
    // itself or carried by its own parent (the parent's inverse is kept between moves).
    GameObject* g = world.CreateGameObject("g");
    p->transform().SetParent(&g->transform(), true);
    // Even rounds turn p itself and odd rounds move g above it, after an inverse has been used.
    // The next SetPosition would land in the wrong place if the kept inverse were not renewed for
    // both kinds of move.
    for (int i = 0; i < 4; ++i) {
        const Vector3 want(1.0f + i, -2.0f, 0.5f * i);
        c->transform().SetPosition(want);
        EXPECT_NEAR(glm::distance(c->transform().position(), want), 0, 1e-4) << i;
        EXPECT_NEAR(glm::distance(p->transform().InverseTransformPoint(want), c->transform().localPosition()), 0, 1e-5) << i;
        if (i % 2 == 0)
            p->transform().Rotate({0, 30, 0}, true);
        else
            g->transform().Translate({0, 0, 2}, true);
    }
    p->transform().SetParent(nullptr, true);
    EXPECT_EQ(p->transform().Find("c"), &c->transform());
    c->transform().SetParent(nullptr, false);
    EXPECT_EQ(world.rootObjects().size(), 3u);  // p, c and g
}

}  // namespace

namespace {

// Round and Square share the base Shape, so either can answer a request for it, while Label stands
// outside and must not answer one.
struct Shape : Component {};
struct Round : Shape {};
struct Square : Shape {};
struct Label : Component {};

}  // namespace

// Look-ups by type are remembered per object; every change to the component list (added or
// destroyed) must show in the very next answer, for the exact
// type and for its bases, and "none" must not stick once one is added.
TEST(WorldLookup, ComponentsFoundByTypeFollowEveryChangeOfTheList) {
    World world;
    GameObject* obj = world.CreateGameObject("obj");
    // Asking first makes the object remember that there is no such component; adding Square and
    // Label later must replace those answers.
    EXPECT_EQ(obj->GetComponent<Shape>(), nullptr);
    EXPECT_EQ(obj->GetComponent<Label>(), nullptr);

    auto* square = obj->AddComponent<Square>();
    EXPECT_EQ(obj->GetComponent<Shape>(), square);
    EXPECT_EQ(obj->GetComponent<Square>(), square);
    EXPECT_EQ(obj->GetComponent<Round>(), nullptr);
    EXPECT_EQ(obj->GetComponent<Label>(), nullptr);

    auto* round = obj->AddComponent<Round>();
    EXPECT_EQ(obj->GetComponent<Shape>(), square) << "the first one in the list answers";
    EXPECT_EQ(obj->GetComponent<Round>(), round);

    world.Destroy(square);  // gone at once, memory kept to the end of the frame
    EXPECT_EQ(obj->GetComponent<Shape>(), round);
    EXPECT_EQ(obj->GetComponent<Square>(), nullptr);
    // The step frees the destroyed Square, so a remembered pointer to it would dangle from here
    // on.
    world.Step(1 / 60.0f);
    EXPECT_EQ(obj->GetComponent<Shape>(), round);

    auto* label = obj->AddComponent<Label>();
    EXPECT_EQ(obj->GetComponent<Label>(), label);
    world.Destroy(obj);
    EXPECT_EQ(obj->GetComponent<Label>(), nullptr) << "a destroyed object's components are gone within the frame";
}

TEST(WorldHierarchy, AChangeCountsInTheObjectAndItsAncestorsOnly) {
    // World comes first because the members after it are initialised in order and create their
    // objects in it. A new tree is built for each case, so one change cannot hide or cause
    // another's count.
    struct Tree {
        World world;
        GameObject* root = world.CreateGameObject("root");
        GameObject* branch = world.CreateGameObject("branch", &root->transform());
        GameObject* leaf = world.CreateGameObject("leaf", &branch->transform());
        GameObject* twig = world.CreateGameObject("twig", &branch->transform());
        GameObject* other = world.CreateGameObject("other", &root->transform());
        Label* label = leaf->AddComponent<Label>();
    };
    struct Case {
        const char* what;
        void (*change)(Tree&);
    };
    const Case cases[] = {
        {"a component added", [](Tree& t) { t.leaf->AddComponent<Square>(); }},
        {"a component destroyed", [](Tree& t) { t.world.Destroy(t.label); }},
        {"a component disabled", [](Tree& t) { t.label->SetEnabled(false); }},
        {"switched off", [](Tree& t) { t.leaf->SetActive(false); }},
        {"a child made", [](Tree& t) { t.world.CreateGameObject("bud", &t.leaf->transform()); }},
        {"re-ordered", [](Tree& t) { t.leaf->transform().SetSiblingIndex(1); }},
        {"destroyed", [](Tree& t) { t.world.Destroy(t.leaf); }},
        {"moved away", [](Tree& t) { t.leaf->transform().SetParent(&t.other->transform()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        // Building the tree raises the versions too, so the starting values are taken after it is
        // finished; only later differences count.
        const uint64_t root = t.root->subtreeVersion(), branch = t.branch->subtreeVersion();
        const uint64_t twig = t.twig->subtreeVersion(), other = t.other->subtreeVersion();
        const uint64_t world = t.world.hierarchyVersion();
        c.change(t);
        EXPECT_GT(t.root->subtreeVersion(), root);
        EXPECT_GT(t.branch->subtreeVersion(), branch);
        // Even when leaf is re-ordered to index 1 and twig slides to index 0, twig's version
        // stays, because the order belongs to the parent, not to the child that was passed.
        EXPECT_EQ(t.twig->subtreeVersion(), twig) << "a sibling's subtree did not change";
        EXPECT_GT(t.world.hierarchyVersion(), world);
        if (std::string_view(c.what) == "moved away") EXPECT_GT(t.other->subtreeVersion(), other) << "the new parent's did";
        else EXPECT_EQ(t.other->subtreeVersion(), other);
    }
}
