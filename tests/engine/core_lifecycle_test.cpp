// Lifecycle and activation semantics of objects and components.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Records every hook it receives into a shared journal.
struct Journal {
    std::vector<std::string> lines;
    // Joins the lines with single spaces, so a whole run compares as one string; an empty journal
    // gives "".
    std::string Join() const {
        std::string s;
        for (const auto& l : lines) s += (s.empty() ? "" : " ") + l;
        return s;
    }
};

class Recorder : public Component {
public:
    // Static, so that components created by AddComponent or from a template find the journal
    // without being handed it. While it is null, notes are dropped.
    static inline Journal* journal = nullptr;
    // The tag that hooks see when they run inside AddComponent, before the caller can set another.
    std::string tag = "r";
    void Note(const char* what) {
        if (journal) journal->lines.push_back(tag + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// Gives each test its own world and journal, and points the shared Recorder::journal at that
// journal for the length of the test.
class LifecycleTest : public testing::Test {
protected:
    void SetUp() override {
        // Templates can create a Recorder and set its tag only through this registration. It runs
        // before each test, so registering the same name again has to be accepted.
        ComponentRegistry::Get().Register<Recorder>("Recorder").Field("tag", &Recorder::tag);
        Recorder::journal = &journal;
    }
    // Members are destroyed in reverse order, the journal before the world. Without this reset,
    // hooks run by the dying world would write to a journal that no longer exists.
    void TearDown() override { Recorder::journal = nullptr; }
    World world;
    Journal journal;
    // On an active object Awake and OnEnable run inside AddComponent, so they go unrecorded here.
    // On an inactive one they come later, with the journal attached and the tag already set.
    Recorder* Add(GameObject* g, const std::string& tag) {
        Recorder::journal = nullptr;  // hooks of the bare component are not interesting
        auto* r = g->AddComponent<Recorder>();
        r->tag = tag;
        Recorder::journal = &journal;
        return r;
    }
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossFramesAndActivation) {
    GameObject* g = world.CreateGameObject("a");
    Recorder::journal = &journal;
    g->AddComponent<Recorder>()->tag = "a";
    journal.lines.assign({"a.Awake", "a.OnEnable"});  // ran before the tag was set
    world.Step(1 / 60.0f);
    world.Step(1 / 60.0f);
    // Switching off and on again brings OnDisable and OnEnable only; Awake and Start do not run a
    // second time.
    g->SetActive(false);
    g->SetActive(true);
    // Destroy runs OnDisable and OnDestroy within the call, as no Step follows before the journal
    // is read.
    world.Destroy(g);
    EXPECT_EQ(journal.Join(),
              "a.Awake a.OnEnable a.Start a.Update a.Update a.OnDisable a.OnEnable a.OnDisable a.OnDestroy");
}

// Hookless components (most of a scene: renderers, colliders, UI parts) leave the world's
// update lists after their first frame; the ones with hooks must keep creation order and
// run once a frame through that, through destruction and late additions.
class LateRecorder : public Component {
public:
    std::string tag;
    void LateUpdate() override {
        // Shares Recorder's journal, so one string shows how Update and LateUpdate interleave.
        if (Recorder::journal) Recorder::journal->lines.push_back(tag + ".Late");
    }
};
class Bare : public Component {};

TEST_F(LifecycleTest, UpdateHooksKeepOrderWhileHooklessComponentsLeaveTheLists) {
    std::vector<GameObject*> objs;
    // kind is a set of bits: 1 adds a Recorder, 2 a LateRecorder, 3 both. Thus "b" notes only
    // Late, while "c" notes Update and Late.
    auto make = [&](const std::string& tag, int kind) {
        GameObject* g = world.CreateGameObject(tag);
        objs.push_back(g);
        for (int i = 0; i < 3; ++i) g->AddComponent<Bare>();  // before and between the hooked ones
        if (kind & 1) Add(g, tag);
        if (kind & 2) g->AddComponent<LateRecorder>()->tag = tag;
        g->AddComponent<Bare>();
        return g;
    };
    make("a", 1);
    make("b", 2);
    make("c", 3);
    make("d", 1);
    journal.lines.clear();
    auto frame = [&] {  // what ran since the last frame's check, this frame included
        world.Step(1 / 60.0f);
        const std::string seen = journal.Join();
        journal.lines.clear();
        return seen;
    };
    // The frame goes in passes: each Start first, then each Update, then each LateUpdate, with
    // creation order kept inside a pass.
    EXPECT_EQ(frame(), "a.Start c.Start d.Start a.Update c.Update d.Update b.Late c.Late");
    EXPECT_EQ(frame(), "a.Update c.Update d.Update b.Late c.Late");
    world.Destroy(objs[0]);  // the lists close the gaps at frame end; the others keep their order
    // Only c's Recorder is switched off; its LateRecorder has its own switch, so c.Late still
    // appears.
    objs[2]->GetComponent<Recorder>()->SetEnabled(false);
    EXPECT_EQ(frame(), "a.OnDisable a.OnDestroy c.OnDisable d.Update b.Late c.Late");
    make("e", 3);
    objs[2]->GetComponent<Recorder>()->SetEnabled(true);
    // c returns to its old place ahead of d, not to the end, and gets no second Start. The new e
    // joins last.
    EXPECT_EQ(frame(), "c.OnEnable e.Start c.Update d.Update e.Update b.Late c.Late e.Late");
    // b has only a LateRecorder, which notes neither OnDisable nor OnDestroy, so b simply vanishes
    // from the line.
    world.Destroy(objs[1]);
    EXPECT_EQ(frame(), "c.Update d.Update e.Update c.Late e.Late");
    // The same frame again, now that the gap left by b has been closed.
    EXPECT_EQ(frame(), "c.Update d.Update e.Update c.Late e.Late");
}

// A hook that switches a later component off or on decides whether that one runs in the
// same pass, by object activation and by its own switch alike.
TEST_F(LifecycleTest, AHookSwitchingALaterComponentDecidesItsRunThisPass) {
    struct Switcher : Component {
        std::function<void()> act;
        void Update() override {
            if (act) act();
        }
    };
    // Created first, so its Update runs before those of b and c and can still affect them in the
    // same pass.
    auto* switcher = world.CreateGameObject("s")->AddComponent<Switcher>();
    GameObject* b = world.CreateGameObject("b");
    Recorder* rb = Add(b, "b");
    Add(world.CreateGameObject("c"), "c");
    // Gets the Start hooks out of the way; act is still empty, so nothing is switched yet.
    world.Step(1 / 60.0f);
    journal.lines.clear();
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* seen;
    };
    // The order matters: each "on" case undoes the "off" before it, and the last one relies on b
    // being fully on again. Its null act becomes an empty function, which Update skips.
    const Case cases[] = {
        {"object off", [&] { b->SetActive(false); }, "b.OnDisable c.Update"},
        {"object on", [&] { b->SetActive(true); }, "b.OnEnable b.Update c.Update"},
        {"component off", [&] { rb->SetEnabled(false); }, "b.OnDisable c.Update"},
        {"component on", [&] { rb->SetEnabled(true); }, "b.OnEnable b.Update c.Update"},
        {"nothing", nullptr, "b.Update c.Update"},
    };
    for (const Case& c : cases) {
        switcher->act = c.act;
        world.Step(1 / 60.0f);
        EXPECT_EQ(journal.Join(), c.seen) << c.name;
        journal.lines.clear();
    }
}

TEST_F(LifecycleTest, AwakeWaitsForTheHierarchyToBeActive) {
    GameObject* parent = world.CreateGameObject("p");
    parent->SetActive(false);
    GameObject* child = world.CreateGameObject("c", &parent->transform());
    // Nothing is noted although the journal is attached again on return: the parent is inactive,
    // so Awake has not run.
    Recorder* r = Add(child, "c");
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(journal.Join(), "c.Awake c.OnEnable");
    // Toggling the component's own switch repeats OnEnable but not Awake.
    r->SetEnabled(false);
    r->SetEnabled(true);
    EXPECT_EQ(journal.Join(), "c.Awake c.OnEnable c.OnDisable c.OnEnable");
}

TEST_F(LifecycleTest, DestroyedObjectsResolveNullAtOnceAndDetach) {
    GameObject* parent = world.CreateGameObject("p");
    GameObject* child = world.CreateGameObject("c", &parent->transform());
    Ref<GameObject> ref(child);
    Ref<Recorder> rec(Add(child, "c"));
    // Destroying the parent takes the child and its component along, and both handles must read
    // null before any Step.
    world.Destroy(parent);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rec);
    EXPECT_EQ(world.rootObjects().size(), 0u);
    // The objects are counted after a frame has ended, whereas the handles and the root list are
    // checked straight after Destroy.
    world.Step(0.016f);
    EXPECT_EQ(world.objectCount(), 0u);
    // A new object reusing the slot is not reachable through the old handle.
    GameObject* other = world.CreateGameObject("o");
    EXPECT_FALSE(ref);
    EXPECT_EQ(Ref<GameObject>(other).Get(), other);
}

TEST_F(LifecycleTest, TemplateInstancesAreIndependentCopies) {
    std::string error;
    auto t = Template::ParseText(R"({"name": "T", "children": [
        {"name": "inner", "active": false, "components": [{"type": "Recorder", "tag": "x"}]},
        {"name": "model", "position": [1, 2, 3]}]})", "T.json", error);
    ASSERT_TRUE(t) << error;
    GameObject* a = world.Instantiate(*t, Vector3(10, 0, 0), math::identity);
    GameObject* b = world.Instantiate(*t);
    EXPECT_NE(a, b);
    // The child's position is relative to its parent: x is 10 + 1 = 11, and y and z stay as
    // written because the parent is not rotated. The second instance stands at the origin and
    // keeps (1, 2, 3).
    EXPECT_EQ(a->transform().Find("model")->position(), Vector3(11, 2, 3));
    EXPECT_EQ(b->transform().Find("model")->position(), Vector3(1, 2, 3));
    auto* inner = a->transform().Find("inner")->gameObject();
    EXPECT_FALSE(inner->activeSelf());
    // The component exists with its field filled in even though its object is inactive.
    ASSERT_NE(inner->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(inner->GetComponent<Recorder>()->tag, "x");
}

struct BadTemplateCase {
    const char* json;
    // A part of the message, not the whole of it.
    const char* expected;
};

TEST_F(LifecycleTest, BadTemplatesNameFileObjectAndField) {
    // Each text breaks one rule. An object is named by its path from the root, as in 'T/kid', and
    // a syntax fault by its line.
    const BadTemplateCase cases[] = {
        {R"({"name": "T", "components": [{"type": "Nope"}]})", "unknown component type 'Nope'"},
        {R"({"name": "T", "components": [{"type": "Recorder", "tag": 3}]})", "field 'tag': expected a string"},
        {R"({"name": "T", "components": [{"type": "Recorder", "speed": 3}]})", "no field named 'speed'"},
        {R"({"name": "T", "children": [{"name": "kid", "position": [1, 2]}]})", "object 'T/kid': 'position'"},
        {R"({"name": "T", "layer": "no such layer"})", "no layer named"},
        {R"({"name": "T", "children": [{"template": "../secret"}]})", "cannot load '../secret'"},
        {R"({"name": "T",
             "children": 4})", "'children': expected a list"},
        {"{\"name\": \"T\",\n \"children\": [}", "line 2"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto t = Template::ParseText(c.json, "bad.json", error);
        EXPECT_FALSE(t) << c.json;
        // The file name and the detail are searched for separately, so the wording between them
        // may change.
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

}  // namespace
