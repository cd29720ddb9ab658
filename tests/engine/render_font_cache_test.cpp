// The baked font atlas kept on disk: a second start reads what the first baked, and any
// file that is not exactly a good atlas of this font is baked over.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/Overlay2D.h"
#include "engine/render/Texture.h"
#include "support/ByteFile.h"
#include "support/ScratchFolder.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTtf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Everything text drawing reads from a font: metrics, layout and the atlas.
void ExpectSameFont(const Font& a, const Font& b) {
    const std::string text = "Ruinbox: 12 AVA Wo, \xE2\x80\xA6 \xE2\x82\xAC";
    EXPECT_EQ(a.Measure(text, 31), b.Measure(text, 31));
    EXPECT_EQ(a.LineHeight(20), b.LineHeight(20));
    std::vector<OverlayQuad> qa, qb;
    a.Layout(text, 24, {3, 40}, Color(1, 1, 1), qa);
    b.Layout(text, 24, {3, 40}, Color(1, 1, 1), qb);
    ASSERT_EQ(qa.size(), qb.size());
    for (size_t i = 0; i < qa.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(qa[i].corners[k], qb[i].corners[k]);
            EXPECT_EQ(qa[i].uv[k], qb[i].uv[k]);
        }
    ASSERT_EQ(a.atlas()->width(), b.atlas()->width());
    ASSERT_EQ(a.atlas()->height(), b.atlas()->height());
    EXPECT_TRUE(a.atlas()->pixels() == b.atlas()->pixels());
}

class FontCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.made());
        if (!fs::exists(kTtf)) GTEST_SKIP() << "no DejaVu Sans";
        Font::SetCacheDirectory({});
        baked = Font::FromFile(kTtf);  // no cache: the reference bake
        ASSERT_TRUE(baked);
        Font::SetCacheDirectory(dir);
    }
    void TearDown() override { Font::SetCacheDirectory({}); }
    fs::path file() const { return dir / "DejaVuSans.atlas"; }

    ScratchFolder scratch{"ruinbox-fontcache"};
    const fs::path dir = scratch.path();
    std::unique_ptr<Font> baked;
};

}  // namespace

TEST_F(FontCache, TheSecondFontReadsTheAtlasTheFirstBaked) {
    auto first = Font::FromFile(kTtf);
    ASSERT_TRUE(first);
    ASSERT_TRUE(fs::exists(file()));
    ExpectSameFont(*baked, *first);
    const std::vector<char> good = ReadBytes(file());

    // A mark in the stored atlas (the top right texel, empty in a bake) shows the second
    // font took its atlas from the file rather than baking.
    std::vector<char> marked = good;
    marked.back() = 77;
    WriteBytes(file(), marked);
    auto second = Font::FromFile(kTtf);
    ASSERT_TRUE(second);
    const Texture& atlas = *second->atlas();
    EXPECT_EQ(const_cast<Texture&>(atlas).PixelPtr(atlas.width() - 1, atlas.height() - 1)[3], 77);
    EXPECT_EQ(ReadBytes(file()), marked);  // a good file is left alone
    const std::string text = "Ruinbox";
    EXPECT_EQ(second->Measure(text, 40), baked->Measure(text, 40));

    // Without a cache folder nothing is read or written.
    fs::remove(file());
    Font::SetCacheDirectory({});
    auto uncached = Font::FromFile(kTtf);
    ASSERT_TRUE(uncached);
    ExpectSameFont(*baked, *uncached);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(FontCache, AFileThatIsNotAGoodAtlasOfThisFontIsBakedOver) {
    ASSERT_TRUE(Font::FromFile(kTtf));
    const std::vector<char> good = ReadBytes(file());
    ASSERT_GT(good.size(), 64u);
    auto with = [&](size_t at, const void* bytes, size_t n) {
        std::vector<char> b = good;
        std::memcpy(b.data() + at, bytes, n);
        return b;
    };
    const uint32_t huge = 0xFFFFFFFFu, otherFormat = 2;
    const float nan = std::numeric_limits<float>::quiet_NaN(), outside = 1.5f;
    const uint64_t otherKey = 0x1234;
    const int32_t zero = 0;
    // Offsets: magic 0, format 4, key 8, width 16, height 20, metrics 24, glyph count 36,
    // then per glyph its code point, a visible flag and nine floats (the last four uvs).
    struct Case {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut short", std::vector<char>(good.begin(), good.end() - 1)},
        {"one byte more", [&] { auto b = good; b.push_back(0); return b; }()},
        {"other magic", with(0, "RBFX", 4)},
        {"other format", with(4, &otherFormat, 4)},
        {"other key", with(8, &otherKey, 8)},
        {"no width", with(16, &zero, 4)},
        {"huge height", with(20, &huge, 4)},
        {"ascent not a number", with(24, &nan, 4)},
        {"glyph count past the limit", with(36, &huge, 4)},
        {"visible flag not 0 or 1", with(40 + 4, "\x07", 1)},
        {"uv outside the atlas", with(40 + 5 + 5 * 4, &outside, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(file(), c.bytes);
        auto font = Font::FromFile(kTtf);
        ASSERT_TRUE(font);
        ExpectSameFont(*baked, *font);
        EXPECT_EQ(ReadBytes(file()), good);  // baked over with a good file
    }
}
