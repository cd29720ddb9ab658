// Text for the overlay: DejaVu Sans baked once into a signed-distance-field atlas, so one
// atlas serves every size from small labels to big titles. CPU-only: measuring and laying
// out work in headless runs too; the renderer uploads the atlas when it first draws text.
//
//   const Font& font = Font::Default();
//   Vector2 size = font.Measure("Play", 48);                  // pixels
//   font.Layout("Play", 48, {x, baselineY}, Color(1, 1, 1), overlay.mutableQuads());
//
// Text is UTF-8; a code point the atlas lacks draws as '?'. '\n' starts a new line one
// LineHeight lower. Measure's height is the number of lines times LineHeight.
//
// With a cache folder set (the game sets "<data dir>/cache" before its first text), a baked
// atlas is kept there and the next start reads it instead of baking again; the file is
// keyed by the font file's bytes and the bake settings, so any change bakes afresh.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Overlay2D.h"

namespace engine {

class Texture;

class Font {
public:
    // The game's font (DejaVu Sans), built on first use. If the font file is missing the
    // font still works with empty glyphs and logs an error once.
    static Font& Default();
    // A font from a TrueType file; null when the file cannot be read.
    static std::unique_ptr<Font> FromFile(const std::string& ttfPath);
    // Where baked atlases are kept (empty: nowhere, every font bakes). Fonts built later
    // use it; Default() is built on first use.
    static void SetCacheDirectory(const std::filesystem::path& folder);
    static const std::filesystem::path& cacheDirectory();

    float LineHeight(float pixelSize) const;
    float Ascent(float pixelSize) const;   // baseline to top of the tallest letters
    float Descent(float pixelSize) const;  // baseline to bottom (negative)
    Vector2 Measure(std::string_view utf8, float pixelSize) const;
    void Layout(std::string_view utf8, float pixelSize, Vector2 originBaselineLeft, Color color,
                std::vector<OverlayQuad>& out, int layer = 0) const;
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    bool loaded() const { return loaded_; }

    struct Glyph {
        float advance = 0;       // in atlas pixel units (at kBakeSize)
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to pen, y up, bake units
        Vector2 uv0{0, 0}, uv1{0, 0};
        bool visible = false;
    };
    static constexpr float kBakeSize = 48.0f;  // pixel height the distance field is baked at
    static constexpr int kFieldReach = 6;      // distance-field reach in bake pixels
    // The atlas holds 0.5 on the outline and changes by this much per bake pixel.
    static constexpr float kFieldPerTexel = (128.0f / kFieldReach) / 255.0f;

private:
    Font() = default;
    // `name` names the cache file ("<name>.atlas").
    bool Build(const std::vector<unsigned char>& ttf, const std::string& name);
    const Glyph& GlyphFor(uint32_t codepoint) const;
    float Kern(uint32_t a, uint32_t b) const;

    std::shared_ptr<Texture> atlas_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> kerning_;
    Glyph missing_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;  // bake units
    bool loaded_ = false;
};

}  // namespace engine
