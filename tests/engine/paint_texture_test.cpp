/*
 * Checks painting on the CPU side, without a window: painters and raw brushes dab a sphere's
 * texture, and the resulting bytes, counts and rectangles are compared with a texel-by-texel
 * recount, with pinned values or with a second run of the same dabs. Most tests build a Shell,
 * paint at points on its surface, and read back the pixels, the count of texels that differ from
 * the initial content and the dirty rectangle. The later tests repeat the same dabs queued for the
 * background worker, on plain loops and on shared position maps, and expect identical bytes. Where
 * dabs are queued under a worker hold, the hold is released before anything waits for them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/core/BackgroundFrameBatch.h"
#include "engine/core/BackgroundWorker.h"
#include "engine/core/CpuFeatures.h"
#include "engine/core/World.h"
#include "engine/paint/DecalPainter.h"
#include "engine/paint/SpherePainter.h"
#include "support/BackgroundWorkerHold.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

// Maps a uv to the unit sphere: v runs from the -y pole at 0 to the +y pole at 1, u once around
// from +x. At (0, 0.5) it gives (1, 0, 0), so the texture's seam lies on the +x side. It has to
// match the layout of PaintMesh::UvSphere, or texels would be looked for in the wrong place.
Vector3 SpherePoint(float u, float v) {
    const float theta = v * kPi, phi = u * 2 * kPi;
    return {std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi)};
}

// A painted sphere in a world of its own. The world is declared before the object because members
// are initialised in that order and the object is created from it.
struct Shell {
    static constexpr float kScale = 5.51f;
    World world;
    GameObject* obj = world.CreateGameObject("Earth");
    PaintableTexture* tex = nullptr;
    Shell(int w = 512, int h = 256) {
        obj->transform().SetLocalScale(Vector3(kScale));
        tex = obj->AddComponent<PaintableTexture>(w, h, Color(0.8f, 0.6f, 0.4f, 1.0f));
        tex->SetMesh(PaintMesh::UvSphere(64, 32));
        // Setting up the mesh and content may mark texels, so that rectangle is dropped here and
        // tests see only what their own dabs change.
        tex->TakeDirtyRect();
    }
    // Uses the texel's centre, hence the half. The object stays at the origin, so scaling alone
    // gives the world position.
    Vector3 WorldOfTexel(int x, int y) const {
        return SpherePoint((x + 0.5f) / tex->width(), (y + 0.5f) / tex->height()) * kScale;
    }
    // Compares all four bytes, so a change of alpha alone counts as well.
    bool Changed(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * tex->width() + x) * 4;
        return std::memcmp(&tex->pixels()[i], &tex->initialPixels()[i], 4) != 0;
    }
    // The slow recount that the texture's own running count, paintedTexels, is checked against.
    int64_t CountChanged() const {
        int64_t n = 0;
        for (int y = 0; y < tex->height(); ++y)
            for (int x = 0; x < tex->width(); ++x) n += Changed(x, y);
        return n;
    }
};

Quaternion Facing(const Vector3& p) { return math::FromToRotation(math::back, glm::normalize(p)); }

// Texels this far beyond the brush may still change: texel size plus the mesh's facets.
constexpr float kSlack = 0.12f;

}  // namespace

struct ReachCase {
    const char* name;
    bool decal;
    // Need not have unit length: the test normalises it before scaling it to the surface.
    Vector3 direction;
    float radius;
};

class PaintReach : public testing::TestWithParam<ReachCase> {};

TEST_P(PaintReach, ChangesTheTexelsWithinReachAndOnlyThose) {
    Shell s;
    const ReachCase& c = GetParam();
    const Vector3 hit = glm::normalize(c.direction) * Shell::kScale;
    SpherePainter sphere;
    DecalPainter decal;
    // The shared settings go through a base reference so that both brushes get the same ones. The
    // cast gives both arms of the conditional one type. Paint itself is called on the concrete
    // painter below.
    BasePainter& painter = c.decal ? static_cast<BasePainter&>(decal) : sphere;
    painter.targets.push_back(s.tex);
    painter.radius = c.radius;
    painter.hardness = 4;
    painter.blendMode = PaintBlendMode::EraseAlpha;
    const int64_t changed = c.decal ? decal.Paint(hit, Facing(hit)) : sphere.Paint(hit, Facing(hit));
    ASSERT_GT(changed, 0);

    int64_t counted = 0, missedInside = 0;
    for (int y = 0; y < s.tex->height(); ++y)
        for (int x = 0; x < s.tex->width(); ++x) {
            // Straight-line distance in world space, not along the surface, sorts the texels into
            // three zones. With radius 1.2, those nearer than 0.6 must change, those at 1.32 or
            // beyond must not, and the band between is left open because the brush fades towards
            // its edge.
            const float d = glm::distance(s.WorldOfTexel(x, y), hit);
            if (s.Changed(x, y)) {
                ++counted;
                EXPECT_LT(d, c.radius + kSlack) << x << "," << y;
            } else if (d < 0.5f * c.radius) {
                ++missedInside;
            }
        }
    // Three counts of the same thing must agree: the scan, what Paint returned, and the texture's
    // running total. They can be equal here because there is just one dab on a fresh texture.
    EXPECT_EQ(counted, changed);
    EXPECT_EQ(missedInside, 0);
    EXPECT_EQ(s.tex->paintedTexels(), counted);
}

// The seam case points along +x with a slightly negative z, so the dab covers columns at both the
// left and right edge of the texture. At a pole one small dab reaches texels in all columns.
INSTANTIATE_TEST_SUITE_P(Brushes, PaintReach,
                         testing::Values(ReachCase{"SphereOnEquator", false, {1, 0.1f, 0.3f}, 1.2f},
                                         ReachCase{"SphereNearPole", false, {0.1f, 1, 0.05f}, 1.8f},
                                         ReachCase{"DecalOnEquator", true, {-0.3f, -0.2f, 1}, 1.2f},
                                         ReachCase{"DecalAcrossTheSeam", true, {1, 0.05f, -0.001f}, 1.0f},
                                         ReachCase{"DecalAtThePole", true, {0, -1, 0}, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PaintableTexture, ClearRestoresTheInitialContent) {
    Shell s;
    DecalPainter decal;
    decal.targets.push_back(s.tex);
    decal.radius = 1.2f;
    decal.blendMode = PaintBlendMode::Multiply;
    decal.color = Color(0.1f, 0.1f, 0.1f, 1);
    for (const Vector3& d : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.3f, -0.2f, -1)})
        decal.Paint(glm::normalize(d) * Shell::kScale, Facing(d));
    ASSERT_GT(s.tex->paintedTexels(), 0);
    // Drops the rectangle left by the dabs, so the one taken after Clear can only come from the
    // restoring.
    s.tex->TakeDirtyRect();
    s.tex->Clear();
    EXPECT_EQ(s.tex->pixels(), s.tex->initialPixels());
    EXPECT_EQ(s.tex->paintedTexels(), 0);
    EXPECT_FALSE(s.tex->TakeDirtyRect().empty());  // the restored area goes up again
}

TEST(PaintableTexture, DirtyRectIsTheBoundOfTheChangedTexels) {
    Shell s;
    SpherePainter sphere;
    sphere.targets.push_back(s.tex);
    sphere.radius = 0.9f;
    sphere.blendMode = PaintBlendMode::AlphaBlend;
    sphere.color = Color(1, 0, 0, 1);
    // The two dabs lie on different sides of the sphere, so one rectangle has to grow to hold
    // both.
    sphere.Paint(Vector3(0.2f, 0.1f, 1) * Shell::kScale / glm::length(Vector3(0.2f, 0.1f, 1)), math::identity);
    sphere.Paint(Vector3(-1, 0.4f, 0.2f) * Shell::kScale / glm::length(Vector3(-1, 0.4f, 0.2f)), math::identity);
    // The box starts inside out, so the first changed texel sets all four sides. If nothing
    // changed, x1 stays -1 and the check after the scan stops the test.
    int x0 = s.tex->width(), y0 = s.tex->height(), x1 = -1, y1 = -1;
    for (int y = 0; y < s.tex->height(); ++y)
        for (int x = 0; x < s.tex->width(); ++x)
            if (s.Changed(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    ASSERT_GE(x1, 0);
    // x1 and y1 are the last changed column and row, so the size needs the extra 1.
    EXPECT_EQ(s.tex->TakeDirtyRect(), (PaintRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1}));
    // Taking the rectangle resets it: a second take without painting in between is empty.
    EXPECT_TRUE(s.tex->TakeDirtyRect().empty());
}

TEST(PaintableTexture, PaintedTexelsFollowOverlappingPaintsAndErasures) {
    Shell s;
    SpherePainter sphere;
    sphere.targets.push_back(s.tex);
    sphere.radius = 1.0f;
    // The two points are about 0.9 units apart and the brush radius is 1, so the dabs overlap. A
    // texel changed by both must count once.
    const Vector3 a = glm::normalize(Vector3(1, 0.2f, 0.1f)) * Shell::kScale;
    const Vector3 b = glm::normalize(Vector3(1, 0.35f, 0.2f)) * Shell::kScale;
    sphere.blendMode = PaintBlendMode::EraseAlpha;
    sphere.Paint(a, math::identity);
    sphere.blendMode = PaintBlendMode::Multiply;
    sphere.color = Color(0.2f, 0.2f, 0.2f);
    sphere.Paint(b, math::identity);
    EXPECT_EQ(s.tex->paintedTexels(), s.CountChanged());
    // Painting the initial colour back with full strength restores texels: the count drops.
    const int64_t before = s.tex->paintedTexels();
    sphere.blendMode = PaintBlendMode::Replace;
    sphere.color = Color(0.8f, 0.6f, 0.4f, 1.0f);
    // So high a hardness gives full strength over nearly the whole brush, which brings the bytes
    // back exactly to their initial values. A soft brush would leave many of them just short.
    sphere.hardness = 50;
    sphere.Paint(a, math::identity);
    EXPECT_LT(s.tex->paintedTexels(), before);
    // The running count has to go down for restored texels as well as up for changed ones, and
    // still match the recount.
    EXPECT_EQ(s.tex->paintedTexels(), s.CountChanged());
}

// Which texels can be back at their initial value is judged from the content's own
// range: content that replaces other content is not judged by the range of the old.
TEST(PaintableTexture, PaintedTexelsFollowNewContent) {
    Shell s;
    SpherePainter sphere;
    sphere.targets.push_back(s.tex);
    sphere.radius = 1.0f;
    const Vector3 a = glm::normalize(Vector3(1, 0.2f, 0.1f)) * Shell::kScale;
    sphere.blendMode = PaintBlendMode::EraseAlpha;
    sphere.Paint(a, math::identity);  // on the opaque content
    std::vector<uint8_t> clear(512 * 256 * 4);
    // The same colour as the first content, since 0.8, 0.6 and 0.4 of 255 are 204, 153 and 102,
    // but with alpha 0. From here on alpha is what tells painted texels from initial ones.
    for (size_t i = 0; i < clear.size(); i += 4) clear[i] = 204, clear[i + 1] = 153, clear[i + 2] = 102, clear[i + 3] = 0;
    ASSERT_TRUE(s.tex->SetContent(512, 256, clear));
    sphere.blendMode = PaintBlendMode::Replace;
    // Matches the new content in colour but has alpha 1, so this dab changes texels through their
    // alpha.
    sphere.color = Color(0.8f, 0.6f, 0.4f, 1.0f);
    sphere.hardness = 50;
    sphere.Paint(a, math::identity);
    const int64_t shown = s.tex->paintedTexels();
    ASSERT_GT(shown, 0);
    // Erased again at full strength, the middle is back at the transparent content.
    sphere.blendMode = PaintBlendMode::EraseAlpha;
    sphere.Paint(a, math::identity);
    // Only the middle is erased completely. Texels at the rim keep some alpha and still count, so
    // the total falls below half and not to zero.
    EXPECT_LT(s.tex->paintedTexels(), shown / 2);
    EXPECT_EQ(s.tex->paintedTexels(), s.CountChanged());
}

struct BlendCase {
    const char* name;
    PaintBlendMode mode;
    Color color;
    // These hold only a direction, -1, 0 or +1, so the test does not depend on the exact strength
    // of the brush.
    int rgbSign;    // expected change of red at the centre
    int alphaSign;  // expected change of alpha at the centre
};

class PaintBlend : public testing::TestWithParam<BlendCase> {};

TEST_P(PaintBlend, MovesTheChannelsTheModeNames) {
    // Built without an object or world, so the sphere keeps radius 1 and the brush radius is small
    // to suit. Starting at half in every channel leaves room to move both up and down.
    PaintableTexture tex(64, 32, Color(0.5f, 0.5f, 0.5f, 0.5f));
    tex.SetMesh(PaintMesh::UvSphere(32, 16));
    SpherePainter p;
    p.targets.push_back(&tex);
    p.radius = 0.3f;
    const BlendCase& c = GetParam();
    p.blendMode = c.mode;
    p.color = c.color;
    // The world position of the centre of texel (32, 16), which puts the texel read below in the
    // middle of the brush, where it is strongest.
    const Vector3 hit = SpherePoint((32 + 0.5f) / 64, (16 + 0.5f) / 32);
    ASSERT_GT(p.Paint(hit, math::identity), 0);
    const uint8_t* now = tex.PixelPtr(32, 16);
    const uint8_t* was = tex.initialPixels().data() + (16 * 64 + 32) * 4;
    // Gives 1, 0 or -1 by subtracting two comparisons.
    auto sign = [](int d) { return (d > 0) - (d < 0); };
    EXPECT_EQ(sign(now[0] - was[0]), c.rgbSign);
    EXPECT_EQ(sign(now[3] - was[3]), c.alphaSign);
}

// Blending towards opaque red raises alpha from one half as well as red, and replacing with all
// zeros lowers both. Erasing must leave red alone, and multiplying must leave alpha alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, PaintBlend,
    testing::Values(BlendCase{"EraseAlpha", PaintBlendMode::EraseAlpha, Color(1, 1, 1, 1), 0, -1},
                    BlendCase{"MultiplyDarkens", PaintBlendMode::Multiply, Color(0.1f, 0.1f, 0.1f, 1), -1, 0},
                    BlendCase{"AlphaBlendTowardsColour", PaintBlendMode::AlphaBlend, Color(1, 0, 0, 1), +1, +1},
                    BlendCase{"ReplaceTakesAlphaToo", PaintBlendMode::Replace, Color(0, 0, 0, 0), -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecalPainter, TheMaskShapesTheDecal) {
    Shell s;
    auto mask = std::make_shared<PaintMask>();
    mask->width = 8;
    mask->height = 8;
    mask->values.assign(64, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) mask->values[y * 8 + x] = 255;  // right half only
    DecalPainter decal;
    decal.targets.push_back(s.tex);
    decal.radius = 1.2f;
    decal.hardness = 8;
    decal.blendMode = PaintBlendMode::EraseAlpha;
    decal.shape = mask;
    const Vector3 hit(0, 0, Shell::kScale);
    const Quaternion rot = Facing(hit);
    ASSERT_GT(decal.Paint(hit, rot), 0);
    // The decal's own x axis in world space, which is the direction the mask's columns run in.
    const Vector3 decalX = rot * math::right;
    // Texels up to 0.15 units left of the middle are counted as right, which leaves room for the
    // soft step between mask columns.
    int64_t onLeft = 0, onRight = 0;
    for (int y = 0; y < s.tex->height(); ++y)
        for (int x = 0; x < s.tex->width(); ++x)
            if (s.Changed(x, y)) {
                (glm::dot(s.WorldOfTexel(x, y) - hit, decalX) < -0.15f ? onLeft : onRight)++;
            }
    EXPECT_EQ(onLeft, 0);
    EXPECT_GT(onRight, 100);
}

TEST(DecalPainter, DoesNotPaintThroughToTheFarSide) {
    Shell s;
    DecalPainter decal;
    decal.targets.push_back(s.tex);
    decal.radius = 1.2f;
    decal.blendMode = PaintBlendMode::EraseAlpha;
    const Vector3 hit(Shell::kScale, 0, 0);
    ASSERT_GT(decal.Paint(hit, Facing(hit)), 0);
    for (int y = 0; y < s.tex->height(); ++y)
        for (int x = 0; x < s.tex->width(); ++x) {
            if (s.Changed(x, y)) {
                // The hit is on the +x side, so a changed texel with negative x would be on the
                // far wall, which lies straight behind the decal's plane.
                ASSERT_GT(s.WorldOfTexel(x, y).x, 0.0f);
            }
        }
}

struct NoPaintCase {
    const char* name;
    float radius;
    float opacity;
    bool preview;
    Vector3 where;
};

class PaintNothing : public testing::TestWithParam<NoPaintCase> {};

TEST_P(PaintNothing, LeavesTheTextureAlone) {
    Shell s;
    SpherePainter p;
    p.targets.push_back(s.tex);
    const NoPaintCase& c = GetParam();
    p.radius = c.radius;
    p.opacity = c.opacity;
    // The return value, the pixels and the dirty rectangle are all checked, because a dab that
    // changes nothing must not cause an upload either.
    EXPECT_EQ(p.Paint(c.where, math::identity, c.preview), 0);
    EXPECT_EQ(s.tex->pixels(), s.tex->initialPixels());
    EXPECT_TRUE(s.tex->TakeDirtyRect().empty());
}

// NaN gets cases of its own because each ordered comparison with it is false, so a test such as
// radius <= 0 does not catch it. The far point is 50 units out with radius 1, while the surface
// ends at 5.51.
INSTANTIATE_TEST_SUITE_P(Cases, PaintNothing,
                         testing::Values(NoPaintCase{"Preview", 1, 1, true, {0, 0, 5.51f}},
                                         NoPaintCase{"ZeroRadius", 0, 1, false, {0, 0, 5.51f}},
                                         NoPaintCase{"NaNRadius", NAN, 1, false, {0, 0, 5.51f}},
                                         NoPaintCase{"ZeroOpacity", 1, 0, false, {0, 0, 5.51f}},
                                         NoPaintCase{"FarAway", 1, 1, false, {0, 0, 50}},
                                         NoPaintCase{"NaNPoint", 1, 1, false, {NAN, 0, 5.51f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BasePainter, PaintsEveryLiveTargetAndSkipsDestroyedOnes) {
    Shell a, b;
    SpherePainter p;
    p.targets = {a.tex, b.tex};
    p.radius = 1;
    p.blendMode = PaintBlendMode::EraseAlpha;
    const Vector3 hit(0, 0, Shell::kScale);
    const int64_t both = p.Paint(hit, math::identity);
    EXPECT_EQ(both, a.tex->paintedTexels() + b.tex->paintedTexels());
    EXPECT_GT(b.tex->paintedTexels(), 0);
    // The painter's target list is left as it is and still names the destroyed texture, which
    // Paint has to notice by itself.
    b.world.Destroy(b.obj);
    // Restores the first shell, because erasing alpha that is already gone would change few texels
    // or none.
    a.tex->Clear();
    const int64_t onlyA = p.Paint(hit, math::identity);
    EXPECT_GT(onlyA, 0);
    EXPECT_EQ(onlyA, a.tex->paintedTexels());
}

TEST(PaintableTexture, RefusesContentOfTheWrongSize) {
    PaintableTexture tex(4, 4);
    // 4 x 4 texels need 64 bytes and only 10 are given. The refusal must leave the old size and
    // pixels in place, which the next two lines check.
    EXPECT_FALSE(tex.SetContent(4, 4, std::vector<uint8_t>(10)));
    EXPECT_EQ(tex.width(), 4);
    EXPECT_EQ(tex.pixels().size(), 64u);
    EXPECT_TRUE(tex.SetContent(2, 2, std::vector<uint8_t>(16, 7)));
    // Accepted content also becomes the new initial content, the state that Clear and the painted
    // count go by.
    EXPECT_EQ(tex.initialPixels(), std::vector<uint8_t>(16, 7));
}

// What a run of dabs leaves on a shell, pinned to the values the painter has always given:
// the texel loop is tuned for speed, and these catch any change a player could see (a
// rounding step, a skipped texel, a mask sampled at the wrong place). Each case paints over
// its own marks, across the seam and at a pole, on a patterned texture, so every blend
// meets texels that are neither the initial content nor fully painted. The big sphere
// reaches enough texels to be shared among threads.
struct DabRunCase {
    const char* name;
    PaintShape shape;
    bool masked;
    PaintBlendMode mode;
    float radius, hardness, opacity;
    Color color;
    uint64_t pixelHash;
    // The first sums what each dab returned, so a texel hit by two dabs counts twice. The second
    // counts texels that differ at the end, each once, and is therefore smaller.
    int64_t changed, painted;
    bool opaque = false;  // the pattern's alpha is 255 everywhere instead of varying
};

class PaintDabRun : public testing::TestWithParam<DabRunCase> {};

struct DabRunResult {
    uint64_t hash = 0;
    // The differing total is recounted from the bytes against the pattern and does not rely on the
    // texture's own bookkeeping.
    int64_t changed = 0, painted = 0, differing = 0;
};

// The case's run of dabs on a patterned shell, painted at once or queued for the worker.
DabRunResult RunDabs(const DabRunCase& c, bool deferred) {
    constexpr int kW = 512, kH = 256;
    PaintableTexture tex(kW, kH);
    tex.deferPainting = deferred;
    std::vector<uint8_t> pattern(kW * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &pattern[(y * kW + x) * 4];
            // The casts wrap at 256. At x = 100, y = 10 red is 710 - 512 = 198, and alpha is 255 -
            // 110 % 64 = 209. Alpha stays between 192 and 255, so erasing always has something to
            // take.
            p[0] = static_cast<uint8_t>(x * 7 + y), p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = c.opaque ? 255 : static_cast<uint8_t>(255 - (x + y) % 64);
        }
    EXPECT_TRUE(tex.SetContent(kW, kH, pattern));
    // There is no object here, so the scale a Shell gets from its transform is passed in by hand.
    tex.SetLocalToWorld(glm::scale(Matrix4(1.0f), Vector3(Shell::kScale)));
    tex.SetMesh(PaintMesh::UvSphere(64, 32));

    auto mask = std::make_shared<PaintMask>();
    mask->width = mask->height = 24;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const float u = (x + 0.5f) / 12 - 1, v = (y + 0.5f) / 12 - 1, r = std::sqrt(u * u + v * v);
            // A disc of radius 0.85 with a ramp at its edge, made uneven by the sine. Near the
            // centre the sum is far above 1 and is clamped to 255, in the corners it is negative
            // and gives 0, and the values between test how the mask is sampled.
            const float m = std::clamp((0.85f - r) * 6 + 0.2f * std::sin(9 * u), 0.0f, 1.0f);
            mask->values.push_back(static_cast<uint8_t>(m * 255));
        }
    PaintBrush b;
    b.shape = c.shape;
    b.radius = c.radius;
    b.hardness = c.hardness;
    b.opacity = c.opacity;
    b.color = c.color;
    b.blendMode = c.mode;
    if (c.masked) b.mask = mask;
    mask.reset();  // a queued decal holds its own share of the mask
    // The first, third and last spots are the same and the second lies close by, so later dabs
    // land on texels already painted. The fifth is almost at the +y pole.
    const Vector3 spots[] = {{1, 0.1f, 0.3f}, {1, 0.15f, 0.32f}, {1, 0.1f, 0.3f}, {-1, 0.05f, -0.001f},
                             {0.02f, 1, 0.01f}, {-0.4f, -0.7f, 0.5f}, {1, 0.1f, 0.3f}};
    DabRunResult out;
    for (const Vector3& d : spots) {
        b.position = glm::normalize(d) * Shell::kScale;
        // Rolls the decal about its own z axis by 0.3 radians times the direction's x, so a mask
        // is sampled at different angles from spot to spot.
        b.rotation = Facing(d) * glm::angleAxis(0.3f * d.x, Vector3(0, 0, 1));
        // A queued dab returns 0, so in a deferred run this sum stays 0.
        out.changed += tex.Paint(b);
    }
    // Drops this function's last hold on the mask while decals may still be queued, so the queue
    // has to keep the mask alive itself.
    b.mask.reset();
    out.hash = 1469598103934665603ull;
    // Each byte is xored in and the result multiplied, wrapping at 64 bits, so the hash depends on
    // where a byte is as well as on its value. The pinned values hold only for this start value
    // and multiplier.
    for (uint8_t v : tex.pixels()) out.hash = (out.hash ^ v) * 1099511628211ull;
    out.painted = tex.paintedTexels();
    for (size_t i = 0; i < pattern.size(); i += 4) out.differing += std::memcmp(&tex.pixels()[i], &pattern[i], 4) != 0;
    return out;
}

TEST_P(PaintDabRun, LeavesTheTexelsItAlwaysHas) {
    const DabRunCase& c = GetParam();
    const DabRunResult r = RunDabs(c, false);
    EXPECT_EQ(r.hash, c.pixelHash);
    EXPECT_EQ(r.changed, c.changed);
    EXPECT_EQ(r.painted, c.painted);
    // Compares the count kept up while painting with the full recount, so a slip in the
    // bookkeeping shows even when the pixels are right.
    EXPECT_EQ(r.painted, r.differing);
}

// Queued for the worker, the same dabs leave the same bytes; Paint cannot count them yet.
TEST_P(PaintDabRun, LeavesTheSameTexelsWhenDeferred) {
    const DabRunCase& c = GetParam();
    const DabRunResult r = RunDabs(c, true);
    EXPECT_EQ(r.hash, c.pixelHash);
    // Zero by rule: the texels have not been painted when Paint returns. The count is complete
    // once the queue has been applied.
    EXPECT_EQ(r.changed, 0);
    EXPECT_EQ(r.painted, c.painted);
    EXPECT_EQ(r.painted, r.differing);
}

// The plain loops (a processor without AVX2) leave the same bytes as the wide ones.
TEST_P(PaintDabRun, LeavesTheSameTexelsWithThePlainLoops) {
    const DabRunCase& c = GetParam();
    // The switch is global, so the destructor turns it back on however the test ends. Otherwise
    // the tests that follow would run on the plain loops too.
    struct PlainLoops {
        PlainLoops() { AllowAvx2(false); }
        ~PlainLoops() { AllowAvx2(true); }
    } plain;
    // Both ways are run because the immediate dabs and the worker's must each follow the switch.
    for (const bool deferred : {false, true}) {
        const DabRunResult r = RunDabs(c, deferred);
        EXPECT_EQ(r.hash, c.pixelHash) << (deferred ? "deferred" : "immediate");
        EXPECT_EQ(r.painted, c.painted) << (deferred ? "deferred" : "immediate");
    }
}

// The hashes and counts belong to this exact pattern, mask, list of spots and roll. Changing any
// of those in RunDabs changes all of them, without the painter having changed at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaintDabRun,
    testing::Values(
        DabRunCase{"SphereScorch", PaintShape::Sphere, false, PaintBlendMode::Multiply, 1.6f, 1, 0.9f,
                   Color(0.2f, 0.1f, 0.05f, 1), 9085115012836585454ull, 23675, 18538},
        DabRunCase{"SphereErase", PaintShape::Sphere, false, PaintBlendMode::EraseAlpha, 1.1f, 4, 1, Color(0, 0, 0, 1),
                   2489095611093338834ull, 13269, 11407},
        DabRunCase{"SphereReplaceSoft", PaintShape::Sphere, false, PaintBlendMode::Replace, 0.9f, 0.5f, 0.7f,
                   Color(0.8f, 0.6f, 0.4f, 0.3f), 1348430820606195804ull, 10312, 8765},
        DabRunCase{"BigSphereAlphaBlend", PaintShape::Sphere, false, PaintBlendMode::AlphaBlend, 4.5f, 2, 0.8f,
                   Color(0.1f, 0.9f, 0.3f, 0.6f), 1182386013810079948ull, 139454, 88615},
        DabRunCase{"CraterDecalErase", PaintShape::Decal, true, PaintBlendMode::EraseAlpha, 1.2f, 1, 1,
                   Color(0, 0, 0, 1), 13320062359948071488ull, 13131, 10928},
        DabRunCase{"CraterDecalMultiply", PaintShape::Decal, true, PaintBlendMode::Multiply, 1.3f, 3, 0.6f,
                   Color(0.3f, 0.2f, 0.1f, 1), 5667846492037057131ull, 14725, 12109},
        DabRunCase{"RoundDecalErase", PaintShape::Decal, false, PaintBlendMode::EraseAlpha, 1.2f, 1, 1,
                   Color(0, 0, 0, 1), 9757114576386684426ull, 15671, 12804},
        DabRunCase{"RoundDecalAlphaBlend", PaintShape::Decal, false, PaintBlendMode::AlphaBlend, 1.0f, 6, 1,
                   Color(1, 0.2f, 0, 0.5f), 17010004776769374277ull, 12128, 10145},
        DabRunCase{"BigDecalReplace", PaintShape::Decal, true, PaintBlendMode::Replace, 3.5f, 1.5f, 0.9f,
                   Color(0.05f, 0.05f, 0.1f, 0.8f), 14569681409382566461ull, 74208, 52387},
        // On opaque content an erased texel can never be back at its initial value, and the
        // loop leaves the initial content unread.
        DabRunCase{"SphereEraseOpaque", PaintShape::Sphere, false, PaintBlendMode::EraseAlpha, 1.1f, 4, 1,
                   Color(0, 0, 0, 1), 10152488861648523408ull, 13282, 11407, true},
        DabRunCase{"CraterDecalEraseOpaque", PaintShape::Decal, true, PaintBlendMode::EraseAlpha, 1.2f, 1, 1,
                   Color(0, 0, 0, 1), 15890822032427933954ull, 13153, 10940, true},
        DabRunCase{"RoundDecalEraseOpaque", PaintShape::Decal, false, PaintBlendMode::EraseAlpha, 1.2f, 1, 1,
                   Color(0, 0, 0, 1), 6256262989083243647ull, 15674, 12804, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Shells that wear the same mesh at the same size share one position map; one whose mesh or
// size differs in the least must get its own. Each case paints the same dab on a texture
// whose map came from the kept ones and on one built with nothing kept: same bytes.
struct SharedMapCase {
    const char* name;
    int width, height;
    // One is a full turn, so 0.25 moves the mesh a quarter of the way around the texture while its
    // vertices and the size stay the same.
    float uShift;  // added to every u of the mesh
};

class PaintSharedMap : public testing::TestWithParam<SharedMapCase> {};

TEST_P(PaintSharedMap, PaintsWhatAFreshlyBuiltMapPaints) {
    const SharedMapCase& c = GetParam();
    auto painted = [&](bool fresh) {
        // Emptying the store first forces a new map to be built, which gives the reference result.
        if (fresh) PositionMap::ClearShared();
        PaintMesh mesh = PaintMesh::UvSphere(64, 32);
        for (Vector2& uv : mesh.uvs) uv.x += c.uShift;
        PaintableTexture tex(c.width, c.height, Color(0.8f, 0.6f, 0.4f, 1.0f));
        tex.SetLocalToWorld(glm::scale(Matrix4(1.0f), Vector3(Shell::kScale)));
        tex.SetMesh(mesh);
        PaintBrush b;
        b.position = glm::normalize(Vector3(0.3f, 0.2f, 1)) * Shell::kScale;
        b.radius = 0.9f;
        b.color = Color(0.1f, 0.1f, 0.1f, 1);
        b.blendMode = PaintBlendMode::Multiply;
        EXPECT_GT(tex.Paint(b), 0);
        // Returns the number of mapped texels with the pixels, so a wrong map shows even where
        // this one dab does not reach.
        return std::make_pair(tex.mappedTexelCount(), tex.pixels());
    };
    // Every case first keeps the plain mesh's map at 128x64, then asks for its own.
    PositionMap::ClearShared();
    {
        // The block ends this texture before the comparison starts, so a later match cannot rest
        // on the texture itself still being there.
        PaintableTexture first(128, 64);
        first.SetMesh(PaintMesh::UvSphere(64, 32));
    }
    // This must run before the fresh one, which empties the store and with it the map that was
    // kept on purpose.
    const auto shared = painted(false);
    const auto fresh = painted(true);
    EXPECT_EQ(shared.first, fresh.first);
    EXPECT_TRUE(shared.second == fresh.second);
}

// Apart from the first, each case differs from the kept 128 x 64 map in just one property: width,
// height or the uvs. A lookup that ignored that property would hand back the wrong map.
INSTANTIATE_TEST_SUITE_P(Cases, PaintSharedMap,
                         testing::Values(SharedMapCase{"SameMeshAndSize", 128, 64, 0.0f},
                                         SharedMapCase{"OtherWidth", 96, 64, 0.0f},
                                         SharedMapCase{"OtherHeight", 128, 48, 0.0f},
                                         SharedMapCase{"MeshMovedAQuarterTurn", 128, 64, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A run of big and small dabs of every shape, mask and blend mode at scattered spots of a
// Shell, enough work that a worker is still busy with it when the run has been queued.
void PaintRun(PaintableTexture& t, int dabs, uint32_t seed) {
    // Built once and shared by all calls. Since 37 is odd, i * 37 % 256 takes every byte value
    // exactly once over the 256 entries.
    static const std::shared_ptr<const PaintMask> mask = [] {
        auto m = std::make_shared<PaintMask>();
        m->width = m->height = 16;
        for (int i = 0; i < 256; ++i) m->values.push_back(static_cast<uint8_t>(i * 37 % 256));
        return m;
    }();
    uint32_t state = seed;
    auto next = [&] {
        // A small generator of its own, so a seed gives the same dabs in both runs that are
        // compared. The state wraps at 32 bits. Its top 24 bits divided by 2 to the 24th give a
        // float from 0 up to but not including 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / (1 << 24);
    };
    for (int i = 0; i < dabs; ++i) {
        const Vector3 d(next() * 2 - 1, next() * 2 - 1, next() * 2 - 1);
        // A very short vector has no reliable direction. The skip depends only on the seed, so
        // both runs skip the same dabs.
        if (glm::length(d) < 0.1f) continue;
        PaintBrush b;
        b.position = glm::normalize(d) * Shell::kScale;
        b.rotation = Facing(d);
        b.shape = i % 2 ? PaintShape::Decal : PaintShape::Sphere;
        // i % 4 == 1 is always odd, so a mask is only ever given to a decal.
        if (i % 4 == 1) b.mask = mask;
        // Every third dab is big. Set against the other cycles of two and four, this pairs each
        // shape and blend mode with both radii.
        b.radius = i % 3 == 0 ? 4.0f : 1.2f;
        b.blendMode = static_cast<PaintBlendMode>(i % 4);
        b.color = Color(next(), next(), next(), next());
        b.opacity = 0.5f + 0.5f * next();
        b.hardness = 0.5f + 3 * next();
        t.Paint(b);
    }
}

struct PaintState {
    std::vector<uint8_t> pixels;
    int64_t painted;
    PaintRect dirty;
    PixelRect upload;
};

// Reading the state also uses it up, because TakeDirtyRect resets the paint rectangle. Call it
// once, at the end of a run.
PaintState StateOf(PaintableTexture& t) {
    PaintState s;
    s.painted = t.paintedTexels();
    s.dirty = t.TakeDirtyRect();
    s.upload = t.texture() ? t.texture()->dirtyRect() : PixelRect{};
    s.pixels = t.pixels();
    return s;
}

std::vector<uint8_t> Stripes(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    // i / 4 is the texel and i % 4 the channel. The largest value is 28 * 8 + 3 = 227, so nothing
    // wraps, and with 29 stripes to a cycle the pattern does not line up with widths that are
    // powers of two.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i / 4 % 29 * 8 + i % 4);
    return rgba;
}

}  // namespace

// Whatever reads, resets or reshapes a deferred texture while dabs are still queued meets
// them applied: each case queues a run of dabs, takes its step with them pending, paints a
// few more, and must end exactly where the same script painted at once ends.
struct PendingCase {
    const char* name;
    void (*step)(PaintableTexture&);
};

class DeferredPaint : public testing::TestWithParam<PendingCase> {};

TEST_P(DeferredPaint, EndsWhereImmediatePaintingEnds) {
    auto run = [&](bool deferred) {
        Shell shell;
        shell.tex->deferPainting = deferred;
        // While the worker is held, all 40 dabs stay queued, so paintPending is certain to be true
        // in the deferred run and the step meets unfinished work.
        BackgroundWorkerHold hold;
        PaintRun(*shell.tex, 40, 7);
        EXPECT_EQ(shell.tex->paintPending(), deferred);
        // Released before the step, because a step that waits for the queue would never return
        // with the worker held.
        hold.Release();
        GetParam().step(*shell.tex);
        // Dabs after the step show that the texture still paints correctly, beyond having settled
        // once.
        PaintRun(*shell.tex, 6, 11);
        return StateOf(*shell.tex);
    };
    const PaintState now = run(false), deferred = run(true);
    EXPECT_GT(now.painted, 0);
    EXPECT_EQ(deferred.painted, now.painted);
    // Pixels alone would not show a rectangle that is too large or too small, which would upload
    // too much or leave old texels on screen.
    EXPECT_EQ(deferred.dirty, now.dirty);
    EXPECT_EQ(deferred.upload, now.upload);
    EXPECT_TRUE(deferred.pixels == now.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeferredPaint,
    testing::Values(PendingCase{"ManyDabsThenRead", [](PaintableTexture&) {}},
                    PendingCase{"Clear", [](PaintableTexture& t) { t.Clear(); }},
                    PendingCase{"TakeDirtyRect", [](PaintableTexture& t) { t.TakeDirtyRect(); }},
                    PendingCase{"NewContent",
                                [](PaintableTexture& t) { t.SetContent(t.width(), t.height(), Stripes(t.width(), t.height())); }},
                    PendingCase{"NewContentOfAnotherSize",
                                [](PaintableTexture& t) {
                                    t.SetContent(256, 128, Stripes(256, 128));
                                    // The new content has another size, so the mesh is given again
                                    // before the run goes on painting.
                                    t.SetMesh(PaintMesh::UvSphere(64, 32));
                                }},
                    PendingCase{"NewMesh", [](PaintableTexture& t) { t.SetMesh(PaintMesh::UvSphere(40, 20)); }},
                    PendingCase{"Copied",
                                [](PaintableTexture& t) {
                                    // The copy is made with dabs possibly still queued on the
                                    // source and must hold them already applied.
                                    const PaintableTexture copy(t);
                                    EXPECT_TRUE(copy.pixels() == t.pixels());
                                    EXPECT_EQ(copy.paintedTexels(), t.paintedTexels());
                                }},
                    PendingCase{"SwitchedToImmediate", [](PaintableTexture& t) { t.deferPainting = false; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A texture that goes with dabs queued applies them first and leaves its render texture
// (which a material may keep) finished and no longer pointing back at it.
TEST(DeferredPaint, ATextureThatGoesWithDabsQueuedAppliesThemFirst) {
    // The texture goes in one of two ways, with its object destroyed by the world or as a
    // standalone texture whose owner is reset. Only the render texture, held by the shared
    // pointer, outlives it.
    auto painted = [](bool deferred, bool inWorld) {
        std::shared_ptr<Texture> kept;
        if (inWorld) {
            Shell shell;
            shell.tex->deferPainting = deferred;
            kept = shell.tex->texture();
            BackgroundWorkerHold hold;
            PaintRun(*shell.tex, 40, 5);
            EXPECT_EQ(shell.tex->paintPending(), deferred);
            // The worker has to be free before the texture is destroyed, since destruction waits
            // for the queued dabs.
            hold.Release();
            shell.world.Destroy(shell.obj);
        } else {
            auto tex = std::make_unique<PaintableTexture>(512, 256, Color(0.8f, 0.6f, 0.4f, 1.0f));
            tex->SetLocalToWorld(glm::scale(Matrix4(1.0f), Vector3(Shell::kScale)));
            tex->SetMesh(PaintMesh::UvSphere(64, 32));
            tex->deferPainting = deferred;
            kept = tex->texture();
            BackgroundWorkerHold hold;
            PaintRun(*tex, 40, 5);
            EXPECT_EQ(tex->paintPending(), deferred);
            hold.Release();
            tex.reset();
        }
        // This hook leads back to the texture that is now gone, so it must be empty before anyone
        // reads the kept pixels.
        EXPECT_TRUE(kept->finishWrites == nullptr);
        return kept->pixels();
    };
    // Immediate painting without a world is the reference for both deferred ways.
    const std::vector<uint8_t> now = painted(false, false);
    EXPECT_TRUE(painted(true, false) == now);
    EXPECT_TRUE(painted(true, true) == now);
}

// In a world that batches, a queued dab leaves a sleeping painter asleep until the frame's
// next flush, or until something waits for it; without the batch it wakes at once.
TEST(DeferredPainting, ABatchedDabRunsAtTheFramesFlushOrWhenWaitedFor) {
    using namespace std::chrono_literals;
    BackgroundWorker& worker = BackgroundWorker::Get();
    auto doneWithin = [&](uint64_t ticket) {
        // Polls for at most 400 x 5 ms, two seconds, so a job that never runs fails the test
        // instead of hanging it.
        for (int i = 0; i < 400 && !worker.Done(ticket); ++i) std::this_thread::sleep_for(5ms);
        return worker.Done(ticket);
    };
    auto postOnceAsleep = [&] {
        std::this_thread::sleep_for(40ms);  // the painter runs dry and goes to sleep
        // An empty job is enough, because the test looks only at when the worker wakes up and runs
        // it, through its ticket.
        return worker.Post([] {});
    };
    // Waits for whatever earlier tests queued, so the worker really is idle when the timing
    // starts.
    worker.Wait(worker.Post([] {}));
    {
        World world;
        // Asking the world for this service creates it, and that turns batching on for as long as
        // this world lives.
        world.Service<BackgroundFrameBatch>();
        const uint64_t flushed = postOnceAsleep();
        // Gives a worker that was woken too early time to finish the job, so the check below would
        // catch it.
        std::this_thread::sleep_for(40ms);
        EXPECT_FALSE(worker.Done(flushed));
        world.Step(1 / 60.0f);
        EXPECT_TRUE(doneWithin(flushed));

        const uint64_t waited = postOnceAsleep();
        std::this_thread::sleep_for(40ms);
        EXPECT_FALSE(worker.Done(waited));
        // Waiting must wake the worker by itself: no step runs between the post and here, so a
        // worker that relied on the flush alone would block forever.
        worker.Wait(waited);
        EXPECT_TRUE(worker.Done(waited));

        // The block ends with this job still queued, so the world and its batch are destroyed with
        // work outstanding.
        const uint64_t left = postOnceAsleep();  // still queued when the world goes
        EXPECT_FALSE(worker.Done(left));
    }
    // With the batching world gone, a new job has to run without any flush.
    EXPECT_TRUE(doneWithin(worker.Post([] {})));
}
