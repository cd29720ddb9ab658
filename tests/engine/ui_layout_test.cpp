// UI layout on the 2500-unit canvas: anchors, pivots and offsets on portrait and landscape
// screens, scales through the hierarchy, and grid cells.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Without a parent the object becomes a root. The new rect keeps its default anchors and pivot,
// which place it by its centre at the centre of the parent.
RectTransform* AddRect(World& w, const char* name, GameObject* parent) {
    GameObject* g = w.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    return g->AddComponent<RectTransform>();
}

// Compares the two corners with a tolerance, since positions scaled by a factor such as 0.936 are
// not exact in float. `what` names the element when a check fails.
void ExpectRect(const UIRect& r, Vector2 min, Vector2 max, const char* what, float tol = 0.05f) {
    EXPECT_NEAR(r.min.x, min.x, tol) << what;
    EXPECT_NEAR(r.min.y, min.y, tol) << what;
    EXPECT_NEAR(r.max.x, max.x, tol) << what;
    EXPECT_NEAR(r.max.y, max.y, tol) << what;
}

TEST(UILayout, AnchorsPivotsAndOffsetsOnPortraitAndLandscapeScreens) {
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{1080, 2340}, Case{1280, 720}}) {
        Screen::SetSize(c.w, c.h);
        World world;
        GameObject* canvasObj = world.CreateGameObject("Canvas");
        canvasObj->AddComponent<RectTransform>();
        canvasObj->AddComponent<Canvas>();
        // The canvas is 2500 units high on any screen, and its width follows from the aspect. 1080
        // x 2340 gives a scale of 0.936 and about 1154 units across; 1280 x 720 gives 0.288 and
        // about 4444.
        const float scale = c.h / 2500.0f;
        const float width = c.w / scale;  // canvas units across

        RectTransform* header = AddRect(world, "header", canvasObj);  // a bar along the top
        header->anchorMin = {0, 1};
        header->anchorMax = {1, 1};
        header->pivot = {0.5f, 1};
        // The anchors span the full width, so a sizeDelta of 0 in x means as wide as the canvas.
        // In y they coincide, so 300 is the height. With the top edge at 2500 - 100, the bar spans
        // y 2100 to 2400.
        header->sizeDelta = {0, 300};
        header->anchoredPosition = {0, -100};

        RectTransform* box = AddRect(world, "box", canvasObj);  // fixed size, off centre
        box->sizeDelta = {400, 200};
        // The offset moves the centre to (width / 2 + 100, 1300). Half the size on either side
        // gives y 1200 to 1400.
        box->anchoredPosition = {100, 50};

        RectTransform* fill = AddRect(world, "fill", canvasObj);  // stretched with margins
        fill->anchorMin = {0, 0};
        fill->anchorMax = {1, 1};
        fill->SetOffsetMin({20, 30});
        // Offsets are measured from the anchors at the corners of the canvas, so a margin at the
        // top or right is negative: the upper edge is 2500 - 50 = 2450.
        fill->SetOffsetMax({-40, -50});

        RectTransform* corner = AddRect(world, "corner", header->gameObject());  // inside the header
        // Anchored to the bottom-right corner of the header, not of the canvas. Its lower edge is
        // therefore 2100 + 10 = 2110, and its right edge is 10 units inside the header.
        corner->anchorMin = corner->anchorMax = {1, 0};
        corner->pivot = {1, 0};
        corner->sizeDelta = {150, 150};
        corner->anchoredPosition = {-10, 10};

        world.Service<UISystem>().Layout();
        ExpectRect(header->rect(), {0, 2100}, {width, 2400}, "header");
        ExpectRect(header->pixelRect(), {0, 2100 * scale}, {float(c.w), 2400 * scale}, "header px");
        ExpectRect(box->rect(), {width / 2 - 100, 1200}, {width / 2 + 300, 1400}, "box");
        ExpectRect(fill->rect(), {20, 30}, {width - 40, 2450}, "fill");
        // Reading the offsets back must give the values that were set, although the setters may
        // store them in another form.
        EXPECT_NEAR(fill->offsetMin().x, 20, 1e-4);
        EXPECT_NEAR(fill->offsetMax().y, -50, 1e-4);
        ExpectRect(corner->rect(), {width - 160, 2110}, {width - 10, 2260}, "corner");
        ExpectRect(corner->pixelRect(), {(width - 160) * scale, 2110 * scale}, {(width - 10) * scale, 2260 * scale},
                   "corner px");
    }
    Screen::SetSize(1280, 720);
}

TEST(UILayout, TransformScaleShrinksTheElementAndItsChildrenAboutThePivot) {
    Screen::SetSize(1000, 2500);  // one pixel per canvas unit
    World world;
    GameObject* canvasObj = world.CreateGameObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    RectTransform* panel = AddRect(world, "panel", canvasObj);
    panel->sizeDelta = {400, 400};  // centred: (300, 1050) - (700, 1450)
    // The pivot is at the centre, (500, 1250), and stays in place. Half of 400 units leaves 100 on
    // either side, which gives (400, 1150) to (600, 1350).
    panel->gameObject()->transform().SetLocalScale({0.5f, 0.5f, 1});
    RectTransform* child = AddRect(world, "child", panel->gameObject());
    child->anchorMin = child->anchorMax = {0, 0};
    child->pivot = {0, 0};
    // The child inherits the parent's scale, so its 100 units come out as 50, starting at the
    // corner of the shrunken panel.
    child->sizeDelta = {100, 100};
    world.Service<UISystem>().Layout();
    ExpectRect(panel->rect(), {400, 1150}, {600, 1350}, "panel");
    ExpectRect(child->rect(), {400, 1150}, {450, 1200}, "child");
    // layoutSize is the size before scaling. It stays at 400 although the rect is 200 wide.
    EXPECT_EQ(panel->layoutSize(), Vector2(400, 400));
    Screen::SetSize(1280, 720);
}

TEST(UILayout, GridPlacesCellsFromItsStartCornerAlongItsStartAxis) {
    Screen::SetSize(1000, 2500);
    struct Case {
        GridCorner corner;
        GridAxis axis;
        // cell (column, row) of items 0..4 in a 2-column grid (3 rows for Vertical: rows fixed)
        std::vector<std::pair<int, int>> cells;
    };
    // Columns count from the left and rows from the top, wherever filling starts. Five items in
    // two columns need three rows, so with LowerLeft the first item is in row 2 and the last one
    // in row 0.
    const Case cases[] = {
        {GridCorner::UpperLeft, GridAxis::Horizontal, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {GridCorner::UpperRight, GridAxis::Horizontal, {{1, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 2}}},
        {GridCorner::LowerLeft, GridAxis::Horizontal, {{0, 2}, {1, 2}, {0, 1}, {1, 1}, {0, 0}}},
        {GridCorner::UpperLeft, GridAxis::Vertical, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}},
    };
    for (const Case& c : cases) {
        World world;
        GameObject* canvasObj = world.CreateGameObject("Canvas");
        canvasObj->AddComponent<Canvas>();
        RectTransform* panel = AddRect(world, "panel", canvasObj);
        panel->anchorMin = panel->anchorMax = {0, 1};
        panel->pivot = {0, 1};
        panel->sizeDelta = {600, 600};  // top-left of the canvas: (0, 1900) - (600, 2500)
        auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {100, 50};
        grid->spacing = {10, 20};
        // The expected positions below use the first value, 5, as the left padding and the third,
        // 7, as the top padding.
        grid->padding = {5, 0, 7, 0};
        grid->startCorner = c.corner;
        grid->startAxis = c.axis;
        // The constraint fixes the number of cells along the start axis: two columns when rows are
        // filled first, three rows when columns are filled first.
        grid->constraint = c.axis == GridAxis::Horizontal ? GridConstraint::FixedColumnCount : GridConstraint::FixedRowCount;
        grid->constraintCount = c.axis == GridAxis::Horizontal ? 2 : 3;
        std::vector<RectTransform*> items;
        for (int i = 0; i < 5; ++i) items.push_back(AddRect(world, "item", panel->gameObject()));
        RectTransform* hidden = AddRect(world, "hidden", panel->gameObject());
        hidden->gameObject()->SetActive(false);  // takes no cell
        world.Service<UISystem>().Layout();
        for (int i = 0; i < 5; ++i) {
            const auto [col, row] = c.cells[i];
            // Cells repeat every 100 + 10 units across and 50 + 20 down. Column 1 in row 2 starts
            // at x = 115, and its lower edge is at 2500 - 7 - 140 - 50 = 2303.
            const Vector2 min{5.0f + col * 110.0f, 2500.0f - 7 - row * 70.0f - 50};
            ExpectRect(items[i]->rect(), min, min + Vector2(100, 50), "grid item");
        }
    }
    Screen::SetSize(1280, 720);
}

TEST(UILayout, FlexibleGridFitsAsManyColumnsAsTheWidthAllowsAndAlignsThem) {
    Screen::SetSize(1000, 2500);
    World world;
    GameObject* canvasObj = world.CreateGameObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    RectTransform* panel = AddRect(world, "panel", canvasObj);
    panel->anchorMin = {0, 0};
    panel->anchorMax = {0, 0};
    // With the panel's corner at the canvas origin, positions inside the panel and canvas
    // positions are the same numbers.
    panel->pivot = {0, 0};
    panel->sizeDelta = {350, 300};
    auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 100};
    grid->childAlignment = 1;  // upper centre: 3 columns of 100 in 350 leave 25 each side
    std::vector<RectTransform*> items;
    for (int i = 0; i < 4; ++i) items.push_back(AddRect(world, "item", panel->gameObject()));
    world.Service<UISystem>().Layout();
    ExpectRect(items[0]->rect(), {25, 200}, {125, 300}, "first");
    ExpectRect(items[2]->rect(), {225, 200}, {325, 300}, "third");
    // The fourth item is alone in its row but starts at x = 25 like the first. Alignment moves the
    // grid as a whole and does not centre the last row by itself.
    ExpectRect(items[3]->rect(), {25, 100}, {125, 200}, "fourth wraps");
    Screen::SetSize(1280, 720);
}

TEST(UILayout, ImageQuadsFollowFillAmountAndMethod) {
    Screen::SetSize(1000, 2500);
    World world;
    GameObject* canvasObj = world.CreateGameObject("Canvas");
    canvasObj->AddComponent<Canvas>();
    RectTransform* bar = AddRect(world, "bar", canvasObj);
    bar->sizeDelta = {400, 100};  // (300, 1200) - (700, 1300)
    auto* img = bar->gameObject()->AddComponent<Image>();
    auto& ui = world.Service<UISystem>();
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Vector2 min, max;
    };
    // Origin 0 fills from the left or the bottom and origin 1 from the opposite side. A quarter of
    // the 400 unit bar is 100 wide: x 300 to 400 from the left, x 600 to 700 from the right.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, {300, 1200}, {400, 1300}},
        {FillMethod::Horizontal, 1, 0.25f, {600, 1200}, {700, 1300}},
        {FillMethod::Vertical, 0, 0.5f, {300, 1200}, {700, 1250}},
        {FillMethod::Vertical, 1, 0.5f, {300, 1250}, {700, 1300}},
    };
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        // A new list for each case, so the count of one quad comes from this Draw alone.
        std::vector<OverlayQuad> quads;
        ui.Layout();
        ui.Draw(quads);
        ASSERT_EQ(quads.size(), 1u);
        // Corners 0 and 2 lie opposite each other, lower left and upper right, so the two are
        // enough to describe the filled rect.
        ExpectRect({quads[0].corners[0], quads[0].corners[2]}, c.min, c.max, "fill");
    }
    img->fillMethod = FillMethod::Radial360;
    img->fillAmount = 0.25f;  // 12 to 3 o'clock: the upper right quarter, as two triangles
    std::vector<OverlayQuad> quads;
    ui.Layout();
    ui.Draw(quads);
    ASSERT_EQ(quads.size(), 2u);
    for (const auto& q : quads)
        for (const Vector2& p : q.corners) {
            // The centre of the bar is (500, 1250). No corner of either piece may lie to the left
            // of it or below it.
            EXPECT_GE(p.x, 500 - 0.01f);
            EXPECT_GE(p.y, 1250 - 0.01f);
        }
    // There is no new Layout after this change, so Draw has to take the fill amount from the Image
    // itself. At 0 it must add no quad at all, not even an empty one.
    img->fillAmount = 0;
    quads.clear();
    ui.Draw(quads);
    EXPECT_TRUE(quads.empty());
    Screen::SetSize(1280, 720);
}

}  // namespace

// A label keeps its last layout while nothing it was laid out from changes; any change of
// its own fields or of what the canvas hands it must draw exactly what a fresh label draws.
TEST(UIText, AReusedLabelDrawsWhatAFreshOneDrawsAfterEveryChange) {
    struct Change {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing. The same
        // change can then be applied to two separate labels.
        void (*apply)(Text&, Graphic::DrawArgs&);
    };
    const Change changes[] = {
        {"text", [](Text& t, Graphic::DrawArgs&) { t.text = "GAME OVER"; }},
        {"font size", [](Text& t, Graphic::DrawArgs&) { t.fontSize = 40; }},
        {"alignment", [](Text& t, Graphic::DrawArgs&) { t.alignment = TextAnchor::LowerRight; }},
        {"wrap", [](Text& t, Graphic::DrawArgs&) { t.wrap = false; }},
        {"best fit", [](Text& t, Graphic::DrawArgs&) { t.bestFit = true; }},
        {"shadow", [](Text& t, Graphic::DrawArgs&) { t.shadow = true; }},
        {"colour", [](Text& t, Graphic::DrawArgs&) { t.color = Color(1, 0, 0, 1); }},
        {"tint", [](Text&, Graphic::DrawArgs& a) { a.tint = Color(0.5f, 0.5f, 1, 0.8f); }},
        {"rect", [](Text&, Graphic::DrawArgs& a) { a.pixels.min.x += 7; a.pixels.max.y -= 20; }},
        {"scale", [](Text&, Graphic::DrawArgs& a) { a.pixelsPerUnit = 0.6f; }},
        {"layer", [](Text&, Graphic::DrawArgs& a) { a.layer = 3; }},
    };
    // Puts a label and its arguments into the same starting state. The box is 140 x 35 pixels and
    // the font 60 * 0.4 = 24 pixels high, so the text neither fits on one line nor fits in height,
    // and wrapping, alignment and best fit all have something to alter.
    auto base = [](Text& t, Graphic::DrawArgs& a) {
        t.text = "tap the planet to fire";
        t.fontSize = 60;
        t.alignment = TextAnchor::MiddleCenter;
        a.pixels = {{10, 10}, {150, 45}};  // two wrapped lines that overflow its height
        a.pixelsPerUnit = 0.4f;
    };
    // Compares exactly, without a tolerance, since a reused layout should give the very same
    // numbers as a new one. The sizes are compared first so that the index stays within both
    // lists.
    auto same = [](const std::vector<OverlayQuad>& a, const std::vector<OverlayQuad>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            for (int k = 0; k < 4; ++k)
                if (a[i].corners[k] != b[i].corners[k] || a[i].uv[k] != b[i].uv[k]) return false;
            if (a[i].color != b[i].color || a[i].layer != b[i].layer || a[i].texture != b[i].texture) return false;
        }
        return true;
    };
    for (const Change& c : changes) {
        Text reused;
        Graphic::DrawArgs args;
        base(reused, args);
        std::vector<OverlayQuad> before, again, after, fresh;
        reused.Draw(args, before);
        // The second draw has unchanged input, so the label may use its kept layout. The result
        // must not differ from the first draw.
        reused.Draw(args, again);
        // Two empty lists would count as the same, so the comparisons mean something only if the
        // label draws at all.
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(same(before, again)) << c.what;
        c.apply(reused, args);
        reused.Draw(args, after);
        Text other;
        Graphic::DrawArgs otherArgs;
        base(other, otherArgs);
        c.apply(other, otherArgs);
        // This label gets the change before its first draw, so it has no earlier layout to reuse
        // and shows what the correct picture is.
        other.Draw(otherArgs, fresh);
        EXPECT_TRUE(same(after, fresh)) << c.what;
        // If a change left the picture as it was, a label that wrongly kept its old layout would
        // still match the fresh one and the case would prove nothing.
        EXPECT_FALSE(same(after, before)) << c.what << " changes the picture";
    }
}
