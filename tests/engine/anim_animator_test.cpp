// Animator: events at their times and only once, poses from tracks, states and layers,
// pooled replays, scaled and unscaled time, and content errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimRegistration.h"
#include "engine/anim/AnimatedProperties.h"
#include "engine/anim/Animator.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// One event call, with the frame it came in, so tests can check timing as well as counts.
struct Call {
    std::string what;
    int64_t frame;
};

// Records the operations animation events call, and offers the properties a UI element would.
class EventProbe : public Component, public AnimatedProperties {
public:
    // Static because the template creates the probes, and a test has no chance to hand each one
    // its log. While it is null, calls are dropped.
    static inline std::vector<Call>* log = nullptr;
    float glow = 0;
    float alpha = 1;
    Vector2 anchored{0, 0};
    void Record(const char* w) {
        if (log) log->push_back({w, world()->time.frameCount});
    }
    void Begin() { Record("Begin"); }
    void Middle() { Record("Middle"); }
    void End() { Record("End"); }
    void DisableSelf() {
        Record("DisableSelf");
        gameObject()->SetActive(false);
    }
    // Changes state from inside an event, while the animator is still playing the state that
    // raised it.
    void Switch() {
        Record("Switch");
        GetComponent<Animator>()->Play("Idle");
    }
    // The result tells whether the property was accepted; the comma assigns first and then yields
    // true. The position is taken only with exactly two values.
    bool SetAnimatedProperty(std::string_view name, const float* v, int n) override {
        if (name == "alpha") return alpha = v[0], true;
        if (name == "anchoredPosition" && n == 2) return anchored = {v[0], v[1]}, true;
        return false;
    }
};

class AnimatorTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterAnimComponents();
        ComponentRegistry::Get()
            .Register<EventProbe>("EventProbe")
            .Field("glow", &EventProbe::glow)
            .Method("Begin", &EventProbe::Begin)
            .Method("Middle", &EventProbe::Middle)
            .Method("End", &EventProbe::End)
            .Method("DisableSelf", &EventProbe::DisableSelf)
            .Method("Switch", &EventProbe::Switch);
        // All probes of a test write to this one list.
        EventProbe::log = &calls;
    }
    // The fixture's members are destroyed after this, the call list before the world, so the
    // pointer must not be left on the list.
    void TearDown() override { EventProbe::log = nullptr; }

    // Wraps the given layers in a template with a probe, an animator and an inactive child "glow"
    // for tracks that address a child. On a parse error the test is marked as failed and null
    // comes back.
    GameObject* Spawn(const std::string& layersJson) {
        const std::string text = R"({"name": "bomb", "components": [ {"type": "EventProbe"},
            {"type": "Animator", "layers": )" + layersJson + R"(} ],
            "children": [ {"name": "glow", "active": false} ] })";
        std::string error;
        // Held by the fixture so that it outlives this call; another Spawn replaces it.
        tmpl = Template::ParseText(text, "test/bomb.json", error);
        EXPECT_TRUE(tmpl) << error;
        return tmpl ? world.Instantiate(*tmpl) : nullptr;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const Call& c : calls) n += c.what == what;
        return n;
    }
    std::vector<int64_t> Frames(const std::string& what) const {
        std::vector<int64_t> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c.frame);
        return out;
    }

    World world;
    std::shared_ptr<Template> tmpl;
    std::vector<Call> calls;
};

// Frame 1 shows the start (events at 0); every later frame adds 0.1 s.
const char* kOnce = R"([ {"states": [ {"name": "Explode", "length": 1,
    "events": [ {"time": 0, "function": "Begin"}, {"time": 0.5, "function": "Middle"},
                {"time": 1, "function": "End"} ] } ] } ])";

// Frame n shows the clip at (n - 1) * 0.1 s. The 30 steps run well beyond the end of the 1 s clip,
// so an event that fired again would show up as an extra frame.
TEST_F(AnimatorTest, OnceStateFiresEachEventOnceAtItsTimeIncludingTheEnd) {
    Spawn(kOnce);
    for (int i = 0; i < 30; ++i) world.Step(0.1f);
    EXPECT_EQ(Frames("Begin"), (std::vector<int64_t>{1}));
    EXPECT_EQ(Frames("Middle"), (std::vector<int64_t>{6}));  // 0.5 s after frame 1
    EXPECT_EQ(Frames("End"), (std::vector<int64_t>{11}));    // the frame that reaches 1 s
    GameObject* bomb = world.Find("bomb");
    ASSERT_TRUE(bomb);
    const auto info = bomb->GetComponent<Animator>()->GetCurrentState(0);
    EXPECT_TRUE(info.IsName("Explode"));
    // A state that doesn't loop stays at its end instead of counting on.
    EXPECT_FLOAT_EQ(info.normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, EventsFireOnceEvenWhenAFrameJumpsPastSeveral) {
    Spawn(kOnce);
    world.Step(0.1f);
    // With the cut, the clip stands at 0, 0.333, 0.583, 0.833 and 1.083 s after the five steps, so
    // "Middle" falls due on the third and "End" on the last.
    world.Step(2.0f);  // cut to maximumDeltaTime (1/3 s) by the world
    world.Step(0.25f);
    world.Step(0.25f);
    world.Step(0.25f);
    EXPECT_EQ(Count("Begin"), 1);
    EXPECT_EQ(Count("Middle"), 1);
    EXPECT_EQ(Count("End"), 1);
}

TEST_F(AnimatorTest, LoopingStateFiresItsEventsOncePerCycle) {
    Spawn(R"([ {"states": [ {"name": "Pulse", "loop": true, "length": 1,
        "events": [ {"time": 0, "function": "Begin"}, {"time": 1, "function": "End"} ] } ] } ])");
    // Frame 1 at 0 s, then 0.25 s a frame: 3 full cycles after 12 more frames.
    for (int i = 0; i < 13; ++i) world.Step(0.25f);
    // Frame 5 is the first at 1 s. The end of one cycle and the start of the next meet there, so
    // "End" and "Begin" share frames 5, 9 and 13.
    EXPECT_EQ(Frames("End"), (std::vector<int64_t>{5, 9, 13}));
    EXPECT_EQ(Frames("Begin"), (std::vector<int64_t>{1, 5, 9, 13}));
    const auto info = world.Find("bomb")->GetComponent<Animator>()->GetCurrentState(0);
    // For a loop the value counts whole cycles and doesn't wrap back to 0.
    EXPECT_NEAR(info.normalizedTime, 3.0f, 1e-4);
}

// Covers the kinds of track target: a transform value, properties offered through
// AnimatedProperties, a registered field named with its component, and the active flag of a child.
TEST_F(AnimatorTest, TracksPoseTheObjectAndItsChildren) {
    Spawn(R"([ {"states": [ {"name": "Grow", "length": 1, "tracks": [
        {"property": "scale", "keys": [ {"t": 0, "v": 0}, {"t": 1, "v": 2} ]},
        {"property": "alpha", "keys": [ {"t": 0, "v": 1}, {"t": 1, "v": 0, "ease": "OutSine"} ]},
        {"property": "anchoredPosition", "keys": [ {"t": 0, "v": [0, 0], "ease": "InQuad"}, {"t": 1, "v": [100, -50]} ]},
        {"property": "EventProbe.glow", "keys": [ {"t": 0, "v": 3}, {"t": 1, "v": 5} ]},
        {"path": "glow", "property": "active", "keys": [ {"t": 0, "v": false}, {"t": 0.5, "v": true} ]} ] } ] } ])");
    GameObject* bomb = world.Find("bomb");
    world.Step(0.1f);  // start pose
    // The first step applies the keys at time 0 without advancing. A single number for scale sets
    // all three axes, which is why x, y and z are each checked once.
    EXPECT_FLOAT_EQ(bomb->transform().localScale().x, 0.0f);
    for (int i = 0; i < 5; ++i) world.Step(0.1f);  // 0.5 s
    auto* probe = bomb->GetComponent<EventProbe>();
    EXPECT_NEAR(bomb->transform().localScale().y, 1.0f, 1e-5);
    EXPECT_NEAR(probe->alpha, 0.5f, 1e-5);  // a key's ease shapes the segment after it: linear here
    // Half the time squared is 0.25, which gives 25 of 100 here and -12.5 of -50 below.
    EXPECT_NEAR(probe->anchored.x, 25.0f, 1e-3);  // InQuad: 0.25 of the way
    EXPECT_NEAR(probe->anchored.y, -12.5f, 1e-3);
    EXPECT_NEAR(probe->glow, 4.0f, 1e-5);
    // The switch happens on reaching the key at 0.5 s; a flag has no values in between.
    EXPECT_TRUE(bomb->transform().Find("glow")->gameObject()->activeSelf());
    // Runs to 1.5 s, beyond the last keys, whose values must hold.
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_NEAR(bomb->transform().localScale().z, 2.0f, 1e-5);
    EXPECT_NEAR(probe->alpha, 0.0f, 1e-5);
}

// "DisableSelf" is due at 0.2 s and "End" at 0.3 s, so the object goes inactive one frame before
// "End" would have come.
TEST_F(AnimatorTest, EventThatDisablesTheObjectStopsItAndAReenableReplaysTheDefaultState) {
    Spawn(R"([ {"states": [ {"name": "Explode", "length": 0.5,
        "events": [ {"time": 0.2, "function": "DisableSelf"}, {"time": 0.3, "function": "End"} ] } ] } ])");
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    GameObject* bomb = nullptr;  // inactive now, so World::Find would not see it
    for (GameObject* r : world.rootObjects())
        if (r->name == "bomb") bomb = r;
    ASSERT_TRUE(bomb);
    EXPECT_FALSE(bomb->activeSelf());
    EXPECT_EQ(Count("DisableSelf"), 1);
    EXPECT_EQ(Count("End"), 0);  // the rest of the clip never runs

    bomb->SetActive(true);  // the pool hands it out again
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    // A second call is possible only if the state restarted from 0; resuming where it stopped
    // would already be past 0.2 s.
    EXPECT_EQ(Count("DisableSelf"), 2);
}

TEST_F(AnimatorTest, PlayPicksStateLayerAndStartTime) {
    Spawn(R"([ {"name": "Base Layer", "default": "Idle", "states": [
                  {"name": "Idle", "loop": true, "length": 2},
                  {"name": "Hit", "length": 1, "events": [ {"time": 0.4, "function": "Middle"} ]} ]},
               {"name": "Overlay", "states": [ {"name": "Flash", "length": 4} ]} ])");
    auto* animator = world.Find("bomb")->GetComponent<Animator>();
    // No step has run yet: each layer has its state as soon as the object exists. The overlay
    // names no default and takes its only state.
    EXPECT_TRUE(animator->GetCurrentState(0).IsName("Idle"));
    EXPECT_TRUE(animator->GetCurrentState(1).IsName("Flash"));

    // Layer -1 lets the animator find the layer that has the state. The start time is a fraction
    // of the length, here 0.5 s into a 1 s clip whose event lies at 0.4 s.
    EXPECT_TRUE(animator->Play("Hit", -1, 0.5f));  // starts past the event: it never fires
    world.Step(0.1f);
    // The first step after Play shows the start time itself; the clip moves on from the next step.
    EXPECT_NEAR(animator->GetCurrentState(0).normalizedTime, 0.5f, 1e-5);
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_EQ(Count("Middle"), 0);

    // A quarter of the 4 s clip, found on the second layer though no layer was named.
    EXPECT_TRUE(animator->Play("Flash", -1, 0.25f));
    world.Step(0.1f);
    EXPECT_NEAR(animator->GetCurrentState(1).normalizedTime, 0.25f, 1e-5);

    // A refused Play returns false and leaves the playing states alone, whether the state is
    // unknown, on another layer, or the layer doesn't exist.
    EXPECT_FALSE(animator->Play("Nope"));
    EXPECT_FALSE(animator->Play("Flash", 0));  // not on the base layer
    EXPECT_FALSE(animator->Play("Hit", 7));
    EXPECT_TRUE(animator->GetCurrentState(1).IsName("Flash"));
    // Asking for a layer that doesn't exist gives a state with an empty name.
    EXPECT_EQ(animator->GetCurrentState(5).name, "");
}

// The switch comes at 0.3 s, so the "End" at 0.6 s belongs to a state already left and must not
// fire, although 20 frames go by.
TEST_F(AnimatorTest, EventThatPlaysAnotherStateHandsOverCleanly) {
    Spawn(R"([ {"states": [ {"name": "Shot", "length": 1,
        "events": [ {"time": 0.3, "function": "Switch"}, {"time": 0.6, "function": "End"} ]},
        {"name": "Idle", "loop": true, "length": 0.5} ] } ])");
    for (int i = 0; i < 20; ++i) world.Step(0.1f);
    EXPECT_EQ(Count("Switch"), 1);
    EXPECT_EQ(Count("End"), 0);
    EXPECT_TRUE(world.Find("bomb")->GetComponent<Animator>()->GetCurrentState(0).IsName("Idle"));
}

TEST_F(AnimatorTest, ScaledAnimatorsWaitDuringPauseUnscaledOnesGoOn) {
    for (bool unscaled : {false, true}) {
        calls.clear();
        GameObject* bomb = Spawn(kOnce);
        // Set before the first step, so the whole run uses one kind of time.
        bomb->GetComponent<Animator>()->unscaledTime = unscaled;
        world.time.timeScale = 0;
        for (int i = 0; i < 15; ++i) world.Step(0.1f);
        // Reaching 1 s takes 11 frames, so 15 are enough for the unscaled animator, while the
        // scaled one stays at its start.
        EXPECT_EQ(Count("End"), unscaled ? 1 : 0) << "unscaled " << unscaled;
        // Both passes share the world and the log, so the first bomb and the stopped clock must
        // not carry over into the second.
        world.Destroy(bomb);
        world.time.timeScale = 1;
    }
}

TEST_F(AnimatorTest, ControllerFileIsLoadedFromContent) {
    // A controller missing from content leaves the animator idle, without failing the template.
    std::string error;
    auto t = Template::ParseText(R"({"name": "x", "components": [ {"type": "Animator", "controller": "Animations/NoSuchController"} ]})",
                                 "test/x.json", error);
    ASSERT_TRUE(t) << error;
    GameObject* x = world.Instantiate(*t);
    world.Step(0.1f);
    // With no layers there is nothing to play, so Play returns false as it does for an unknown
    // state.
    EXPECT_EQ(x->GetComponent<Animator>()->layerCount(), 0);
    EXPECT_FALSE(x->GetComponent<Animator>()->Play("Idle"));

    // Unlike a file that isn't there, a path that climbs out of the content folder makes the
    // template itself fail to load.
    auto bad = Template::ParseText(R"({"name": "x", "components": [ {"type": "Animator", "controller": "../secret"} ]})",
                                   "test/x.json", error);
    EXPECT_FALSE(bad);
    EXPECT_NE(error.find("leaves the content folder"), std::string::npos) << error;
}

TEST_F(AnimatorTest, BadClipsAreLoadErrorsNamingTheTemplateAndTheFault) {
    struct Case {
        const char* layers;
        const char* expected;
    };
    // Each entry pairs faulty layers with a piece of the message they must produce, such as an
    // event at 2 s in a clip of 1 s.
    const Case cases[] = {
        {R"([ {"states": [ {"name": "A", "events": [ {"time": 1} ]} ]} ])", "missing \"function\""},
        {R"([ {"states": [ {"name": "A", "tracks": [ {"property": "scale", "keys": [ {"t": 0, "v": 1, "ease": "Wobbly"} ]} ]} ]} ])",
         "unknown easing"},
        {R"([ {"states": [ {"name": "A", "length": 1, "events": [ {"time": 2, "function": "End"} ]} ]} ])",
         "past the clip's length"},
        {R"([ {"states": [ {"name": "A", "tracks": [ {"property": "scale", "keys": [ {"t": 0, "v": 1}, {"t": 1, "v": [1, 2]} ]} ]} ]} ])",
         "same number of values"},
        {R"([ {"default": "B", "states": [ {"name": "A"} ]} ])", "no state named 'B'"},
        {R"([ {"states": [ {"name": "A"}, {"name": "A"} ]} ])", "two states named 'A'"},
        {R"([ {"states": [ {"length": 1} ]} ])", "missing \"name\""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto t = Template::ParseText(std::string(R"({"name": "bomb", "components": [ {"type": "Animator", "layers": )") +
                                         c.layers + "} ]}",
                                     "test/bomb.json", error);
        EXPECT_FALSE(t) << c.layers;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // The message must also name the template, so that whoever edits the content can find the
        // file.
        EXPECT_NE(error.find("test/bomb.json"), std::string::npos) << error;
    }
}

}  // namespace
