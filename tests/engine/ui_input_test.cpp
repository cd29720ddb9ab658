// Pointer over the UI: the topmost raycast target wins, clicks need press and release on the
// same button, drags scroll instead of clicking, and the world only gets the pointer when
// no control is under it. Scripted input clicks controls by name and path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/SessionRecorder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// 1000 x 2500 pixels: one pixel per canvas unit, so positions below read as both.
class UIInputTest : public testing::Test {
protected:
    // With 2500 canvas units to the screen height, a 2500 pixel high screen gives a scale of 1, so
    // pointer positions in pixels and element positions in units are the same numbers.
    void SetUp() override {
        Screen::SetSize(1000, 2500);
        canvas = MakeCanvas("CanvasGameplay", 0);
    }
    // The screen size is static state that outlives the fixture, so it goes back to 1280 x 720 for
    // whichever test runs next.
    void TearDown() override { Screen::SetSize(1280, 720); }

    // The canvas object is a root, and roots are made in call order. A test that wants one canvas
    // above another relies on `order` first, and on creation order when the orders are equal.
    GameObject* MakeCanvas(const char* name, int order) {
        GameObject* c = world.CreateGameObject(name);
        c->AddComponent<RectTransform>();
        c->AddComponent<Canvas>()->sortingOrder = order;
        return c;
    }
    // An element with its bottom-left corner at `min` (canvas units).
    GameObject* Element(const char* name, GameObject* parent, Vector2 min, Vector2 size) {
        GameObject* g = world.CreateGameObject(name, &parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        // Both anchors on the parent's bottom-left corner give the element a fixed size, so
        // sizeDelta is the size itself. With the pivot at the same corner, anchoredPosition is the
        // distance between the two corners.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = min;
        rt->sizeDelta = size;
        // The Image is what a raycast can hit. Tests that want an element to let the pointer
        // through switch off its raycastTarget afterwards.
        g->AddComponent<Image>();
        return g;
    }
    Button* MakeButton(const char* name, GameObject* parent, Vector2 min, Vector2 size = {200, 100}) {
        GameObject* g = Element(name, parent, min, size);
        auto* b = g->AddComponent<Button>();
        // The listener keeps the `name` pointer and makes a string from it when the click comes,
        // so the characters must outlive the button. The callers pass string literals.
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // Sets the pointer state and then runs one whole frame, because the UI reacts to input inside
    // Step. Press followed by Release therefore takes two frames.
    void Press(Vector2 p) {
        world.input.Press(p);
        world.Step(1 / 60.0f);
    }
    void Release(Vector2 p) {
        world.input.Release(p);
        world.Step(1 / 60.0f);
    }
    // Moves the pointer without touching the button state: between Press and Release it is a drag,
    // otherwise a plain hover.
    void Hover(Vector2 p) {
        world.input.Move(p);
        world.Step(1 / 60.0f);
    }

    World world;
    GameObject* canvas = nullptr;
    // Names of the clicked buttons in the order their listeners ran, so a test can check order and
    // duplicates as well as presence.
    std::vector<std::string> clicks;
};

TEST_F(UIInputTest, TopmostTargetWinsAcrossSiblingsAndCanvases) {
    // "under" covers (100, 100) to (300, 200) and "over" covers (150, 120) to (350, 220). The
    // point (160, 150) lies in both, while (110, 110) lies in "under" alone.
    MakeButton("under", canvas, {100, 100});
    MakeButton("over", canvas, {150, 120});  // later sibling draws on top
    auto& ui = world.Service<UISystem>();
    ui.Layout();
    EXPECT_EQ(ui.RaycastAt({160, 150})->gameObject()->name, "over");
    EXPECT_EQ(ui.RaycastAt({110, 110})->gameObject()->name, "under");

    GameObject* popup = MakeCanvas("CanvasPopupGeneral", 5);
    // Covers (90, 90) to (490, 490), so it contains the first probe point but not (600, 600),
    // where the button of the later canvas must answer instead.
    MakeButton("popupButton", popup, {90, 90}, {400, 400});
    world.CreateGameObject("laterRoot");  // a later root with a lower order stays below
    GameObject* later = MakeCanvas("CanvasLater", 0);
    MakeButton("laterButton", later, {0, 0}, {1000, 1000});
    ui.Layout();
    EXPECT_EQ(ui.RaycastAt({160, 150})->gameObject()->name, "popupButton");
    EXPECT_EQ(ui.RaycastAt({600, 600})->gameObject()->name, "laterButton");  // above CanvasGameplay

    popup->SetActive(false);  // inactive canvases and objects are ignored
    world.Find("over")->SetActive(false);
    later->SetActive(false);
    // These checks call RaycastAt directly with no frame in between, so the layout is refreshed by
    // hand after the changes.
    ui.Layout();
    EXPECT_EQ(ui.RaycastAt({160, 150})->gameObject()->name, "under");
    // The Button is still there and enabled. Without a raycast target on its object it cannot be
    // hit, and nothing else lies at this point, so the result is null.
    world.Find("under")->GetComponent<Image>()->raycastTarget = false;
    ui.Layout();
    EXPECT_EQ(ui.RaycastAt({160, 150}), nullptr);
}

TEST_F(UIInputTest, AClickIsPressAndReleaseOnTheSameButton) {
    struct Case {
        const char* what;
        Vector2 press, release;
        std::vector<std::string> expected;
    };
    // A spans x 100 to 300 and B spans x 500 to 700, both at y 100 to 200. So (150, 150) is on A,
    // (550, 150) is on B and (150, 900) is on neither.
    const Case cases[] = {
        {"same button", {150, 150}, {160, 140}, {"A"}},
        {"press A, release B", {150, 150}, {550, 150}, {}},
        {"press B, release A", {550, 150}, {150, 150}, {}},
        {"press A, release outside", {150, 150}, {150, 900}, {}},
        {"press outside, release A", {150, 900}, {150, 150}, {}},
    };
    MakeButton("A", canvas, {100, 100});
    MakeButton("B", canvas, {500, 100});
    for (const Case& c : cases) {
        // The same two buttons serve all the cases, so a click left over from one case would be
        // counted in the next.
        clicks.clear();
        Press(c.press);
        Release(c.release);
        EXPECT_EQ(clicks, c.expected) << c.what;
    }
    // A tap within one frame clicks too.
    clicks.clear();
    // Both calls come before a single Step, so the press and the release reach the UI in the same
    // frame. Handling one of them per frame would lose the click.
    world.input.Press({150, 150});
    world.input.Release({150, 150});
    world.Step(1 / 60.0f);
    EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
}

TEST_F(UIInputTest, HeldButtonShowsPressedAndDisabledOrHiddenButtonsDoNotClick) {
    Button* a = MakeButton("A", canvas, {100, 100});
    Press({150, 150});
    EXPECT_TRUE(a->isPressed());
    // The button was made 200 units wide. One frame after the press its laid out rect must already
    // be narrower, so the pressed look is part of the layout and not just a colour.
    EXPECT_LT(a->gameObject()->GetComponent<RectTransform>()->rect().width(), 200.0f);  // shrinks at once
    Hover({700, 700});
    EXPECT_FALSE(a->isPressed());  // slid off: shown released
    Release({700, 700});

    // The press and the release both land on the button here, so interactable is the one thing
    // that can stop the click.
    a->interactable = false;
    Press({150, 150});
    Release({150, 150});
    // Made clickable again so that the next check depends on hiding alone: the press is accepted,
    // then the object goes inactive before the release arrives at the same point.
    a->interactable = true;
    Press({150, 150});
    a->gameObject()->SetActive(false);  // hidden while held
    Release({150, 150});
    // One check covers all three attempts: sliding off before the release, clicking while not
    // interactable, and being hidden while held.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UIInputTest, OverUIMeansAControlOrABlockingImageIsOnTop) {
    MakeButton("A", canvas, {100, 100});
    // A plain Image is a raycast target but not a control, so at (600, 600) the pointer still
    // belongs to the world.
    Element("decor", canvas, {500, 500}, {200, 200});
    // blocksPointer makes a plain Image count as UI, as a full-width backdrop has to. It covers y
    // 1500 to 2000, which contains the probe at (500, 1700).
    Element("backdrop", canvas, {0, 1500}, {1000, 500})->GetComponent<Image>()->blocksPointer = true;
    struct Case {
        Vector2 at;
        bool over;
    };
    for (const Case c : {Case{{150, 150}, true}, Case{{600, 600}, false}, Case{{500, 1700}, true}, Case{{900, 900}, false}}) {
        // overUI is worked out during the frame, so the pointer has to move and a Step has to run
        // before it can be read.
        Hover(c.at);
        EXPECT_EQ(world.input.overUI, c.over) << c.at.x << "," << c.at.y;
    }
}

TEST(UIPointer, PointerMayActOnWorldOnTouchAndDesktop) {
    struct Case {
        bool touch;
        int touches;
        bool overUI;
        bool expected;
    };
    // On a touch device exactly one finger may act: none means there is no pointer, and two are
    // refused. With a mouse the touch count makes no difference. Being over the UI refuses both
    // kinds.
    const Case cases[] = {
        {true, 0, false, false},  {true, 1, false, true}, {true, 2, false, false},
        {true, 1, true, false},   {false, 0, false, true}, {false, 1, false, true},
        {false, 0, true, false},
    };
    for (const Case& c : cases) {
        Input in;
        in.isTouchDevice = c.touch;
        in.touchCount = c.touches;
        in.overUI = c.overUI;
        EXPECT_EQ(UI::PointerMayActOnWorld(in), c.expected) << c.touch << " " << c.touches << " " << c.overUI;
    }
}

TEST_F(UIInputTest, DraggingAScrollViewScrollsInsteadOfClickingAndSpringsBack) {
    GameObject* view = Element("scroll", canvas, {0, 1000}, {1000, 400});
    view->AddComponent<RectMask2D>();
    auto* scroll = view->AddComponent<ScrollRect>();
    // The scroll view refers to its content by object name, so the string must match the name
    // given to the element made next.
    scroll->content = "content";
    // The width starts at 0 on purpose. The ContentSizeFitter added below has to derive it from
    // the grid, and the width check after the first frame proves that it did.
    GameObject* content = Element("content", view, {0, 0}, {0, 400});
    content->GetComponent<Image>()->color.a = 0;
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {300, 300};
    grid->spacing = {50, 0};
    grid->constraint = GridConstraint::FixedRowCount;
    grid->constraintCount = 1;
    content->AddComponent<ContentSizeFitter>();
    for (const char* n : {"p0", "p1", "p2", "p3", "p4"}) MakeButton(n, content, {0, 0});
    // The first frame runs the layout that gives the content its width. Without it the view would
    // have no scroll range to drag through.
    world.Step(1 / 60.0f);
    EXPECT_NEAR(content->GetComponent<RectTransform>()->rect().width(), 5 * 300 + 4 * 50, 0.01f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0, 1e-4);

    Press({100, 1200});  // on p0
    // Thirteen moves in steps of 50 take the finger 600 pixels to the left. The content is 1700
    // wide in a view of 1000, so the range is 700 and the drag covers most of it.
    for (float x = 100; x >= -500; x -= 50) Hover({x, 1200});
    Release({-500, 1200});
    // The press began on p0, but moving this far turned it into a scroll, so the release must not
    // count as a click on p0 or on anything else.
    EXPECT_TRUE(clicks.empty());
    EXPECT_GT(scroll->horizontalNormalizedPosition(), 0.5f);
    // Taken right after the release. The 30 idle frames that follow have no pointer movement, so
    // any further progress has to come from the speed the drag left behind.
    const float afterDrag = scroll->horizontalNormalizedPosition();
    for (int i = 0; i < 30; ++i) world.Step(1 / 60.0f);
    EXPECT_GT(scroll->horizontalNormalizedPosition(), afterDrag);  // inertia carries on

    // Five more seconds of idle frames are enough for the content to overshoot, spring back and
    // come to rest. The position must end at 1, not beyond it.
    for (int i = 0; i < 300; ++i) world.Step(1 / 60.0f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 1, 1e-3);  // pulled past the end, back at it

    scroll->SetHorizontalNormalizedPosition(0.5f);
    world.Step(1 / 60.0f);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-3);
    // Half of the 700 unit range puts the content's left edge at -350, measured from the left edge
    // of the view.
    EXPECT_NEAR(content->GetComponent<RectTransform>()->rect().min.x, -0.5f * (1700 - 1000), 0.1f);

    // Items scrolled out of the viewport cannot be hit; a plain tap still clicks.
    auto& ui = world.Service<UISystem>();
    // With the content at -350, x = 5 is content position 355. Cells start every 350 units, so
    // that is p1 (350 to 650), while p0 ends at -50 on the screen and is out of reach.
    EXPECT_EQ(ui.RaycastAt({5, 1200})->gameObject()->name, "p1");
    // Here x = 400 is content position 750, inside p2 (700 to 1000). There is no move between
    // press and release, so it stays a click.
    Press({400, 1200});
    Release({400, 1200});
    EXPECT_EQ(clicks, (std::vector<std::string>{"p2"}));
}

TEST_F(UIInputTest, ScriptClicksControlsByNameAndByPathWithChildIndexes) {
    GameObject* screen = Element("UIGameplay", canvas, {0, 0}, {1000, 2500});
    // The screen and the weapon container are only holders. With their raycast targets off, the
    // buttons are what the pointer finds in this part of the canvas.
    screen->GetComponent<Image>()->raycastTarget = false;
    GameObject* weapons = Element("containWeapons", screen, {0, 0}, {1000, 300});
    weapons->GetComponent<Image>()->raycastTarget = false;
    auto* grid = weapons->AddComponent<GridLayoutGroup>();
    // Six cells of 150 fit in 1000 units, so the five buttons share the top row at y 150 to 300.
    // w3 spans x 450 to 600, which is why the tap at (460, 225) hits it.
    grid->cellSize = {150, 150};
    for (const char* n : {"w0", "w1", "w2", "w3", "w4"}) MakeButton(n, weapons, {0, 0});
    MakeButton("bt_settings", screen, {800, 2300});

    std::string error;
    // A click target is a name or a path of names, and a number in it picks a child by index:
    // "containWeapons/3" is the fourth child, w3.
    auto script = InputScript::Parse(R"([ {"wait": 0.5}, {"click": "containWeapons/3"}, {"click": "bt_settings"},
        {"click": "CanvasGameplay/UIGameplay/containWeapons/0"}, {"tap": [460, 225]}, {"screenshot": "a.png"} ])",
                                     "session.json", error);
    ASSERT_TRUE(script) << error;
    std::vector<std::string> shots;
    // The comma expression stores the file name and then returns true, which tells the script that
    // the screenshot succeeded.
    script->host.screenshot = [&](const std::string& f, std::string&) { return shots.push_back(f), true; };
    EXPECT_TRUE(script->Run(world, 1 / 60.0f)) << script->error();
    EXPECT_EQ(clicks, (std::vector<std::string>{"w3", "bt_settings", "w0", "w3"}));
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png"}));
    // Three clicks and one tap at two frames apiece make the 8 frames after the half second of
    // waiting. The screenshot adds no time.
    EXPECT_NEAR(world.time.unscaledTime, 0.5 + 8 / 60.0, 1e-6);  // the wait, then two frames a click
}

TEST_F(UIInputTest, ScriptedClicksScrollHiddenItemsIntoViewFirst) {
    // A strip of ten buttons in a 1000-unit viewport, plain and inside a frame scaled 1.25
    // (as a wide screen's weapon bar is): a click on any item scrolls it into view and lands
    // on it, and a drag moves the content with the finger at either scale.
    for (const float scale : {1.0f, 1.25f}) {
        SCOPED_TRACE(scale);
        clicks.clear();
        // Dividing the width by the scale makes the frame cover 1000 pixels in both passes. At
        // 1.25 the strip is 800 units wide inside, so the same items need a different scroll
        // offset.
        GameObject* frame = Element("frame", canvas, {0, 1000}, {1000 / scale, 400});
        frame->transform().SetLocalScale({scale, scale, 1});
        frame->GetComponent<Image>()->raycastTarget = false;
        GameObject* view = Element("strip", frame, {0, 0}, {1000 / scale, 400});
        view->AddComponent<RectMask2D>();
        view->AddComponent<ScrollRect>()->content = "content";
        // Ten cells of 180 with a gap of 20 start every 200 units. The content is 2000 wide, so 20
        // units stay free after the last item.
        GameObject* content = Element("content", view, {0, 0}, {10 * 200, 400});
        content->GetComponent<Image>()->color.a = 0;
        auto* grid = content->AddComponent<GridLayoutGroup>();
        grid->cellSize = {180, 300};
        grid->spacing = {20, 0};
        grid->constraint = GridConstraint::FixedRowCount;
        grid->constraintCount = 1;
        std::string steps = "[";
        std::vector<std::string> want;
        // The order makes the strip jump to the far end, back to the start and on to items in
        // between, so scrolling is needed in both directions. Going from 2 to 8 last fixes where
        // the strip must come to rest.
        for (int i : {9, 0, 6, 7, 2, 8}) {
            want.push_back("s" + std::to_string(i));
            // The text starts as "[" with length 1, so the first step gets no comma before it and
            // the later ones do.
            steps += std::string(steps.size() > 1 ? ", " : "") + R"({"click": "strip/content/)" + std::to_string(i) + "\"}";
        }
        steps += "]";
        for (int i = 0; i < 10; ++i) {
            // MakeButton's listener keeps the pointer, so the names are literals. A temporary
            // string built in this loop would be gone by the time of the click.
            static const char* names[] = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9"};
            MakeButton(names[i], content, {0, 0});
        }
        world.Step(1 / 60.0f);
        auto* scroll = view->GetComponent<ScrollRect>();
        std::string error;
        auto script = InputScript::Parse(steps, "strip.json", error);
        ASSERT_TRUE(script) << error;
        EXPECT_TRUE(script->Run(world, 1 / 60.0f)) << script->error();
        EXPECT_EQ(clicks, want);
        // The least scroll that shows item 8 whole: its right edge (1780) at the viewport's.
        const float viewWidth = 1000 / scale;
        // Item 8 starts at 1600 and ends at 1780. At scale 1 the position is 780 / 1000 = 0.78,
        // and at 1.25 it is 980 / 1200, about 0.817.
        EXPECT_NEAR(scroll->horizontalNormalizedPosition(), (1780 - viewWidth) / (2000 - viewWidth), 1e-3);

        // A drag of 300 pixels moves the content 300 pixels, whatever the frame's scale.
        scroll->SetHorizontalNormalizedPosition(0);
        world.Step(1 / 60.0f);
        auto* rt = content->GetComponent<RectTransform>();
        const float before = rt->pixelRect().min.x;
        Press({500, 1100});
        // The finger goes from 500 to 200 in steps of 25 pixels. At scale 1.25 that is 240 units
        // inside the frame, so pointer movement must be converted before it is applied to the
        // content.
        for (float x = 500; x >= 200; x -= 25) Hover({x, 1100});
        // Measured in screen pixels and before the release, so inertia has no part in the result.
        EXPECT_NEAR(rt->pixelRect().min.x - before, -300, 2) << "follows the finger";
        Release({200, 1100});
        // The second pass builds objects with the same names. The old strip has to be gone by
        // then, or the path "strip/content/9" could find the wrong one.
        world.Destroy(frame);
        world.Step(1 / 60.0f);
    }
}

TEST_F(UIInputTest, ScriptFailsOnAMissingOrHiddenObjectNamingTheStep) {
    MakeButton("bt_play", canvas, {0, 0});
    world.Find("bt_play")->SetActive(true);
    struct Case {
        const char* steps;
        const char* expected;
    };
    // Steps are counted from 0 and quoted back as compact JSON without the spaces of the input.
    // bt_play has no children, so index 7 finds nothing, and the last case shows that the host's
    // own message reaches the error.
    const Case cases[] = {
        {R"([ {"click": "bt_play"}, {"click": "containWeapons/3"} ])", R"(step 1 {"click":"containWeapons/3"}: no active object)"},
        {R"([ {"click": "bt_play/7"} ])", R"(step 0 {"click":"bt_play/7"})"},
        {R"([ {"click": "bt_play"}, {"screenshot": "x.png"} ])", "disk full"},
    };
    for (const Case& c : cases) {
        clicks.clear();
        std::string error;
        auto script = InputScript::Parse(c.steps, "run.json", error);
        ASSERT_TRUE(script) << error;
        // Fills in the error text and returns false, as a host that cannot write the file would.
        script->host.screenshot = [](const std::string&, std::string& e) { return e = "disk full", false; };
        EXPECT_FALSE(script->Run(world, 1 / 60.0f));
        // Only part of the message is compared, so the wording around it may change, but the step
        // and the file name must both be in it.
        EXPECT_NE(script->error().find(c.expected), std::string::npos) << script->error();
        EXPECT_NE(script->error().find("run.json"), std::string::npos) << script->error();
    }
}

// A click that something else on screen would take — a loading cover, an ad — fails the run
// naming the control and what covers it; one that lands on the control or on the button it
// belongs to goes through.
TEST_F(UIInputTest, ScriptClickThatACoverWouldSwallowFailsNamingTheCover) {
    MakeButton("bt_play", canvas, {100, 100});
    GameObject* label = Element("txt_play", world.Find("bt_play"), {20, 20}, {100, 50});
    // With its raycast target off, the label lets the pointer through to bt_play. Clicking
    // "txt_play" in the open must therefore click the button that holds it.
    label->GetComponent<Image>()->raycastTarget = false;
    // Order 10 puts this canvas above the gameplay canvas at order 0, and its one Image fills the
    // whole 1000 x 2500 screen.
    GameObject* loading = MakeCanvas("CanvasLoading", 10);
    GameObject* cover = Element("firstLoading", loading, {0, 0}, {1000, 2500});
    struct Case {
        const char* click;
        bool covered;
    };
    for (const Case c : {Case{"bt_play", true}, Case{"txt_play", true}, Case{"bt_play", false}, Case{"txt_play", false}}) {
        SCOPED_TRACE(std::string(c.click) + (c.covered ? " under the cover" : " in the open"));
        // One cover object is switched on and off, so the covered and the open cases differ in
        // nothing else.
        cover->SetActive(c.covered);
        clicks.clear();
        std::string error;
        auto script = InputScript::Parse(std::string(R"([ {"click": ")") + c.click + R"("} ])", "run.json", error);
        ASSERT_TRUE(script) << error;
        EXPECT_EQ(script->Run(world, 1 / 60.0f), !c.covered) << script->error();
        if (c.covered) {
            // The message repeats the name the script used, so the covered label is reported as
            // 'txt_play' and not as the button that holds it.
            EXPECT_NE(script->error().find(std::string("'") + c.click + "' is covered by 'firstLoading' on 'CanvasLoading'"),
                      std::string::npos)
                << script->error();
            // The cover must be noticed before anything is pressed, so a refused click leaves no
            // trace in the game.
            EXPECT_TRUE(clicks.empty());
        } else {
            EXPECT_EQ(clicks, (std::vector<std::string>{"bt_play"}));
        }
    }
}

// A run that stops before the script is over (a frame cap, a wait past it) is a failure that
// names the first step not done, never a pass.
TEST_F(UIInputTest, ScriptCutShortFailsNamingTheFirstStepNotDone) {
    MakeButton("bt_play", canvas, {100, 100});
    struct Case {
        const char* steps;
        int frames;
        const char* expected;  // empty: the script finishes
    };
    // At 60 frames a second a wait of 0.1 takes 6 frames. With 6 frames the click is the first
    // step not reached. With 7 the click has begun, so the report is named. A wait of 1e300 must
    // simply stay unfinished.
    const Case cases[] = {
        {R"([ {"wait": 1}, {"click": "bt_play"}, {"report": "r.json"} ])", 30, R"(step 0 {"wait":1}: not reached)"},
        {R"([ {"wait": 0.1}, {"click": "bt_play"}, {"report": "r.json"} ])", 6, R"(step 1 {"click":"bt_play"}: not reached)"},
        {R"([ {"wait": 0.1}, {"click": "bt_play"}, {"report": "r.json"} ])", 7, R"(step 2 {"report":"r.json"}: not reached)"},
        {R"([ {"wait": 1e300} ])", 100, "step 0"},
        {R"([ {"wait": 0.1}, {"click": "bt_play"}, {"report": "r.json"} ])", 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        std::string error;
        auto script = InputScript::Parse(c.steps, "run.json", error);
        ASSERT_TRUE(script) << error;
        int reports = 0;
        script->host.report = [&](const std::string&, std::string&) { return ++reports, true; };
        const bool ok = script->Run(world, 1 / 60.0f, c.frames);
        // An empty `expected` has the terminating zero as its first character, so this asks for
        // success in exactly the cases that name no error.
        EXPECT_EQ(ok, *c.expected == 0) << script->error();
        // The report is the last step, so it is called once when the script finishes and not at
        // all when the run is cut short before it.
        EXPECT_EQ(reports, ok ? 1 : 0);
        if (!ok) {
            EXPECT_NE(script->error().find(c.expected), std::string::npos) << script->error();
        }
        // Cutting a finished or failed script short changes nothing.
        const std::string before = script->error();
        // A finished script must not gain an error here, and a failed one must keep its first
        // error, which names the step that really stopped it.
        script->CutShort("again");
        EXPECT_EQ(script->error(), before);
    }
}

TEST(UIScriptParse, MalformedScriptsNameTheFileAndTheStep) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // Besides wrong actions and values, the table holds input made to strain the parser: numbers
    // too large for a double, a number of 400 digits, brackets nested 100000 deep and a text of
    // 100000 bytes. They must end in an ordinary error.
    const Case cases[] = {
        {R"([ {"wait": 1}, {"clik": "bt_ok"} ])", "step 1 {\"clik\":\"bt_ok\"}: unknown action 'clik'"},
        {R"([ {"tap": [1]} ])", "step 0"},
        {R"([ {"wait": -1} ])", "0 or more"},
        {R"([ {"click": ""} ])", "non-empty"},
        {R"([ {"wait": 1, "tap": [1, 2]} ])", "one action"},
        {R"({"wait": 1})", "a list of steps"},
        {R"([ {"wait": 1} )", "not valid JSON"},
        {R"([ {"wait": 1e400} ])", "number is too large"},
        {"[" + std::string(100000, '[') + std::string(100000, ']') + "]", "nested deeper"},
        {R"([ {"tap": ")" + std::string(100000, 'x') + R"("} ])", R"(step 0 {"tap":a text of 100000 bytes}: "tap" needs)"},
        {R"([ {"press": [)" + std::string(400, '1') + R"(, 2]} ])", "number is too large"},
        {R"([ {"drag": [1e300, 2]} ])", "needs [x, y]"},
        {R"([ {"wait": 1}, {"seed": 3} ])", "only be the first step"},
        {R"([ {"seed": -3} ])", "whole number"},
        {R"([ {"size": [10, 20]} ])", "64 to 16384"},
        {R"([ {"size": [100.5, 200]} ])", "[width, height]"},
        {R"([ {"key": "F9"} ])", "knows only"},
        {R"([ {"device": "pen"} ])", "\"touch\" or \"mouse\""},
        {R"([ {"fingers": 11} ])", "0 to 10"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The text is cut to 100 characters in the failure output, because some of the cases are
        // over 100000 characters long.
        EXPECT_FALSE(InputScript::Parse(c.text, "bad.json", error)) << c.text.substr(0, 100);
        EXPECT_NE(error.find(c.expected), std::string::npos) << error.substr(0, 300);
        // rfind with position 0 can match at the very start only, so this is a "starts with" test.
        // The next check searches from position 1 and makes sure the prefix was not added twice.
        EXPECT_EQ(error.rfind("script bad.json: ", 0), 0u) << "one prefix: " << error.substr(0, 300);
        EXPECT_EQ(error.find("script bad.json", 1), std::string::npos) << "one prefix: " << error.substr(0, 300);
        // The error quotes the offending step, so a huge value has to be shortened first, as in "a
        // text of 100000 bytes".
        EXPECT_LT(error.size(), 250u) << error.substr(0, 300);
    }
    std::string error;
    // A file that cannot be read gives a null script and an error with its path, the same way a
    // malformed one does.
    EXPECT_FALSE(InputScript::Load("/nonexistent/script.json", error));
    EXPECT_NE(error.find("/nonexistent/script.json"), std::string::npos);
}

}  // namespace

namespace {

// Moves its object's rect during Update, as game code animating a control would.
struct MoveInUpdate : Component {
    Vector2 to{0, 0};
    // Update runs inside Step, so the rect changes in the middle of a frame and not between two
    // frames as in the other cases.
    void Update() override { GetComponent<RectTransform>()->anchoredPosition = to; }
};

}  // namespace

// The Input phase reuses the layout drawn last frame; whatever changed since must still
// show in the very next press: controls made, switched off or destroyed between frames, a
// new screen size, and rects moved by game code during the frame before.
TEST_F(UIInputTest, PressesSeeEveryChangeSinceTheLastFrameWithoutALayoutCall) {
    struct Case {
        const char* what;
        std::function<void()> change;
        Vector2 press;
        std::vector<std::string> expected;
    };
    // After the resize to 500 x 1250 the scale is 0.5, so A covers (50, 50) to (150, 100) in
    // pixels. The press at (75, 75) hits it there, but would miss the old rect, which starts at
    // (100, 100).
    const Case cases[] = {
        {"made between frames", [this] { MakeButton("New", canvas, {600, 600}); }, {650, 650}, {"New"}},
        {"switched off between frames", [this] { world.Find("A")->SetActive(false); }, {150, 150}, {}},
        {"destroyed between frames", [this] { world.Destroy(world.Find("A")); }, {150, 150}, {}},
        {"button disabled between frames",
         [this] { world.Find("A")->GetComponent<Button>()->SetEnabled(false); }, {150, 150}, {}},
        {"re-ordered between frames", [this] { world.Find("Under")->transform().SetAsLastSibling(); },
         {450, 150}, {"Under"}},
        {"screen resized between frames", [this] { Screen::SetSize(500, 1250); }, {75, 75}, {"A"}},
        {"moved during the last frame",
         [this] {
             auto* mover = world.Find("A")->AddComponent<MoveInUpdate>();
             mover->to = {100, 1000};
             // The change has to happen within a frame that is over before the press, so this case
             // runs a frame of its own. A then covers y 1000 to 1100, and the press at (150, 1050)
             // must find it there.
             world.Step(1 / 60.0f);
         },
         {150, 1050}, {"A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loops over a copy of the child list, because destroying the children may change the list
        // itself.
        for (Transform* child : std::vector<Transform*>(canvas->transform().children())) world.Destroy(child->gameObject());
        // Undoes the resize case, so that the buttons are laid out at one pixel per unit again.
        Screen::SetSize(1000, 2500);
        MakeButton("A", canvas, {100, 100});
        // Under and Over share the same rect, so sibling order alone decides which of them takes
        // the press at (450, 150).
        MakeButton("Under", canvas, {400, 100});
        MakeButton("Over", canvas, {400, 100});
        // These frames lay out and draw the new buttons, so the change that follows has an older
        // layout to contradict.
        for (int i = 0; i < 2; ++i) world.Step(1 / 60.0f);
        clicks.clear();
        c.change();
        Press(c.press);
        Release(c.press);
        EXPECT_EQ(clicks, c.expected);
    }
}

namespace {

// What the world sees of the pointer on one frame.
struct Seen {
    Vector2 at;
    bool down, held, up, touch;
    int fingers;
    // Compares the members one by one, positions included, with no tolerance. The recording has to
    // bring back exactly the same coordinates.
    bool operator==(const Seen&) const = default;
};

// Used on both the session and the replay, just before Step, so the two lists are taken at the
// same point of the frame.
Seen See(const Input& in) { return {in.pointerPosition, in.pointerDown, in.pointerHeld, in.pointerUp, in.isTouchDevice, in.touchCount}; }

// A session fed frame by frame as the window would feed it, written down by the recorder and
// played back by the script: every frame of the replay sees the pointer exactly as the
// session did, mouse and touch, a second finger, idle stretches and a resize; the replay
// ends on the frame the recording stopped at.
TEST(SessionRecording, ReplaySeesEveryFrameOfThePointerAsTheSessionDid) {
    Screen::SetSize(800, 600);
    // One entry per frame, 90 in all. A frame that is not replaced below leaves the input alone,
    // which gives the idle stretches between the gestures.
    std::vector<std::function<void(Input&)>> frames(90, [](Input&) {});
    frames[3] = [](Input& in) { in.Press({100, 200}); };
    frames[4] = [](Input& in) { in.Move({110, 205}); };
    frames[5] = [](Input& in) { in.Move({130, 215}); };
    frames[9] = [](Input& in) { in.Release({131, 216}); };
    frames[20] = [](Input& in) { in.Move({300, 300}); };  // a mouse hovering
    frames[30] = [](Input& in) {
        in.isTouchDevice = true;
        in.Press({400, 100});
        in.touchCount = 1;
    };
    frames[31] = [](Input& in) { in.touchCount = 2; };  // a second finger, the pointer still
    frames[33] = [](Input& in) { in.Move({420, 120}); };
    frames[35] = [](Input& in) { in.touchCount = 1; };
    frames[36] = [](Input& in) {
        in.Release({420, 120});
        in.touchCount = 0;
    };
    frames[50] = [](Input& in) {
        in.isTouchDevice = false;
        in.Press({10, 10});
    };
    frames[51] = [](Input& in) { in.Release({10, 10}); };
    frames[60] = [](Input&) { Screen::SetSize(600, 800); };
    // After the resize to 600 x 800 this point is on the screen, while y = 700 would have been off
    // the old one. The pointer is not released again, so the recording stops while it is held.
    frames[70] = [](Input& in) { in.Press({500, 700}); };
    constexpr float dt = 1 / 60.0f;

    std::vector<Seen> session;
    SessionRecorder recorder(42, 800, 600);
    {
        World world;
        for (auto& f : frames) {
            f(world.input);
            // Observe reads the input after this frame's events and before Step, so the recorder
            // notes what the world is about to see.
            recorder.Observe(world);
            session.push_back(See(world.input));
            world.Step(dt);
        }
        // The session ends after 90 frames; a replay must end there too.
        const auto path = std::filesystem::temp_directory_path() / ("ruinbox-recorder-" + std::to_string(::getpid()) + ".json");
        std::filesystem::remove(path);
        std::string error;
        // Recording to a file starts after all the frames have been observed, so the file must
        // also receive what the recorder kept before that.
        ASSERT_TRUE(recorder.Record(path, error)) << error;
        recorder.Stop(world);
        std::ifstream in(path);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        std::filesystem::remove(path);
        EXPECT_EQ(text, recorder.Text()) << "the file holds the session as it is kept";
    }

    // The session left the screen at 600 x 800. The replay has to start from the size the
    // recording started with.
    Screen::SetSize(800, 600);
    std::string error;
    auto script = InputScript::Parse(recorder.Text(), "session.json", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->seed(), 42u);
    EXPECT_EQ(script->size(), (std::pair{800, 600}));
    // The script leaves resizing to its host, so without this callback the recorded resize could
    // not reach the Screen.
    script->host.resize = [](int w, int h, std::string&) {
        Screen::SetSize(w, h);
        return true;
    };
    World world;
    std::vector<Seen> replay;
    // BeforeFrame sets the input for the coming frame and returns false once the script has no
    // more frames, so the loop length is itself part of the result.
    while (script->BeforeFrame(world)) {
        replay.push_back(See(world.input));
        world.Step(dt);
        // Sixty entries mean that frames 0 to 59 are done. The resize belongs to frame 60, so it
        // must first show when the count is 61.
        if (replay.size() == 60) {
            EXPECT_EQ(Screen::width(), 800) << "not resized before the frame it happened on";
        }
        if (replay.size() == 61) {
            EXPECT_EQ(Screen::width(), 600) << "resized on the frame it happened on";
        }
    }
    EXPECT_TRUE(script->finished()) << script->error();
    // The loop below indexes both lists with the same number, so a difference in length has to
    // stop the test here.
    ASSERT_EQ(replay.size(), session.size());
    for (size_t i = 0; i < session.size(); ++i) EXPECT_TRUE(replay[i] == session[i]) << "frame " << i;
    Screen::SetSize(1280, 720);
}

}  // namespace
