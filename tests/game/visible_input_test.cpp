// Whether a touch or the mouse may act on the game world: the weapon loops fire only when
// UltilsFuntion::isClickOverUI says so. The pointer is hit-tested by the real UI against a
// button in the lower half of the screen.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/UltilsFuntion.h"

namespace {

TEST(IsClickOverUI, OneFreeTouchOrAFreeMouseMayActOnTheWorld) {
    engine::Screen::SetSize(1000, 2500);  // a pixel per canvas unit
    engine::World world;
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* bt = world.CreateGameObject("bt_fire", &canvas->transform());
    auto* rt = bt->AddComponent<engine::RectTransform>();
    rt->sizeDelta = {400, 200};
    rt->anchoredPosition = {0, -800};  // centre at (500, 450)
    bt->AddComponent<engine::Image>();
    bt->AddComponent<engine::Button>();
    // A label over the world that is no control: taps pass through it.
    engine::GameObject* label = world.CreateGameObject("txt_title", &canvas->transform());
    label->AddComponent<engine::RectTransform>()->sizeDelta = {800, 200};  // centre at (500, 1250)
    label->AddComponent<engine::Text>()->text = "Ruinbox";

    const engine::Vector2 onButton{500, 450}, onLabel{500, 1250}, onWorld{500, 2000};
    struct Case {
        const char* what;
        bool touch;
        int touches;
        engine::Vector2 at;
        bool mayAct;
    };
    const Case cases[] = {
        {"no finger", true, 0, onWorld, false},
        {"one finger on the world", true, 1, onWorld, true},
        {"one finger through a label", true, 1, onLabel, true},
        {"one finger on a button", true, 1, onButton, false},
        {"two fingers pinching the world", true, 2, onWorld, false},
        {"three fingers", true, 3, onWorld, false},
        {"mouse over the world", false, 0, onWorld, true},
        {"mouse held over the world", false, 1, onWorld, true},
        {"mouse over a button", false, 0, onButton, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.input = engine::Input{};
        world.input.isTouchDevice = c.touch;
        world.input.touchCount = c.touches;
        world.input.pointerHeld = c.touches > 0;
        world.input.pointerPosition = c.at;
        world.Step(1 / 60.0f);  // the UI hit-test of the frame sets overUI
        EXPECT_EQ(world.input.overUI, c.at == onButton);
        EXPECT_EQ(UltilsFuntion::isClickOverUI(world.input), c.mayAct);
        EXPECT_EQ(UltilsFuntion::isClickOverUI(), c.mayAct) << "the current world's pointer";
    }
    engine::Screen::SetSize(1280, 720);
}

TEST(IsClickOverUI, NoWorldMeansNoClick) {
    // With every world gone there is no pointer to act with.
    { engine::World gone; }
    EXPECT_FALSE(UltilsFuntion::isClickOverUI());
}

}  // namespace
