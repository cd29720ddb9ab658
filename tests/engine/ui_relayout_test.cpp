// The UI keeps its layout between frames and recomputes only what changed: after any change
// (a rect field, a scale, a switch, a component, the hierarchy, the screen) the kept layout
// must equal a fresh one of the same tree, and a frame without changes recomputes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// A small screen: a faded, masked panel holding a fitted grid of three buttons (each an
// image with a radial cool-down and a label), a title, and a second canvas on top.
struct Screenful {
    // Owns every object and component that the raw pointers below refer to, so none of those
    // pointers outlives it. A step that destroys an object leaves its entry in items or cooldowns
    // dangling; after such a step the tree may only be read through the world, as Picture does.
    World world;
    GameObject* canvas;
    GameObject* top;
    RectTransform* panel;
    CanvasGroup* group;
    RectMask2D* mask;
    RectTransform* grid;
    GridLayoutGroup* gridLayout;
    // Filled in the same loop as cooldowns, so one index means the same grid cell in both.
    std::vector<RectTransform*> items;
    std::vector<Image*> cooldowns;
    Text* title;

    Screenful() {
        canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        panel = Add("panel", canvas);
        panel->sizeDelta = {900, 1400};
        group = panel->gameObject()->AddComponent<CanvasGroup>();
        // Below 1, so the group's alpha takes part in the very first layout and a later fade or
        // switch-off has something to change.
        group->alpha = 0.8f;
        mask = panel->gameObject()->AddComponent<RectMask2D>();
        panel->gameObject()->AddComponent<Image>()->cornerRadius = 40;
        grid = Add("grid", panel->gameObject());
        // Both anchors sit on the panel's top edge, at its left and right ends. With a sizeDelta.x
        // of 0 the grid is as wide as the panel, 900, and a change of the panel's size has to
        // reach the grid.
        grid->anchorMin = {0, 1};
        grid->anchorMax = {1, 1};
        grid->pivot = {0.5f, 1};
        grid->sizeDelta = {0, 100};
        gridLayout = grid->gameObject()->AddComponent<GridLayoutGroup>();
        gridLayout->cellSize = {300, 300};
        gridLayout->spacing = {20, 20};
        gridLayout->constraint = GridConstraint::FixedColumnCount;
        // Three items in two columns make two rows, so the cells and the gap between them take 2 *
        // 300 + 20 = 620 units of height. The fitter below works from that content, not from the
        // 100 set above.
        gridLayout->constraintCount = 2;
        auto* fit = grid->gameObject()->AddComponent<ContentSizeFitter>();
        fit->horizontalFit = false;
        fit->verticalFit = true;
        for (int i = 0; i < 3; ++i) {
            RectTransform* item = Add(("bt_" + std::to_string(i)).c_str(), grid->gameObject());
            item->gameObject()->AddComponent<Image>()->color = Color(0.2f, 0.3f, 0.5f, 1);
            item->gameObject()->AddComponent<Button>();
            RectTransform* cool = Add("img_cooldown", item->gameObject());
            cool->Stretch();
            Image* fill = cool->gameObject()->AddComponent<Image>();
            fill->fillMethod = FillMethod::Radial360;
            // Gives 0.25, 0.45 and 0.65, so no two cells draw the same fill and a mix-up between
            // them would show.
            fill->fillAmount = 0.25f + 0.2f * static_cast<float>(i);
            RectTransform* label = Add("txt_name", item->gameObject());
            label->sizeDelta = {i == 0 ? 1400.0f : 280.0f, 60};  // the first reaches past the panel's mask
            label->gameObject()->AddComponent<Text>()->text = "W" + std::to_string(i);
            items.push_back(item);
            cooldowns.push_back(fill);
        }
        RectTransform* t = Add("txt_title", canvas);
        t->anchorMin = t->anchorMax = {0.5f, 1};
        t->sizeDelta = {800, 120};
        t->anchoredPosition = {0, -200};
        title = t->gameObject()->AddComponent<Text>();
        title->text = "ARMOURY";
        title->fontSize = 80;

        top = world.CreateGameObject("CanvasTop");
        top->AddComponent<RectTransform>();
        // One of the steps sets this to -1 to turn the order of the two canvases round.
        top->AddComponent<Canvas>()->sortingOrder = 1;
        RectTransform* banner = Add("banner", top);
        banner->sizeDelta = {600, 300};
        banner->anchoredPosition = {0, -500};
        banner->gameObject()->AddComponent<Image>()->color = Color(0.9f, 0.4f, 0.1f, 1);
    }

    // The parent must not be null, as its transform is taken at once. A new element goes under
    // that parent and keeps the default rect fields until the caller sets them.
    RectTransform* Add(const char* name, GameObject* parent) {
        return world.CreateGameObject(name, &parent->transform())->AddComponent<RectTransform>();
    }
    // The tests read rects and counts right after this without calling Layout themselves, so they
    // rely on the step to lay the UI out.
    void Frame() { world.Step(1 / 60.0f); }
};

// Everything a layout decides, in hierarchy order: each element's rects and every quad drawn.
std::vector<float> Picture(World& world) {
    std::vector<float> out;
    std::function<void(const GameObject&)> visit = [&](const GameObject& obj) {
        // An element that is off or was never laid out adds nothing, so rects left over from
        // before it was switched off are not compared. Its children are still visited and judged
        // on their own.
        if (const auto* rt = obj.GetComponent<RectTransform>(); rt && rt->laidOut() && obj.activeInHierarchy())
            for (const UIRect* r : {&rt->rect(), &rt->pixelRect(), &rt->visiblePixelRect()})
                out.insert(out.end(), {r->min.x, r->min.y, r->max.x, r->max.y});
        // Children go in sibling order, so a re-ordering changes the result even where the set of
        // rects stays the same.
        for (const Transform* c : obj.transform().children()) visit(*c->gameObject());
    };
    for (const GameObject* root : world.rootObjects()) visit(*root);
    std::vector<OverlayQuad> quads;
    world.Service<UISystem>().Draw(quads);
    // Quads are kept in the order Draw gives them, 4 * 4 + 6 = 22 floats each, so a wrong drawing
    // order fails the comparison just as a wrong corner does.
    for (const OverlayQuad& q : quads) {
        for (int i = 0; i < 4; ++i) out.insert(out.end(), {q.corners[i].x, q.corners[i].y, q.uv[i].x, q.uv[i].y});
        out.insert(out.end(), {q.color.r, q.color.g, q.color.b, q.color.a, q.cornerRadius, static_cast<float>(q.layer)});
    }
    return out;
}

using Step = std::function<void(Screenful&)>;

TEST(UIRelayout, EveryKindOfChangeShowsAsIfLaidOutFromScratch) {
    struct Case {
        const char* what;
        std::vector<Step> steps;  // one frame each, laid out incrementally
    };
    const std::vector<Case> cases = {
        {"a parent moves", {[](Screenful& s) { s.panel->anchoredPosition = {120, -80}; }}},
        {"a leaf resizes", {[](Screenful& s) { s.items[1]->gameObject()->GetComponentInChildren<Text>()->rectTransform()->sizeDelta = {100, 200}; }}},
        {"anchors and pivot change", {[](Screenful& s) {
             s.panel->anchorMin = {0, 0};
             s.panel->anchorMax = {1, 0.5f};
             s.panel->pivot = {0, 0};
         }}},
        {"a scale changes", {[](Screenful& s) { s.panel->gameObject()->transform().SetLocalScale({0.7f, 0.9f, 1}); }}},
        {"a grid item is switched off", {[](Screenful& s) { s.items[0]->gameObject()->SetActive(false); }}},
        {"the parent moves while a child is off",
         {[](Screenful& s) { s.grid->gameObject()->SetActive(false); },
          [](Screenful& s) { s.panel->anchoredPosition = {-150, 60}; },
          [](Screenful& s) { s.grid->gameObject()->SetActive(true); }}},
        {"a grid item is off while the grid moves",
         {[](Screenful& s) { s.items[2]->gameObject()->SetActive(false); },
          [](Screenful& s) { s.panel->anchoredPosition = {-150, 60}; },
          [](Screenful& s) { s.items[2]->gameObject()->SetActive(true); }}},
        {"the grid is switched off", {[](Screenful& s) {
             s.gridLayout->SetEnabled(false);
             // While the grid is on it places its items. This position can only count once the
             // grid is off, so a cell position kept by mistake would show.
             s.items[0]->anchoredPosition = {5, 5};
         }}},
        {"the grid's cells change", {[](Screenful& s) { s.gridLayout->cellSize = {200, 250}; }}},
        {"the group fades and stops clicks", {[](Screenful& s) {
             s.group->alpha = 0.3f;
             s.group->interactable = false;
         }}},
        {"the group is switched off", {[](Screenful& s) { s.group->SetEnabled(false); }}},
        {"the mask is switched off", {[](Screenful& s) { s.mask->SetEnabled(false); }}},
        {"a button greys out", {[](Screenful& s) { s.items[1]->gameObject()->GetComponent<Button>()->interactable = false; }}},
        {"a graphic is switched off", {[](Screenful& s) { s.cooldowns[0]->SetEnabled(false); }}},
        {"a fill and a colour change", {[](Screenful& s) {
             // Goes from 0.45 to 0.9, which changes the shape drawn, while the next line changes a
             // colour alone. One frame has to take in both.
             s.cooldowns[1]->fillAmount = 0.9f;
             s.cooldowns[2]->color = Color(1, 0, 0, 0.5f);
         }}},
        {"a label's text changes", {[](Screenful& s) { s.title->text = "ARMOURY AND MORE"; }}},
        {"an element is added", {[](Screenful& s) {
             // The fourth item takes the free place in the second row, so the grid gains a cell
             // but no row.
             RectTransform* extra = s.Add("bt_3", s.grid->gameObject());
             extra->gameObject()->AddComponent<Image>();
         }}},
        {"an element is destroyed", {[](Screenful& s) { s.world.Destroy(s.items[1]->gameObject()); }}},
        {"a component is added and another destroyed",
         {[](Screenful& s) {
              // The image goes and the text comes with no frame in between, so the kept layout
              // meets both changes at once.
              s.world.Destroy(s.items[0]->gameObject()->GetComponent<Image>());
              s.items[0]->gameObject()->AddComponent<Text>()->text = "NEW";
          }}},
        {"siblings are re-ordered", {[](Screenful& s) { s.items[2]->transform()->SetSiblingIndex(0); }}},
        {"an element changes parent", {[](Screenful& s) { s.items[0]->transform()->SetParent(&s.panel->gameObject()->transform()); }}},
        {"canvases swap order", {[](Screenful& s) { s.top->GetComponent<Canvas>()->sortingOrder = -1; }}},
        {"a canvas is switched off", {[](Screenful& s) { s.top->SetActive(false); }}},
        {"the screen turns", {[](Screenful&) { Screen::SetSize(1280, 720); }}},
        {"a value animated every frame",
         {[](Screenful& s) { s.panel->anchoredPosition.x = 10; }, [](Screenful& s) { s.panel->anchoredPosition.x = 20; },
          [](Screenful& s) { s.panel->anchoredPosition.x = 30; }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size is global and one case turns the screen, so each case sets it again before
        // building its tree.
        Screen::SetSize(1080, 2340);
        Screenful kept;
        // Builds the full layout that the steps then change. Without it the first step would be
        // laid out from scratch and test nothing kept.
        kept.Frame();
        const std::vector<float> before = Picture(kept.world);
        for (const Step& step : c.steps) {
            step(kept);
            kept.Frame();
        }
        const std::vector<float> incremental = Picture(kept.world);
        // Guards the comparison below: a step without any visible effect would pass it trivially.
        EXPECT_NE(incremental, before) << "the change shows";

        auto& ui = kept.world.Service<UISystem>();
        // Must come before Layout, which could otherwise reuse the kept results and compare them
        // with themselves. The incremental picture is already copied, as the same world is laid
        // out again here.
        ui.ForgetLayout();
        ui.Layout();
        // Compared exactly, without a tolerance: the same inputs must lead to the same floats by
        // either route.
        EXPECT_EQ(incremental, Picture(kept.world)) << "the same as a fresh layout";
    }
    // Puts the global size back for tests that run later in the same process.
    Screen::SetSize(1280, 720);
}

TEST(UIRelayout, AFrameWithoutChangesRecomputesNothingAndAMoveOnlyItsSubtree) {
    Screen::SetSize(1080, 2340);
    Screenful s;
    s.Frame();
    auto& ui = s.world.Service<UISystem>();
    // The first frame lays out everything, so only this second one can show that an unchanged tree
    // costs nothing.
    s.Frame();
    EXPECT_EQ(ui.relaidNodeCount(), 0u);
    // Objects made and destroyed outside the UI change the hierarchy but not the UI's part.
    s.world.Destroy(s.world.CreateGameObject("debris"));
    s.Frame();
    // Only this second frame is measured; work the first one may do for the changed hierarchy is
    // not counted.
    s.Frame();
    EXPECT_EQ(ui.relaidNodeCount(), 0u);
    // A label moved: itself only.
    s.title->rectTransform()->anchoredPosition.y = -260;
    s.Frame();
    // The title hangs directly from the canvas and has no children. The count covers the last
    // frame alone, which is why the next check expects 3 and not 1 + 3 = 4.
    EXPECT_EQ(ui.relaidNodeCount(), 1u);
    // A button cell and its two children.
    s.items[1]->gameObject()->transform().SetLocalScale({0.9f, 0.9f, 1});
    s.Frame();
    // The cell, its cool-down and its label. The grid above it and the two sibling cells must stay
    // out of the count.
    EXPECT_EQ(ui.relaidNodeCount(), 3u);
    // A fading group (a hint's endless pulse) moves nothing: nothing is recomputed.
    s.group->alpha = 0.4f;
    s.Frame();
    // The fade must still reach the drawn quads, as the fading case in the test above demands, but
    // without any node being laid out again.
    EXPECT_EQ(ui.relaidNodeCount(), 0u);
    Screen::SetSize(1280, 720);
}

}  // namespace
