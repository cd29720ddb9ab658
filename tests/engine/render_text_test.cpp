// Textures, recipes, the overlay list and text layout: the CPU side that UI code builds on.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/Recipe.h"
#include "engine/render/Texture.h"

using namespace engine;

TEST(Texture, DirtyRectanglesAccumulateAndClip) {
    Texture t(64, 32);
    EXPECT_TRUE(t.dirtyRect().empty());
    t.SetPixel(5, 6, Color(1, 0, 0));
    EXPECT_EQ(t.dirtyRect(), (PixelRect{5, 6, 1, 1}));
    // The rectangle grows to the bounding box of both changes: x from 5 to 14 and y from 2 to 7,
    // hence 9 by 5, including pixels in between that nobody touched.
    t.MarkDirty(10, 2, 4, 4);
    EXPECT_EQ(t.dirtyRect(), (PixelRect{5, 2, 9, 5}));
    // Clipping to 64x32 leaves x 60 to 64 and y 30 to 32, so the union reaches from (5, 2) to the
    // far corner and measures 59 by 30.
    t.MarkDirty(60, 30, 10, 10);  // past the edge: clipped
    EXPECT_EQ(t.dirtyRect(), (PixelRect{5, 2, 59, 30}));
    t.ClearDirty();
    t.SetPixel(-1, 3, Color(1, 1, 1));  // outside: ignored
    EXPECT_TRUE(t.dirtyRect().empty());
    EXPECT_EQ(t.GetPixel(5, 6), Color(1, 0, 0, 1));
    // Reading outside gives transparent black, and ClearDirty above forgets only the rectangle,
    // not the pixels.
    EXPECT_EQ(t.GetPixel(99, 0), Color(0, 0, 0, 0));
}

TEST(Texture, RecipesAreDeterministicCachedAndSeedSensitive) {
    Texture::ClearCache();
    auto a = Texture::Load("texture:noise?seed=3&size=64");
    auto b = Texture::Load("texture:noise?size=64&seed=3");  // same recipe, other order
    ASSERT_TRUE(a);
    // Equal pointers, not just equal pixels: both spellings must find one cache entry, which works
    // when the key doesn't depend on parameter order.
    EXPECT_EQ(a, b);
    Texture::ClearCache();
    auto c = Texture::Load("texture:noise?seed=3&size=64");
    ASSERT_TRUE(c);
    // a still keeps the first texture alive, so the new one can't reuse its address and the
    // pointers differ only because it was generated again. The pixels must match even so.
    EXPECT_NE(a, c);
    EXPECT_EQ(a->pixels(), c->pixels());
    auto d = Texture::Load("texture:noise?seed=4&size=64");
    ASSERT_TRUE(d);
    EXPECT_NE(a->pixels(), d->pixels());
    EXPECT_EQ(a->width(), 64);
    // Noise is not flat.
    auto [lo, hi] = std::minmax_element(a->pixels().begin(), a->pixels().end());
    EXPECT_GT(*hi - *lo, 60);
}

TEST(Texture, RecipeKindsProduceWhatTheyName) {
    struct Case {
        const char* recipe;
        Vector2 uv;
        // A range leaves room for filtering and soft edges, where an exact alpha would be brittle.
        float minAlpha, maxAlpha;
    };
    const Case cases[] = {
        {"texture:softdot?size=32", {0.5f, 0.5f}, 0.9f, 1.0f},
        {"texture:softdot?size=32", {0.02f, 0.02f}, 0.0f, 0.01f},
        {"texture:circle?size=32", {0.5f, 0.5f}, 0.99f, 1.0f},
        {"texture:circle?size=32", {0.05f, 0.95f}, 0.0f, 0.01f},
        {"texture:white", {0.3f, 0.7f}, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        auto t = Texture::Load(c.recipe);
        ASSERT_TRUE(t) << c.recipe;
        // The outer points lie near a corner: (0.05, 0.95) is about 0.64 from the centre, beyond
        // the 0.5 that a circle filling the square can reach.
        const float a = t->Sample(c.uv).a;
        EXPECT_GE(a, c.minAlpha) << c.recipe;
        EXPECT_LE(a, c.maxAlpha) << c.recipe;
    }
    auto stars = Texture::Load("texture:stars?seed=1&size=128&density=0.01");
    ASSERT_TRUE(stars);
    int lit = 0;
    // Steps four bytes at a time, so each pixel counts once, by its first channel. The bounds ask
    // for more than 50 lit pixels but fewer than a quarter of the square, 4096.
    for (size_t i = 0; i < stars->pixels().size(); i += 4) lit += stars->pixels()[i] > 40;
    EXPECT_GT(lit, 50);
    EXPECT_LT(lit, 128 * 128 / 4);
}

// A recipe asking for a huge square is drawn at the largest size a recipe may have, quickly,
// instead of stalling the load.
TEST(Texture, AHugeRecipeIsDrawnAtTheLargestRecipeSize) {
    Texture::ClearCache();
    // The leading zeros don't change the value, 1194171185, which still fits a 32-bit int, so the
    // size is a valid number that has to be limited rather than a parse failure.
    auto t = Texture::Load("texture:rock?size=00000000000000001194171185");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 2048);
    EXPECT_EQ(t->height(), 2048);
    // At four bytes a pixel the square takes 16 MiB, so the cache isn't left holding it for the
    // tests that follow.
    Texture::ClearCache();
}

TEST(Texture, BadNamesYieldNothing) {
    // Unknown recipes, an empty name, a path leading out of the assets and a missing file all end
    // in a null pointer, so callers test the result and need no exception handling.
    EXPECT_EQ(Texture::Load("texture:nosuchthing"), nullptr);
    EXPECT_EQ(Texture::Load("texture:"), nullptr);
    EXPECT_EQ(Texture::Load("../etc/passwd"), nullptr);
    EXPECT_EQ(Texture::Load("Textures/missing"), nullptr);
    TextureRef ref;
    std::string error;
    // The codec refuses an absolute path and a value that isn't a string by returning false,
    // before any texture is asked for through ref.
    EXPECT_FALSE(FieldCodec<TextureRef>::Read(nlohmann::json("/etc/passwd"), ref, error));
    EXPECT_FALSE(FieldCodec<TextureRef>::Read(nlohmann::json(3), ref, error));
    ASSERT_TRUE(FieldCodec<TextureRef>::Read(nlohmann::json("texture:circle?size=16"), ref, error)) << error;
    ASSERT_TRUE(ref.Get());
    EXPECT_EQ(ref.Get()->width(), 16);
}

TEST(Recipe, ParsesParametersWithFallbacks) {
    auto r = Recipe::Parse("mesh:ring?inner=1.2&outer=2&bad=x&color=#ff000080");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, "mesh");
    EXPECT_EQ(r->name, "ring");
    EXPECT_FLOAT_EQ(r->Float("inner", 0), 1.2f);
    EXPECT_FLOAT_EQ(r->Float("bad", 7), 7);
    EXPECT_EQ(r->Int("outer", 0), 2);
    // 1.2 is not cut down to 1: a value that doesn't parse as a whole number gives the caller's
    // fallback.
    EXPECT_EQ(r->Int("inner", 5), 5);  // not an integer
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(r->Colour("color", Color()).a, 0.5f, 0.01f);
    // Keys come out in alphabetical order with their values as written, even the unusable "x", so
    // the same parameters in another order give the same text.
    EXPECT_EQ(r->Canonical(), "mesh:ring?bad=x&color=#ff000080&inner=1.2&outer=2");
    EXPECT_FALSE(Recipe::Parse("nocolon"));
    EXPECT_FALSE(Recipe::Parse(":x"));
    EXPECT_FALSE(Recipe::Parse("mesh:?a=1"));
}

TEST(Font, MeasureScalesWithSizeAndCountsLines) {
    const Font& font = Font::Default();
    ASSERT_TRUE(font.loaded());
    const Vector2 small = font.Measure("Destroy!", 20);
    const Vector2 big = font.Measure("Destroy!", 120);
    EXPECT_GT(small.x, 40);
    EXPECT_LT(small.x, 120);
    // Widths scale linearly with size, 120 / 20 = 6, so text can be measured at one size and
    // scaled to another.
    EXPECT_NEAR(big.x / small.x, 6.0f, 0.01f);
    EXPECT_NEAR(small.y, font.LineHeight(20), 1e-3);
    EXPECT_NEAR(font.Measure("a\nb\nc", 20).y, 3 * font.LineHeight(20), 1e-3);
    EXPECT_GT(font.Measure("WWW", 20).x, font.Measure("iii", 20).x);
    // Empty text has no height either; it doesn't count as one blank line.
    EXPECT_EQ(font.Measure("", 20), Vector2(0, 0));
    EXPECT_GT(font.LineHeight(20), 19.9f);
    EXPECT_LT(font.LineHeight(20), 30);
}

TEST(Font, LayoutMakesOneQuadPerVisibleGlyphOnTheBaseline) {
    const Font& font = Font::Default();
    std::vector<OverlayQuad> quads;
    // Six code points, one of them a space. The ellipsis takes three bytes in UTF-8, so a layout
    // that walked bytes would make too many quads.
    font.Layout("Hi ya\u2026", 40, {100, 200}, Color(1, 0, 0), quads, 3);
    ASSERT_EQ(quads.size(), 5u);  // the space draws nothing
    const float width = font.Measure("Hi ya\u2026", 40).x;
    for (const auto& q : quads) {
        EXPECT_EQ(q.texture, font.atlas());
        EXPECT_TRUE(q.sdf);
        EXPECT_EQ(q.layer, 3);
        EXPECT_EQ(q.color, Color(1, 0, 0));
        // The 10 pixels of slack on both sides allow for the padding around each glyph, which
        // reaches past the measured width. Corners 0 and 2 are the lower left and the upper right.
        EXPECT_GE(q.corners[0].x, 100 - 10);
        EXPECT_LE(q.corners[2].x, 100 + width + 10);
        EXPECT_LT(q.corners[0].x, q.corners[2].x);
        EXPECT_LT(q.corners[0].y, q.corners[2].y);
    }
    // 'H' stands on the baseline (the field's padding reaches a little below it).
    EXPECT_NEAR(quads[0].corners[0].y, 200 - 6 * 40 / Font::kBakeSize, 2.0f);
    // The top of the quad must lie over 0.6 of the size above the baseline, here y = 224, which
    // also shows that y grows upward.
    EXPECT_GT(quads[0].corners[2].y, 200 + 0.6f * 40);
    // The atlas holds the glyph: the centre of 'H's left stem is inside (alpha above the edge).
    const auto& H = quads[0];
    EXPECT_GT(font.atlas()->width(), 0);
    float maxA = 0;
    // The 21 samples cross the quad from left to right at half height, where H has ink, and the
    // highest alpha is kept, so the exact place of the stem doesn't matter.
    for (int i = 0; i <= 20; ++i) {
        const float t = i / 20.0f;
        const Vector2 uv = H.uv[0] + (H.uv[2] - H.uv[0]) * Vector2(t, 0.5f);
        maxA = std::max(maxA, font.atlas()->Sample(uv).a);
    }
    EXPECT_GT(maxA, 0.6f);
    // Unknown code points draw as '?', not nothing.
    quads.clear();
    // These three bytes form one UTF-8 code point, so one replacement is expected and not three.
    // The list was emptied first because Layout appends.
    font.Layout("\xE4\xB8\xAD", 40, {0, 0}, Color(), quads);
    EXPECT_EQ(quads.size(), 1u);
}

TEST(Overlay2D, ClearsAtFrameStartAndDrawsByLayerThenOrder) {
    World world;
    auto& overlay = world.Service<Overlay2D>();
    overlay.Add(OverlayQuad::Rect({0, 0}, {10, 10}, Color(1, 0, 0)));
    world.Step(1 / 60.0f);
    EXPECT_TRUE(overlay.quads().empty());
    auto a = OverlayQuad::Rect({0, 0}, {1, 1}, Color(1, 0, 0));
    auto b = a, c = a;
    a.layer = 2, b.layer = 0, c.layer = 0;
    c.color = Color(0, 1, 0);
    overlay.Add(a), overlay.Add(b), overlay.Add(c);
    // The result points into the overlay's own list, so it has to be used before more quads are
    // added, which may move them. b and c share layer 0 and keep their order; a was added first
    // but waits for layer 2.
    auto order = overlay.DrawOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &overlay.quads()[1]);
    EXPECT_EQ(order[1], &overlay.quads()[2]);
    EXPECT_EQ(order[2], &overlay.quads()[0]);
}
