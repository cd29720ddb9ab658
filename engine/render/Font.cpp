/*
 * Turns a TrueType file into a distance-field atlas and lays UTF-8 text out as quads that sample
 * it. FromFile reads the bytes and hands them to Build, which fills a cache entry either from disk
 * or through Bake; both routes end in the same unpacking into texture, glyph table and kerning
 * table. Stored metrics are in pixels at the bake size and get scaled by px / kBakeSize when text
 * is measured or placed. Measure and Layout walk the string by the same rules, so a change to one
 * needs the same change in the other.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>
#include <tbb/parallel_for.h>

#include "engine/core/Log.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPadding = Font::kFieldReach;
constexpr int kAtlasWidth = 1024;

// Decodes one code point and advances; invalid bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    // The caller must keep i below s.size(), as the first byte is read unchecked.
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask shrinks with the sequence length. For the bytes E2 80 93 extra is 2, so 0xE2 & 0x0F
    // gives 2, then 0x80, then 0x2013.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so decoding resumes on it and a good
        // character after a cut one survives.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

std::vector<uint32_t> CharacterSet() {
    std::vector<uint32_t> set;
    for (uint32_t c = 32; c < 127; ++c) set.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) set.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                       0x2191u, 0x2192u, 0x2193u, 0x2605u, 0x2606u, 0x2713u, 0x2715u, 0x25B6u, 0x23F8u, 0xFFFDu})
        set.push_back(c);
    return set;
}
// What an atlas is baked from: the font file's bytes, the bake settings and the character
// set. A cache file of another key is baked again.
uint64_t AtlasKey(const std::vector<unsigned char>& ttf, const std::vector<uint32_t>& chars) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(ttf.data(), ttf.size());
    // A new setting that changes the baked pixels has to join this array, or files baked under its
    // old value would still match the key.
    const float bake[] = {Font::kBakeSize, static_cast<float>(Font::kFieldReach), static_cast<float>(kAtlasWidth)};
    mix(bake, sizeof bake);
    mix(chars.data(), chars.size() * sizeof(uint32_t));
    return h;
}

// Bakes every glyph of `chars` the font has into a distance-field atlas.
bool Bake(const std::vector<unsigned char>& ttf, const std::vector<uint32_t>& chars, FontAtlasCache::Entry& out) {
    stbtt_fontinfo info;
    // info keeps pointing into the ttf bytes, so they must outlive the stbtt calls below.
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return false;
    const float scale = stbtt_ScaleForPixelHeight(&info, Font::kBakeSize);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    out.ascent = asc * scale, out.descent = desc * scale, out.lineGap = gap * scale;

    struct Baked {
        uint32_t cp;
        unsigned char* bitmap;
        int w, h, xoff, yoff;
        int px = 0, py = 0;
    };
    std::vector<Baked> baked;
    out.glyphs.clear();
    for (uint32_t cp : chars) {
        // Glyph index 0 means the font lacks the character, which then falls back to missing_ in
        // GlyphFor. The space is kept regardless for its advance.
        if (cp != 32 && stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) == 0) continue;
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
        Font::Glyph g;
        g.advance = adv * scale;
        out.glyphs.emplace_back(cp, g);
        // Grows in step with out.glyphs, so index i means the same character in both; the copy-out
        // loop relies on it.
        baked.push_back(Baked{cp, nullptr, 0, 0, 0, 0});
    }
    // The distance fields are most of the bake; each glyph's is its own work, reading the
    // font only.
    tbb::parallel_for(size_t{0}, baked.size(), [&](size_t i) {
        Baked& b = baked[i];
        // The outline is stored as 128 and each pixel away changes it by 128 / 6, about 21.3, so
        // the field reaches 0 at the padding's edge. A glyph with no outline yields null and stays
        // invisible.
        b.bitmap = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(b.cp), kPadding, 128, 128.0f / kPadding, &b.w,
                                         &b.h, &b.xoff, &b.yoff);
    });
    // Shelf packing, tallest first, top-down; rows are flipped into the bottom-up texture.
    std::vector<size_t> order(baked.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return baked[a].h > baked[b].h; });
    int x = 1, y = 1, shelf = 0;
    for (size_t i : order) {
        Baked& b = baked[i];
        if (!b.bitmap) continue;
        // Starts a new shelf when the glyph and its one-texel gap do not fit: x = 1000 with w = 30
        // gives 1031, over 1024. The gaps keep linear filtering from picking up a neighbour.
        if (x + b.w + 1 > kAtlasWidth) x = 1, y += shelf + 1, shelf = 0;
        b.px = x, b.py = y;
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    int height = 64;
    while (height < y + shelf + 1) height *= 2;
    out.width = kAtlasWidth;
    out.height = height;
    out.alpha.assign(static_cast<size_t>(kAtlasWidth) * height, 0);
    for (size_t i = 0; i < baked.size(); ++i) {
        Baked& b = baked[i];
        Font::Glyph& g = out.glyphs[i].second;
        if (!b.bitmap) continue;
        for (int r = 0; r < b.h; ++r)
            for (int c = 0; c < b.w; ++c)
                out.alpha[static_cast<size_t>(height - 1 - (b.py + r)) * kAtlasWidth + b.px + c] = b.bitmap[r * b.w + c];
        stbtt_FreeSDF(b.bitmap, nullptr);
        g.visible = true;
        g.x0 = static_cast<float>(b.xoff);
        g.x1 = static_cast<float>(b.xoff + b.w);
        // The bitmap offsets count downwards from the baseline, the quad upwards: yoff = -40 and h
        // = 52 give y1 = 40 and y0 = -12.
        g.y1 = static_cast<float>(-b.yoff);
        g.y0 = static_cast<float>(-(b.yoff + b.h));
        g.uv0 = {static_cast<float>(b.px) / kAtlasWidth, static_cast<float>(height - b.py - b.h) / height};
        g.uv1 = {static_cast<float>(b.px + b.w) / kAtlasWidth, static_cast<float>(height - b.py) / height};
    }
    out.kerning.clear();
    // Zero pairs are left out because Kern returns 0 for a pair it cannot find. Pairs outside
    // printable ASCII are not looked up.
    for (uint32_t a = 32; a < 127; ++a)
        for (uint32_t b = 32; b < 127; ++b)
            if (int k = stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b)))
                out.kerning.emplace_back((uint64_t(a) << 32) | b, k * scale);
    return true;
}

std::filesystem::path& CacheFolder() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

Font& Font::Default() {
    // The initialiser of a local static runs once, so a failed load is not tried again. The
    // fallback has empty tables and zero metrics, and its small texture keeps atlas() from being
    // null.
    static std::unique_ptr<Font> font = [] {
        auto f = FromFile(kDefaultFontPath);
        if (!f) {
            Log::Error("font '{}' cannot be read: text will be invisible", kDefaultFontPath);
            f.reset(new Font());
            f->atlas_ = std::make_shared<Texture>(4, 4);
        }
        return f;
    }();
    return *font;
}

std::unique_ptr<Font> Font::FromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<Font> f(new Font());
    // The file's stem names the cache file, so two fonts with the same stem share one, and the key
    // decides whose atlas it holds.
    if (!f->Build(ttf, std::filesystem::path(path).stem().string())) return nullptr;
    return f;
}

void Font::SetCacheDirectory(const std::filesystem::path& folder) { CacheFolder() = folder; }
const std::filesystem::path& Font::cacheDirectory() { return CacheFolder(); }

bool Font::Build(const std::vector<unsigned char>& ttf, const std::string& name) {
    const std::vector<uint32_t> chars = CharacterSet();
    const uint64_t key = AtlasKey(ttf, chars);
    const std::filesystem::path file = CacheFolder().empty() ? std::filesystem::path() : CacheFolder() / (name + ".atlas");
    FontAtlasCache::Entry entry;
    if (file.empty() || !FontAtlasCache::Load(file, key, entry)) {
        // A failed Load may leave entry half filled; Bake overwrites the metrics, size, glyphs,
        // kerning and alpha.
        if (!Bake(ttf, chars, entry)) return false;
        entry.key = key;
        if (!file.empty() && !FontAtlasCache::Save(file, entry))
            Log::WarnOnce("font-cache", "font atlas cache '{}' cannot be written; the next start bakes it again",
                          file.string());
    }

    ascent_ = entry.ascent, descent_ = entry.descent, lineGap_ = entry.lineGap;
    atlas_ = std::make_shared<Texture>(entry.width, entry.height, Color(1, 1, 1, 0));
    atlas_->filter = TextureFilter::Linear;
    atlas_->wrap = TextureWrap::Clamp;
    atlas_->name = "font atlas";
    std::vector<uint8_t>& pixels = atlas_->pixels();
    // The colour stays white and the field goes into the alpha byte of each RGBA pixel.
    for (size_t i = 0; i < entry.alpha.size(); ++i) pixels[i * 4 + 3] = entry.alpha[i];
    atlas_->MarkAllDirty();
    for (const auto& [cp, g] : entry.glyphs) glyphs_[cp] = g;
    for (const auto& [pair, k] : entry.kerning) kerning_[pair] = k;
    auto q = glyphs_.find('?');
    // Without a '?' in the font, missing_ keeps zero advance and draws nothing.
    if (q != glyphs_.end()) missing_ = q->second;
    loaded_ = true;
    return true;
}

const Font::Glyph& Font::GlyphFor(uint32_t cp) const {
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? missing_ : it->second;
}

float Font::Kern(uint32_t a, uint32_t b) const {
    auto it = kerning_.find((uint64_t(a) << 32) | b);
    return it == kerning_.end() ? 0.0f : it->second;
}

float Font::LineHeight(float px) const { return (ascent_ - descent_ + lineGap_) * px / kBakeSize; }
float Font::Ascent(float px) const { return ascent_ * px / kBakeSize; }
float Font::Descent(float px) const { return descent_ * px / kBakeSize; }

Vector2 Font::Measure(std::string_view s, float px) const {
    const float k = px / kBakeSize;
    float width = 0, line = 0;
    // Lines are newlines plus one, so "a\n" measures two lines high and an empty string none.
    int lines = s.empty() ? 0 : 1;
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        const uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') {
            width = std::max(width, line);
            line = 0, prev = 0;
            ++lines;
            continue;
        }
        line += (GlyphFor(cp).advance + (prev ? Kern(prev, cp) : 0)) * k;
        prev = cp;
    }
    width = std::max(width, line);
    return {width, lines * LineHeight(px)};
}

void Font::Layout(std::string_view s, float px, Vector2 origin, Color color, std::vector<OverlayQuad>& out,
                  int layer) const {
    const float k = px / kBakeSize;
    Vector2 pen = origin;
    uint32_t prev = 0;
    for (size_t i = 0; i < s.size();) {
        const uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') {
            pen = {origin.x, pen.y - LineHeight(px)};
            prev = 0;
            continue;
        }
        if (prev) pen.x += Kern(prev, cp) * k;
        const Glyph& g = GlyphFor(cp);
        if (g.visible) {
            OverlayQuad q;
            // Corners run bottom left, bottom right, top right, top left; the uvs follow the same
            // order, and DrawOverlay splits the quad along corners 0 and 2.
            q.corners[0] = {pen.x + g.x0 * k, pen.y + g.y0 * k};
            q.corners[1] = {pen.x + g.x1 * k, pen.y + g.y0 * k};
            q.corners[2] = {pen.x + g.x1 * k, pen.y + g.y1 * k};
            q.corners[3] = {pen.x + g.x0 * k, pen.y + g.y1 * k};
            q.uv[0] = g.uv0;
            q.uv[1] = {g.uv1.x, g.uv0.y};
            q.uv[2] = g.uv1;
            q.uv[3] = {g.uv0.x, g.uv1.y};
            q.color = color;
            q.texture = atlas_;
            q.layer = layer;
            q.sdf = true;
            out.push_back(std::move(q));
        }
        pen.x += g.advance * k;
        prev = cp;
    }
}

}  // namespace engine
