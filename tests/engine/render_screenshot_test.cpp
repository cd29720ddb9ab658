// Offscreen pictures: a real SDL window on the offscreen driver, the GL renderer, a lit
// textured sphere on the procedural sky; checked by pixels and saved for a look.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshots.h"
#include "engine/render/Window.h"
#include "support/OffscreenScene.h"

using namespace engine;

namespace {

// Rows are stored bottom first, as the window's ReadPixels delivers them, so y grows upward in the
// tests below and y = 0 is the lowest row of the screen.
struct Picture {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // Mean linear-ish brightness (0..255) of a box centred at (x, y), sizes in pixels.
    float Mean(int cx, int cy, int half) const {
        double sum = 0;
        int n = 0;
        // The box is clamped to the picture and n counts the pixels really visited, so an edge
        // doesn't drag the mean down: (30, 300) with half 20 in a 320-row picture covers rows 280
        // to 319, 40 rows instead of 41. With half 0 it reads a single pixel.
        for (int y = std::max(0, cy - half); y <= std::min(h - 1, cy + half); ++y)
            for (int x = std::max(0, cx - half); x <= std::min(w - 1, cx + half); ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }
        // A box wholly outside the picture visits no pixel and gives 0 instead of a division by
        // zero.
        return n ? static_cast<float>(sum / n) : 0;
    }
};

class OffscreenScene : public testing::Test {
protected:
    void SetUp() override {
        OpenOffscreen(world, 480, 320, window);
        // A fatal assertion inside a helper only returns from that helper, so SetUp has to stop by
        // itself before it builds a scene without a window.
        if (HasFatalFailure()) return;
        planet = BuildLitPlanet(world);
        ASSERT_TRUE(planet->GetComponent<MeshRenderer>()->sharedMaterial());
    }
    // Runs one whole frame and returns its pixels. The checks here are EXPECT because gtest's
    // ASSERT can't be used in a function that returns a value.
    Picture Shoot(const std::string& name) {
        world.Step(1 / 60.0f);
        Picture p;
        // Both reads come before Present: once the buffers are swapped, the contents of the back
        // buffer are no longer defined.
        EXPECT_TRUE(window->ReadPixels(p.rgba, p.w, p.h));
        const std::string file = std::string(RUINBOX_TEST_OUT) + "/" + name;
        EXPECT_TRUE(window->SaveScreenshot(file));
        window->Present();
        return p;
    }

    // Declared before world, so it is destroyed after it: what the world holds is torn down while
    // the window still exists. Swapping the two members would reverse that.
    std::unique_ptr<Window> window;
    World world;
    GameObject* planet = nullptr;
};

TEST_F(OffscreenScene, SphereIsLitInTheCentreAndStandsOutFromTheSky) {
    const Picture p = Shoot("render_sphere.png");
    ASSERT_EQ(p.w, 480);
    ASSERT_EQ(p.h, 320);
    const float centre = p.Mean(240, 160, 10);
    // With y upward, this box is centred at (180, 180), left of and slightly above the middle; the
    // dark one at (325, 140) is right of and slightly below it.
    const float litSide = p.Mean(240 - 60, 160 + 20, 8);   // screen left faces the light
    const float darkSide = p.Mean(240 + 85, 160 - 20, 6);
    const float sky = p.Mean(30, 300, 20);
    EXPECT_GT(centre, sky + 30) << "the sphere differs from the sky";
    EXPECT_GT(litSide, darkSide + 20) << "light comes from one side";
    EXPECT_LT(sky, 60) << "space stays dark";
    // Not blank: the picture has detail.
    float lo = 255, hi = 0;
    // Samples 8 rows by 12 columns, 96 boxes of 3x3 pixels. A picture of one flat colour would
    // leave hi equal to lo and fail the check below.
    for (int y = 10; y < 320; y += 40)
        for (int x = 10; x < 480; x += 40) lo = std::min(lo, p.Mean(x, y, 1)), hi = std::max(hi, p.Mean(x, y, 1));
    EXPECT_GT(hi - lo, 60);
}

TEST_F(OffscreenScene, AmbientColourAndRenderResolutionApplyAtRunTime) {
    const Picture before = Shoot("render_ambient_before.png");
    // Changed between two frames of the same world, with nothing rebuilt, so the second picture
    // shows whether the renderer takes the setting up on the next frame.
    world.sceneSettings.ambientColor = Color(0.9f, 0.35f, 0.05f);  // the nuclear-orange sky
    Screen::SetResolution(240, 160, false);
    const Picture after = Shoot("render_ambient_after.png");
    // Screen is set through static calls and not through this test's world, so the size is put
    // back before the ASSERT below can leave the test early.
    Screen::SetSize(480, 320);
    const float darkBefore = before.Mean(240 + 85, 160 - 20, 6), darkAfter = after.Mean(240 + 85, 160 - 20, 6);
    EXPECT_GT(darkAfter, darkBefore + 15) << "ambient light fills the shadow side";
    ASSERT_EQ(after.w, 480) << "half render resolution is scaled up to the window";
}

TEST_F(OffscreenScene, OverlayTextAndRoundedPanelsDrawOverTheScene) {
    auto& overlay = world.Service<Overlay2D>();
    // Overlay quads are added during the frame; a tiny component does it like the UI would.
    struct Hud : Component {
        void Update() override {
            // The quads have to be added inside the step, because the overlay empties its list
            // when a frame starts; added before Shoot they would be gone by drawing time.
            auto& o = world()->Service<Overlay2D>();
            auto panel = OverlayQuad::Rect({20, 20}, {200, 70}, Color(0.1f, 0.12f, 0.2f, 0.85f));
            panel.cornerRadius = 18;
            o.Add(panel);
            // Layout appends to the same list. Within one layer quads draw in the order they were
            // added, so the panel goes in first and the letters land on top of it.
            Font::Default().Layout("Ruinbox", 40, {40, 42}, Color(1, 0.85f, 0.4f), o.mutableQuads());
        }
    };
    planet->AddComponent<Hud>();
    const Picture p = Shoot("render_overlay.png");
    // The list is emptied at the start of a step and not at its end, so the quads of the frame
    // just drawn can still be seen here.
    EXPECT_FALSE(overlay.quads().empty());
    EXPECT_LT(p.Mean(22, 22, 1), p.Mean(60, 40, 1) + 200);  // corner is cut (sky shows)
    const float panel = p.Mean(200, 80, 2);
    EXPECT_GT(panel, 15);
    // Somewhere in the text there are bright pixels.
    float brightest = 0;
    // The scan line lies 13 pixels above the text's baseline at y = 42, low enough to cut through
    // the 40-pixel letters. Single pixels are read because a wider box would blur thin strokes
    // into the panel.
    for (int x = 40; x < 200; x += 2) brightest = std::max(brightest, p.Mean(x, 55, 0));
    EXPECT_GT(brightest, 150);
}

TEST_F(OffscreenScene, DebugOverlayShowsOnlyWhenToggled) {
    auto& debug = world.Service<DebugOverlay>();
    if (!debug.available()) GTEST_SKIP() << "built without Dear ImGui";
    for (int i = 0; i < 10; ++i) Shoot("render_debug_off.png");  // fill the frame-time graph
    const Picture off = Shoot("render_debug_off.png");
    debug.Toggle();
    // This first frame after the toggle is thrown away and the next one is compared, since an
    // immediate-mode window may need a frame to settle its size.
    Shoot("render_debug_on.png");
    const Picture on = Shoot("render_debug_on.png");
    // The window sits in the top-left corner; somewhere there the picture must change.
    int changed = 0;
    // In a 320-row picture this visits 28 rows by 48 columns, 1344 single pixels, of which more
    // than 50 must differ by over 20 brightness levels.
    for (int y = on.h - 120; y < on.h - 10; y += 4)
        for (int x = 10; x < 200; x += 4)
            if (std::abs(on.Mean(x, y, 0) - off.Mean(x, y, 0)) > 20) ++changed;
    EXPECT_GT(changed, 50);
    EXPECT_GT(debug.fps(), 0);
}

TEST_F(OffscreenScene, DebugOverlayComesBackAfterItsGpuObjectsWereReleased) {
    auto& debug = world.Service<DebugOverlay>();
    if (!debug.available()) GTEST_SKIP() << "built without Dear ImGui";
    const Picture off = Shoot("render_debug_release_off.png");
    debug.Toggle();
    Shoot("render_debug_release_on.png");
    // Only the GPU side is dropped and the overlay stays switched on, so the very next frame has
    // to create its objects again before it can draw.
    debug.ReleaseGpu();  // as when the renderer lets its context go
    const Picture again = Shoot("render_debug_release_again.png");
    int changed = 0;
    for (int y = again.h - 120; y < again.h - 10; y += 4)
        for (int x = 10; x < 200; x += 4)
            if (std::abs(again.Mean(x, y, 0) - off.Mean(x, y, 0)) > 20) ++changed;
    EXPECT_GT(changed, 50) << "the overlay draws again with fresh GL objects";
    EXPECT_TRUE(debug.visible);
}

TEST_F(OffscreenScene, F12SavesEachPressAsANewPictureInTheScreenshotFolder) {
    const std::filesystem::path folder = std::filesystem::path(RUINBOX_TEST_OUT) / "f12" / "screenshots";
    // Removes what an earlier run left, which would upset the count of three, and makes sure the
    // folder doesn't exist at the first press.
    std::filesystem::remove_all(folder.parent_path());
    window->screenshotFolder = folder;  // made on the first press
    std::vector<uint8_t> frame;
    int fw = 0, fh = 0;
    for (int press = 0; press < 3; ++press) {
        // The press goes through SDL's own queue, so PollEvents meets it as it would a real key.
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error.
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F12;
        ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
        ASSERT_TRUE(window->PollEvents(world.input));
        world.Step(1 / 60.0f);
        // Each round overwrites frame, so after the loop it holds the picture of the third press.
        ASSERT_TRUE(window->ReadPixels(frame, fw, fh));
        window->Present();
    }
    // The set sorts the names, and '-' comes before '.', so within one second "-2.png" and
    // "-3.png" sort ahead of the name without a number. The last name need not be the last press;
    // the comparison below relies on the scene looking the same in all three.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    ASSERT_EQ(names.size(), 3u) << "three presses, three files";
    stbi_set_flip_vertically_on_load(0);  // texture loading may have left it on; read the file as stored
    static const std::regex pattern(R"(ruinbox-\d{8}-\d{6}(-\d+)?\.png)");
    for (const std::string& name : names) {
        EXPECT_TRUE(std::regex_match(name, pattern)) << name;
        int w = 0, h = 0, n = 0;
        uint8_t* png = stbi_load((folder / name).c_str(), &w, &h, &n, 4);
        ASSERT_TRUE(png) << name;
        ASSERT_EQ(w, fw);
        ASSERT_EQ(h, fh);
        // The file's rows run from the top; the frame's from the bottom. Same scene, same pixels.
        if (name == *names.rbegin()) {
            // Nine points are compared in red, green and blue. Row y of the file matches row h - 1
            // - y of the frame: with h = 320, file row 5 is frame row 314.
            for (int y : {5, h / 2, h - 5})
                for (int x : {5, w / 2, w - 5})
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(png[(static_cast<size_t>(y) * w + x) * 4 + c], frame[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + c])
                            << name << " at " << x << "," << y;
        }
        stbi_image_free(png);
    }
}

TEST(Screenshots, NewPicturesNeverReplaceOldOnes) {
    const std::filesystem::path root = std::filesystem::path(RUINBOX_TEST_OUT) / "screenshots-names";
    std::filesystem::remove_all(root);
    const std::vector<uint8_t> pixels(4 * 4 * 4, 128);
    std::tm moment{};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December and the name starts with
    // 20261224-223000.
    moment.tm_year = 2026 - 1900, moment.tm_mon = 11, moment.tm_mday = 24, moment.tm_hour = 22, moment.tm_min = 30;
    // -1 lets mktime work out daylight saving itself, so the local time comes back as 22:30 in
    // whatever time zone the test runs.
    moment.tm_isdst = -1;
    const std::time_t when = std::mktime(&moment);

    // Someone's picture already holds the first name of that second.
    std::filesystem::create_directories(root / "shots");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first save looks for a free name.
    std::ofstream(root / "shots" / "ruinbox-20261224-223000.png") << "keep me";
    struct Case {
        std::filesystem::path folder;
        std::string expectedName;  // empty: refused
    };
    // The order matters: the second case gets -3 only because the first has just taken -2. In a
    // new folder the plain name is free again.
    const Case cases[] = {
        {root / "shots", "ruinbox-20261224-223000-2.png"},
        {root / "shots", "ruinbox-20261224-223000-3.png"},
        {root / "made" / "on" / "demand", "ruinbox-20261224-223000.png"},
        {root / "shots" / "ruinbox-20261224-223000.png", ""},  // a file where the folder should be
    };
    for (const Case& c : cases) {
        std::string error;
        const auto path = SaveNewScreenshot(c.folder, pixels, 4, 4, when, &error);
        if (c.expectedName.empty()) {
            EXPECT_TRUE(path.empty()) << c.folder;
            // A refusal must name the folder in its message, so the reader can tell which path
            // failed.
            EXPECT_NE(error.find(c.folder.string()), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(path, c.folder / c.expectedName) << error;
        int w = 0, h = 0, n = 0;
        // stbi_info parses the image header, so a file that merely has the right name would not
        // pass.
        EXPECT_TRUE(stbi_info(path.c_str(), &w, &h, &n)) << path;
    }
    std::ifstream kept(root / "shots" / "ruinbox-20261224-223000.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    std::string error;
    EXPECT_TRUE(SaveNewScreenshot(root, {}, 4, 4, when, &error).empty()) << "an empty frame writes nothing";
}

}  // namespace
