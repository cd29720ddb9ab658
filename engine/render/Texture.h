// An RGBA8 image kept on the CPU and mirrored to the GPU by the GL renderer when it draws.
// Code that changes pixels says which rectangle changed (MarkDirty; SetPixel does it for
// you) and only that rectangle is uploaded on the next frame, which is what the texture
// painter relies on. Without a GPU (headless runs) nothing is ever uploaded.
//
//   auto tex = std::make_shared<Texture>(256, 256);
//   tex->SetPixel(3, 4, Color(1, 0, 0));
//   auto noise = Texture::Load("texture:noise?seed=3&size=256");   // recipe, cached
//   auto logo  = Texture::Load("Textures/logo");                   // content/Textures/logo.png
//
// Bytes are stored as written. With `srgb` set the GPU treats them as sRGB-encoded and
// decodes them to linear when sampling (colour maps); leave it off for data (noise, masks).
// Load returns the shared cached texture: Clone it before writing into it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"

namespace engine {

enum class TextureFilter { Nearest, Linear, Mipmapped };
enum class TextureWrap { Repeat, Clamp };

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

class Texture {
public:
    Texture(int width, int height, Color fill = Color(0, 0, 0, 0));
    // A texture that takes `rgba` (4 bytes a pixel, rows from the bottom) as its pixels, with
    // no fill before; a buffer of the wrong size gives a transparent texture instead.
    Texture(int width, int height, std::vector<uint8_t> rgba);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    std::shared_ptr<Texture> Clone() const;

    int width() const { return width_; }
    int height() const { return height_; }
    // Row-major from the bottom row (GL's order), 4 bytes a pixel.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    uint8_t* PixelPtr(int x, int y) { return pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4; }
    const uint8_t* PixelPtr(int x, int y) const { return pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4; }

    // Out-of-range coordinates are ignored (Set) or read as transparent black (Get).
    void SetPixel(int x, int y, Color c);
    void SetPixel32(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    Color GetPixel(int x, int y) const;
    // Bilinear sample at uv in [0, 1] (wrap per `wrap`); for CPU-side effects and tests.
    Color Sample(Vector2 uv) const;
    void Fill(Color c);

    // Changed pixels to upload next time; rectangles accumulate into their bounding box.
    void MarkDirty(int x, int y, int w, int h);
    void MarkAllDirty() { MarkDirty(0, 0, width_, height_); }
    const PixelRect& dirtyRect() const { return dirty_; }
    void ClearDirty() { dirty_ = {}; }

    // Set by an owner that writes the pixels on another thread (a texture painting in the
    // background): the renderer calls FinishWrites() before it reads the pixels or the dirty
    // rectangle, so an upload sees every write queued before it. The owner clears it before
    // it goes; a clone does not carry it.
    std::function<void()> finishWrites;
    void FinishWrites() const {
        if (finishWrites) finishWrites();
    }

    bool srgb = false;
    TextureFilter filter = TextureFilter::Mipmapped;
    TextureWrap wrap = TextureWrap::Repeat;
    std::string name;

    // GPU object, owned by the GL renderer: 0 until first drawn. The renderer sets it and
    // frees it through ReleasedGpuIds once the texture is gone.
    uint32_t gpuId = 0;
    uint32_t gpuEpoch = 0;
    bool gpuAllocated = false;  // storage exists at this size (uploads may be partial)
    static std::vector<uint32_t> TakeReleasedGpuIds();

    // A recipe ("texture:...") or a PNG under the content folder (path without extension),
    // generated or read once and cached. Null (logged once) when it cannot be had.
    static std::shared_ptr<Texture> Load(std::string_view pathOrRecipe);
    static std::shared_ptr<Texture> White();
    static void ClearCache();

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    PixelRect dirty_;
};

// A field that names a texture by recipe or content path; resolved on first use.
struct TextureRef {
    TextureRef() = default;
    explicit TextureRef(std::string p) : path(std::move(p)) {}
    explicit TextureRef(std::shared_ptr<Texture> t) : cached_(std::move(t)), resolved_(true) {}
    // A texture drawn by `make` the first time any copy of this ref is used, once for all
    // copies: pictures a screen may never show cost nothing until it does.
    static TextureRef Lazy(std::function<std::shared_ptr<Texture>()> make);
    std::string path;
    const std::shared_ptr<Texture>& Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    // Names nothing: no path, no texture and nothing to draw one (does not resolve).
    bool empty() const { return path.empty() && !cached_ && !lazy_; }
    bool operator==(const TextureRef& o) const {
        if (lazy_ || o.lazy_) return lazy_ == o.lazy_;
        return path == o.path && cached_ == o.cached_;
    }

private:
    struct LazySource {
        std::function<std::shared_ptr<Texture>()> make;
        std::shared_ptr<Texture> texture;
    };
    mutable std::shared_ptr<Texture> cached_;
    std::shared_ptr<LazySource> lazy_;
    mutable bool resolved_ = false;
};

template <>
struct FieldCodec<TextureRef> {
    static constexpr const char* kType = "texture path or recipe";
    static bool Read(const nlohmann::json& j, TextureRef& out, std::string& error);
};

// Generates a texture from a parsed "texture:" recipe; null for an unknown recipe name.
//   noise    seed size scale octaves (greyscale fBm, tiles seamlessly)
//   gradient size from to vertical (0/1)
//   circle   size (hard antialiased disc)      softdot size power (soft round glow)
//   stars    seed size density (dots of varied brightness on black)
//   rock     seed size scale color1 color2 (mottled colour map, sRGB)
//   beam     size power (glow across u, for lines)  white size   checker size cells color1 color2
//   facade   size cols rows seed margin lit wall glass warm (window panes on a wall, some lit)
struct Recipe;
std::shared_ptr<Texture> GenerateTexture(const Recipe& recipe);

}  // namespace engine
