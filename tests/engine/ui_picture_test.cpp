// A canvas over the 3D picture, rendered offscreen and checked by its pixels: a rounded
// button with a label over a lit sphere on the starry sky, and bars filled halfway from
// each origin. The picture is saved for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "support/OffscreenScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

constexpr int kW = 480, kH = 320;

struct Picture {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Pixel (x, y) from the bottom-left, like the UI's pixel rects.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    bool Near(int x, int y, Color c, int tolerance) const {
        const uint8_t* p = At(x, y);
        const float want[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - static_cast<int>(std::lround(want[i] * 255))) > tolerance) return false;
        return true;
    }
    float Brightness(int x, int y) const {
        const uint8_t* p = At(x, y);
        return (p[0] + p[1] + p[2]) / 3.0f;
    }
};

const Color kButton{0.95f, 0.30f, 0.45f, 1};
const Color kFill{0.20f, 0.90f, 0.40f, 1};

class UIPicture : public testing::Test {
protected:
    void SetUp() override {
        Screen::SetSize(kW, kH);
        OpenOffscreen(world, kW, kH, window);
        if (HasFatalFailure()) return;
        BuildLitPlanet(world);

        canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override { Screen::SetSize(1280, 720); }

    RectTransform* Element(const std::string& name, GameObject* parent, Vector2 anchor, Vector2 pos, Vector2 size) {
        GameObject* g = world.CreateGameObject(name, &parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    Picture Shoot(const std::string& name) {
        world.Step(1 / 60.0f);
        Picture p;
        EXPECT_TRUE(window->ReadPixels(p.rgba, p.w, p.h));
        EXPECT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/" + name));
        window->Present();
        return p;
    }
    static UIRect Pixels(const RectTransform* rt) {
        const UIRect& r = rt->pixelRect();
        return {{std::ceil(r.min.x), std::ceil(r.min.y)}, {std::floor(r.max.x) - 1, std::floor(r.max.y) - 1}};
    }

    std::unique_ptr<Window> window;
    World world;
    GameObject* canvas = nullptr;
};

TEST_F(UIPicture, RoundedButtonAndLabelDrawOverTheSphere) {
    // Across the bottom of the sphere, so part of it covers the planet.
    RectTransform* bt = Element("bt_fire", canvas, {0.5f, 0}, {0, 200}, {1400, 450});
    auto* img = bt->gameObject()->AddComponent<Image>();
    img->color = kButton;
    img->cornerRadius = 160;
    bt->gameObject()->AddComponent<Button>();
    RectTransform* label = Element("txt_fire", bt->gameObject(), {0.5f, 0.5f}, {0, 0}, {1400, 300});
    auto* text = label->gameObject()->AddComponent<Text>();
    text->text = "FIRE";
    text->fontSize = 220;
    text->alignment = TextAnchor::MiddleCenter;

    const Picture p = Shoot("ui_button_over_scene.png");
    ASSERT_EQ(p.w, kW);
    ASSERT_EQ(p.h, kH);
    const UIRect r = Pixels(bt);
    ASSERT_GT(r.width(), 100);

    // The sphere is in the centre, lit, and well apart from the dark sky.
    const float sphere = p.Brightness(kW / 2 - 30, kH / 2 + 30), sky = p.Brightness(20, kH - 20);
    EXPECT_GT(sphere, sky + 40);
    EXPECT_LT(sky, 60);

    // Where the button covers the sphere's lower rim, the button's colour shows.
    const int overSphereY = static_cast<int>(r.max.y) - 4;
    ASSERT_LT(std::hypot(50.0f, overSphereY - kH / 2.0f), 100.0f) << "these points are on the sphere";
    int buttonColoured = 0, scanned = 0;
    for (int x = kW / 2 - 50; x <= kW / 2 + 50; x += 2, ++scanned) buttonColoured += p.Near(x, overSphereY, kButton, 8);
    EXPECT_GT(buttonColoured, scanned * 9 / 10) << "the UI draws on top of the 3D picture";
    // Rounded: the rect's very corner shows what is behind, its middle edge the button.
    EXPECT_FALSE(p.Near(static_cast<int>(r.min.x) + 1, static_cast<int>(r.min.y) + 1, kButton, 40));
    EXPECT_TRUE(p.Near(static_cast<int>(r.min.x) + 1, static_cast<int>(r.center().y), kButton, 12));
    // The label: white strokes across the button's middle row.
    int white = 0;
    for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x)
        white += p.Brightness(x, static_cast<int>(r.center().y)) > 225;
    EXPECT_GT(white, 6) << "the label is drawn on the button";
}

TEST_F(UIPicture, HalfFilledImagesDrawHalfFromTheirOrigin) {
    struct Case {
        const char* name;
        FillMethod method;
        int origin;
        Vector2 anchor;  // where on the screen
    };
    const Case cases[] = {
        {"from the left", FillMethod::Horizontal, 0, {0, 1}},
        {"from the right", FillMethod::Horizontal, 1, {1, 1}},
        {"from the bottom", FillMethod::Vertical, 0, {0, 0}},
    };
    std::vector<RectTransform*> bars;
    for (const Case& c : cases) {
        const Vector2 margin{c.anchor.x == 0 ? 80.0f : -80.0f, c.anchor.y == 0 ? 80.0f : -80.0f};
        const bool vertical = c.method == FillMethod::Vertical;
        const Vector2 size = vertical ? Vector2{300, 1200} : Vector2{1200, 300};
        // A dim track shows the bar's full length behind the fill.
        Element(std::string("track ") + c.name, canvas, c.anchor, margin, size)
            ->gameObject()->AddComponent<Image>()->color = Color(0.14f, 0.17f, 0.28f, 1);
        RectTransform* rt = Element(c.name, canvas, c.anchor, margin, size);
        auto* img = rt->gameObject()->AddComponent<Image>();
        img->color = kFill;
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = 0.5f;
        bars.push_back(rt);
    }
    const Picture p = Shoot("ui_half_filled.png");
    for (size_t i = 0; i < bars.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const UIRect r = Pixels(bars[i]);
        const bool vertical = c.method == FillMethod::Vertical;
        // Walk the bar along its fill axis through its middle; count filled pixels and
        // note where they are.
        const int n = static_cast<int>(vertical ? r.height() : r.width());
        ASSERT_GT(n, 60);
        int filled = 0;
        float firstFilled = -1, lastFilled = -1;
        for (int k = 0; k <= n; ++k) {
            const int x = vertical ? static_cast<int>(r.center().x) : static_cast<int>(r.min.x) + k;
            const int y = vertical ? static_cast<int>(r.min.y) + k : static_cast<int>(r.center().y);
            if (p.Near(x, y, kFill, 10)) {
                ++filled;
                if (firstFilled < 0) firstFilled = static_cast<float>(k) / n;
                lastFilled = static_cast<float>(k) / n;
            }
        }
        EXPECT_NEAR(static_cast<float>(filled) / (n + 1), 0.5f, 0.04f) << "half drawn";
        const bool fromStart = c.origin == 0;
        EXPECT_NEAR(fromStart ? firstFilled : lastFilled, fromStart ? 0.0f : 1.0f, 0.03f) << "filled from its origin";
        EXPECT_NEAR(fromStart ? lastFilled : firstFilled, 0.5f, 0.04f);
    }
}

}  // namespace
