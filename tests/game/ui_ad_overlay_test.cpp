// The embedded ad network on screen: the full-screen ad covers the game, counts down and
// closes only when the network allows it; the banner strip is as tall as the network says.
#include <gtest/gtest.h>

#include "engine/anim/AnimRegistration.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/InputScript.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRegistration.h"
#include "game/shell/ShellComponents.h"
#include "game/ui/ScreenComponents.h"

using namespace engine;

namespace {

class AdOverlayTest : public ::testing::Test {
protected:
    // The window (when a test draws) outlives the world, as in the executable.
    std::unique_ptr<Window> window;
    void SetUp() override {
        RegisterRenderComponents();
        RegisterUIComponents();
        RegisterAnimComponents();
        RegisterShellComponents();
        RegisterScreenComponents();
        Screen::SetSize(1280, 720);
        LocalAdNetwork::Options o;
        o.initSeconds = 0.1;
        o.fillSeconds = 0.2;
        o.adSeconds = 3;
        auto network = std::make_unique<LocalAdNetwork>(world, o);
        ads = network.get();
        AdService::Install(world, std::move(network));
        const Template* t = Template::Load("UI/AdOverlay");
        ASSERT_NE(t, nullptr);
        view = world.Instantiate(*t);
        ads->Initialize("key", [] {});
        Run(0.2);
    }
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) world.Step(1.0f / 60);
    }
    GameObject* Part(const char* name) { return InputScript::FindControl(world, name); }
    // A real tap: press on one frame, release on the next, at the control's centre.
    void Tap(const char* name) {
        GameObject* g = Part(name);
        ASSERT_NE(g, nullptr) << name;
        const Vector2 c = g->GetComponent<RectTransform>()->pixelRect().center();
        world.input.Press(c);
        world.Step(1.0f / 60);
        world.input.Release(c);
        world.Step(1.0f / 60);
    }
    std::string TextOf(const char* name) { return Part(name)->GetComponent<Text>()->text; }

    World world;
    LocalAdNetwork* ads = nullptr;
    GameObject* view = nullptr;
};

TEST_F(AdOverlayTest, FullScreenAdCountsDownAndClosesOnlyWhenAllowed) {
    EXPECT_EQ(Part("fullscreen"), nullptr);  // nothing shown without an ad
    ads->LoadInterstitial("i");
    Run(0.4);
    ads->ShowInterstitial("i");
    Run(0.1);
    ASSERT_NE(Part("fullscreen"), nullptr);
    EXPECT_EQ(TextOf("txt_countdown"), "Close in 3");
    Tap("bt_close_ad");  // too early: the network keeps it up
    EXPECT_TRUE(ads->overlay().showing);
    const Vector2 middle(640, 360);
    world.input.Move(middle);
    world.Step(1.0f / 60);
    EXPECT_TRUE(world.input.overUI);  // the ad takes taps meant for the game
    Run(3.0);
    EXPECT_EQ(TextOf("txt_countdown"), "Thanks for watching");
    Tap("bt_close_ad");
    EXPECT_FALSE(ads->overlay().showing);
    world.Step(1.0f / 60);
    EXPECT_EQ(Part("fullscreen"), nullptr);
}

TEST_F(AdOverlayTest, BannerStripMatchesTheNetworksHeight) {
    ads->CreateBanner("b", BannerPosition::BottomCenter, Color(0, 0, 0, 1));
    ads->ShowBanner("b");
    Run(0.5);
    ASSERT_TRUE(ads->banner().visible);
    GameObject* strip = Part("banner");
    ASSERT_NE(strip, nullptr);
    const auto& r = strip->GetComponent<RectTransform>()->pixelRect();
    EXPECT_NEAR(r.height(), ads->banner().heightPixels, 1.0f);
    EXPECT_NEAR(r.min.y, 0, 1.0f);
    EXPECT_NEAR(r.width(), 1280, 1.0f);
    ads->HideBanner("b");
    Run(0.1);
    EXPECT_EQ(Part("banner"), nullptr);
}

TEST_F(AdOverlayTest, PlayingAdCoversTheScreenWithItsCard) {
    WindowOptions o;
    o.width = 640, o.height = 360, o.offscreen = true, o.vsync = false;
    std::string error;
    window = Window::Open(o, &error);
    ASSERT_TRUE(window) << error;
    ASSERT_TRUE(world.Service<Renderer>().AttachWindow(*window, &error)) << error;
    ads->LoadRewarded("r");
    Run(0.4);
    ads->ShowRewarded("r");
    Run(1.0);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(rgba, w, h));
    ASSERT_TRUE(window->SaveScreenshot(std::string(RUINBOX_TEST_OUT) + "/ui_ad_overlay.png"));
    auto at = [&](int x, int y) { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; };
    // The card's blue-grey in the middle, the near-black veil at the edge.
    const uint8_t* card = at(w / 2, h / 2);
    const uint8_t* veil = at(5, h / 2);
    EXPECT_GT(card[2], veil[2] + 20);
    EXPECT_LT(veil[0] + veil[1] + veil[2], 60);
    EXPECT_EQ(TextOf("txt_countdown"), "Reward in 2");
    EXPECT_EQ(TextOf("txt_close"), "SKIP");
}

}  // namespace
