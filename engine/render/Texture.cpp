/*
 * Keeps RGBA images in main memory, builds them from PNG files or recipes, and tracks the
 * rectangle that has changed. Load answers from a cache, or else reads a file or passes a parsed
 * recipe to GenerateTexture, so callers using the same key share one object. TextureRef puts that
 * work off until its first Get. Nothing here calls GL: a destroyed texture leaves its GPU id in a
 * locked list that TakeReleasedGpuIds empties, and GpuContext's epoch tells ids of the current
 * context from those of an earlier one.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <stb_image.h>
#include <stb_perlin.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Mesh.h"
#include "engine/render/Recipe.h"

namespace engine {

namespace {
// Never destroyed: textures and meshes held by other statics release their ids at exit.
std::mutex& ReleasedMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<uint32_t>& Released() {
    static auto* ids = new std::vector<uint32_t>;
    return *ids;
}
std::unordered_map<std::string, std::shared_ptr<Texture>>& Cache() {
    // Unlike the released list, this map is destroyed at exit. Textures it alone still holds run
    // their destructors then, which is why that list has to outlive it.
    static std::unordered_map<std::string, std::shared_ptr<Texture>> cache;
    return cache;
}
// Clamps first, so values outside 0..1 cannot wrap around in the byte; 0.5 becomes 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Deterministic hash noise for scattering (independent of any global random state).
uint32_t Hash(uint32_t x) { return math::Hash32(x); }
// Uses 24 bits, which a float holds exactly, so the result is at least 0 and strictly below 1.
float Hash01(uint32_t x) { return (Hash(x) & 0xffffff) / float(0x1000000); }

// Drawn on the CPU at load: a 2048-pixel square is far more than any content asks for and
// still quick; a larger request from a content file would stall the start for seconds.
constexpr int kMaxRecipeSize = 2048;
// The lower bound of 1 keeps the divisions by size in the generators defined.
int SizeParam(const Recipe& r, int fallback) { return std::clamp(r.Int("size", fallback), 1, kMaxRecipeSize); }

// Sums octaves of Perlin noise, each at twice the frequency and half the weight of the one before.
// Period 4 with five octaves samples at 4, 8, 16, 32 and 64; frequencies stop growing at 256.
// Dividing by the summed weights, 0.96875 here, keeps the range the same whatever the octave
// count. Each octave gets its own seed so that the layers do not repeat one another.
float TiledFbm(float u, float v, int period, int octaves, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        const int p = std::min(256, period << o);
        sum += amp * stb_perlin_noise3_seed(u * p, v * p, seed * 0.37f, p, p, 0, seed + o * 31);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;  // about -1..1
}
}  // namespace

Texture::Texture(int width, int height, Color fill)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(static_cast<size_t>(width_) * height_ * 4) {
    // The buffer starts out zeroed: transparent black needs no second pass.
    if (fill != Color(0, 0, 0, 0)) Fill(fill);
    // Fill has marked everything as changed; a new texture starts with an empty rectangle whether
    // it was filled or not.
    dirty_ = {};
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(std::move(rgba)) {
    // A buffer of the wrong length is replaced by transparent black of the right one, so pixel
    // access can rely on width * height * 4 bytes.
    if (pixels_.size() != static_cast<size_t>(width_) * height_ * 4) pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
}

namespace {
uint32_t& Epoch() {
    static uint32_t epoch = 0;
    return epoch;
}
}  // namespace

uint32_t GpuContext::epoch() { return Epoch(); }
// Starts a new context's bookkeeping. Raising the epoch makes textures uploaded earlier keep their
// ids to themselves when destroyed, and emptying both lists drops ids already waiting. Without
// either step, an old id could delete an unrelated object that has the same number in the new
// context.
void GpuContext::Begin() {
    ++Epoch();
    (void)Texture::TakeReleasedGpuIds();
    (void)Mesh::TakeReleasedGpuIds();
}

// GL may only be called where the context is current, and the last owner can let go elsewhere, so
// the id is queued rather than deleted here.
Texture::~Texture() {
    if (gpuId && gpuEpoch == GpuContext::epoch()) {
        std::lock_guard lock(ReleasedMutex());
        Released().push_back(gpuId);
    }
}

// The caller takes over the ids and must delete them; the exchange leaves the list empty, so no id
// is handed out twice.
std::vector<uint32_t> Texture::TakeReleasedGpuIds() {
    std::lock_guard lock(ReleasedMutex());
    return std::exchange(Released(), {});
}

// Gives a copy that can be edited without touching a cached, shared texture. gpuId is not carried
// over, as two owners would release the same id.
std::shared_ptr<Texture> Texture::Clone() const {
    auto t = std::make_shared<Texture>(width_, height_, pixels_);
    t->srgb = srgb;
    t->filter = filter;
    t->wrap = wrap;
    t->name = name;
    return t;
}

void Texture::SetPixel(int x, int y, Color c) { SetPixel32(x, y, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }

void Texture::SetPixel32(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Writes outside the image are dropped, so callers may draw shapes that hang over the edge.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = PixelPtr(x, y);
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    MarkDirty(x, y, 1, 1);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color(0, 0, 0, 0);
    const uint8_t* p = PixelPtr(x, y);
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// Blends the four nearest pixels, whatever `filter` says. Pixel centres lie at half steps, hence
// the -0.5: with width 4, u = 0.5 gives 1.5, an equal mix of columns 1 and 2.
Color Texture::Sample(Vector2 uv) const {
    const float fx = uv.x * width_ - 0.5f, fy = uv.y * height_ - 0.5f;
    // floor, not a plain cast, which would round -0.5 up to 0 and make the blend weight negative.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
        if (wrap == TextureWrap::Repeat) {
            // The remainder of a negative number is negative in C++, so the width is added and the
            // remainder taken again: with width 4, -1 becomes 3.
            x = ((x % width_) + width_) % width_;
            y = ((y % height_) + height_) % height_;
        } else {
            x = std::clamp(x, 0, width_ - 1);
            y = std::clamp(y, 0, height_ - 1);
        }
        return GetPixel(x, y);
    };
    return Lerp(Lerp(at(x0, y0), at(x0 + 1, y0), tx), Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

void Texture::Fill(Color c) {
    const uint8_t b[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(b, b + 4, pixels_.begin() + i);
    MarkAllDirty();
}

void Texture::MarkDirty(int x, int y, int w, int h) {
    // The far edges are worked out before x and y are clamped. A rectangle at x = -2 with width 5
    // covers columns 0 to 2; clamping first would stretch it to 5 columns.
    int x1 = std::min(width_, x + w), y1 = std::min(height_, y + h);
    x = std::max(0, x), y = std::max(0, y);
    if (x1 <= x || y1 <= y) return;
    // Only one rectangle is kept, the box around all changes: single pixels at (2, 2) and (10, 5)
    // give 9x4 pixels starting at (2, 2).
    if (!dirty_.empty()) {
        x1 = std::max(x1, dirty_.x + dirty_.width);
        y1 = std::max(y1, dirty_.y + dirty_.height);
        x = std::min(x, dirty_.x);
        y = std::min(y, dirty_.y);
    }
    dirty_ = {x, y, x1 - x, y1 - y};
}

// One object for all callers, kept outside the cache so ClearCache leaves it alone. Painting on it
// would show everywhere it is used; Clone it first.
std::shared_ptr<Texture> Texture::White() {
    static std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(4, 4, Color(1, 1, 1, 1));
        t->name = "white";
        return t;
    }();
    return white;
}

// Textures still held elsewhere stay alive, but the next Load of the same key makes a separate
// object.
void Texture::ClearCache() { Cache().clear(); }

// Returns the shared texture for a path or recipe, or null. Failures are not cached, so a later
// call tries again, while WarnOnce keeps the log from filling up. A path that does not resolve or
// cannot be read gives null without a message from here.
std::shared_ptr<Texture> Texture::Load(std::string_view pathOrRecipe) {
    std::string key(pathOrRecipe);
    if (Recipe::Looks(pathOrRecipe, "texture")) {
        auto recipe = Recipe::Parse(pathOrRecipe);
        if (!recipe) {
            Log::WarnOnce("texture:" + key, "texture recipe '{}' cannot be read", key);
            return nullptr;
        }
        // The canonical text is the key, so spellings of a recipe that reduce to the same text
        // share one texture.
        key = recipe->Canonical();
        if (auto it = Cache().find(key); it != Cache().end()) return it->second;
        auto tex = GenerateTexture(*recipe);
        if (!tex) {
            Log::WarnOnce("texture:" + key, "no texture recipe named '{}'", recipe->name);
            return nullptr;
        }
        tex->name = key;
        Cache()[key] = tex;
        return tex;
    }
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto file = Resources::Resolve(pathOrRecipe, ".png");
    if (!file) return nullptr;
    auto bytes = Resources::ReadFile(*file);
    if (!bytes) return nullptr;
    int w = 0, h = 0, n = 0;
    // Puts the bottom row first, the order GL expects, so that v = 0 is the bottom of the picture.
    stbi_set_flip_vertically_on_load(1);
    // The final 4 asks for RGBA whatever the file holds, which is what makes the copy of w * h * 4
    // bytes below right.
    uint8_t* data = stbi_load_from_memory(reinterpret_cast<const uint8_t*>(bytes->data()), static_cast<int>(bytes->size()),
                                          &w, &h, &n, 4);
    if (!data) {
        Log::WarnOnce("texture:" + key, "texture '{}' is not a readable PNG", key);
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h);
    std::copy(data, data + static_cast<size_t>(w) * h * 4, tex->pixels().begin());
    stbi_image_free(data);
    tex->srgb = true;
    tex->name = key;
    tex->MarkAllDirty();
    Cache()[key] = tex;
    return tex;
}

// The maker sits behind a shared pointer, so refs that share this source run it once between them
// and get the same texture.
TextureRef TextureRef::Lazy(std::function<std::shared_ptr<Texture>()> make) {
    TextureRef ref;
    ref.lazy_ = std::make_shared<LazySource>();
    ref.lazy_->make = std::move(make);
    return ref;
}

const std::shared_ptr<Texture>& TextureRef::Get() const {
    if (!resolved_) {
        // Set before the work, so a null result is remembered too and this ref does not try again.
        resolved_ = true;
        if (lazy_) {
            if (lazy_->make) {
                lazy_->texture = lazy_->make();
                // Dropping the function releases whatever it had captured.
                lazy_->make = nullptr;
            }
            cached_ = lazy_->texture;
        } else if (!path.empty()) {
            cached_ = Texture::Load(path);
        }
    }
    return cached_;
}

bool FieldCodec<TextureRef>::Read(const nlohmann::json& j, TextureRef& out, std::string& error) {
    // null clears the field. The comma operator assigns first and then yields the returned value;
    // the failing branches below set `error` and leave `out` untouched.
    if (j.is_null()) return out = TextureRef(), true;
    if (!j.is_string()) return error = "expected a texture path or \"texture:...\" recipe", false;
    const std::string s = j.get<std::string>();
    // A recipe is not a path, so the path check passes over it; an empty string is accepted as no
    // texture.
    if (!s.empty() && !Recipe::Looks(s, "texture") && !Resources::IsSafeRelativePath(s))
        return error = "texture path '" + s + "' must stay inside the content folder", false;
    out = TextureRef(s);
    return true;
}

// Each branch handles one recipe name and clamps its parameters, as they may come from content
// files; an unknown name ends in null, which Load reports. Pixels are evaluated at their centres,
// (x + 0.5) / size. Branches that write through PixelPtr go around SetPixel's bounds check and
// change tracking, so their loops must stay inside the image.
std::shared_ptr<Texture> GenerateTexture(const Recipe& r) {
    const std::string& kind = r.name;
    if (kind == "white") return std::make_shared<Texture>(SizeParam(r, 4), SizeParam(r, 4), Color(1, 1, 1, 1));
    if (kind == "noise") {
        const int size = SizeParam(r, 256);
        const int seed = r.Int("seed", 0);
        // The scale is cut to a whole number, as the noise repeats over whole cells: 4.7 counts as
        // 4.
        const int period = std::clamp(static_cast<int>(r.Float("scale", 4)), 1, 64);
        const int octaves = std::clamp(r.Int("octaves", 5), 1, 8);
        auto t = std::make_shared<Texture>(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float n = TiledFbm((x + 0.5f) / size, (y + 0.5f) / size, period, octaves, seed);
                const uint8_t v = ToByte(0.5f + 0.5f * n);
                uint8_t* p = t->PixelPtr(x, y);
                p[0] = p[1] = p[2] = v, p[3] = 255;
            }
        return t;
    }
    if (kind == "rock") {
        const int size = SizeParam(r, 512);
        const int seed = r.Int("seed", 0);
        const int period = std::clamp(static_cast<int>(r.Float("scale", 6)), 1, 64);
        const Color a = r.Colour("color1", Color(0.32f, 0.30f, 0.29f));
        const Color b = r.Colour("color2", Color(0.72f, 0.66f, 0.58f));
        auto t = std::make_shared<Texture>(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
                const float n = TiledFbm(u, v, period, 6, seed);
                // Largest where the second noise crosses zero, which draws thin lines; the shifted
                // seed keeps them independent of the base pattern.
                const float veins = 1.0f - std::abs(TiledFbm(u, v, period * 2, 3, seed + 7));
                float k = math::Clamp01(0.5f + 0.8f * n);
                // Veins keep the full mix and the rest is darkened by up to a fifth: k = 0.7 stays
                // 0.7 on a vein and drops to 0.595 where veins is 0.5.
                k = k * (0.8f + 0.2f * veins * veins);
                Color c = Lerp(a, b, k);
                uint8_t* p = t->PixelPtr(x, y);
                p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = 255;
            }
        t->srgb = true;
        return t;
    }
    if (kind == "gradient") {
        const int size = SizeParam(r, 256);
        const Color from = r.Colour("from", Color(0, 0, 0, 1)), to = r.Colour("to", Color(1, 1, 1, 1));
        const bool vertical = r.Int("vertical", 1) != 0;
        // Four pixels are enough across the direction in which nothing changes.
        auto t = std::make_shared<Texture>(vertical ? 4 : size, vertical ? size : 4);
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x) {
                const float k = vertical ? (y + 0.5f) / size : (x + 0.5f) / size;
                t->SetPixel(x, y, Lerp(from, to, k));
            }
        // With Repeat, filtering at the border would blend the last colour into the first.
        t->wrap = TextureWrap::Clamp;
        t->srgb = true;
        return t;
    }
    if (kind == "circle" || kind == "softdot") {
        const int size = SizeParam(r, 64);
        const float power = std::max(0.1f, r.Float("power", 2.0f));
        auto t = std::make_shared<Texture>(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
                // Distance from the middle, 1 at the inscribed circle and about 1.41 towards the
                // corners. The clamp below keeps pow from getting a negative base there, which
                // would give NaN for a fractional power.
                const float d = std::sqrt(dx * dx + dy * dy);
                float a;
                if (kind == "circle")
                    a = math::Clamp01((1.0f - d) * size * 0.5f);  // one pixel of antialiasing
                else
                    a = std::pow(math::Clamp01(1.0f - d), power);
                uint8_t* p = t->PixelPtr(x, y);
                p[0] = p[1] = p[2] = 255, p[3] = ToByte(a);
            }
        t->wrap = TextureWrap::Clamp;
        return t;
    }
    if (kind == "beam") {  // cross-section of a glowing line: across u, constant along v
        const int size = SizeParam(r, 64);
        const float power = std::max(0.1f, r.Float("power", 1.5f));
        auto t = std::make_shared<Texture>(size, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < size; ++x) {
                const float d = std::abs((x + 0.5f) / size * 2 - 1);
                // A wide falloff plus a narrow bright core. Halfway out, at the default power, the
                // core adds almost nothing and alpha is about 0.25. No clamp is needed, since
                // pixel centres keep d below 1.
                const float a = std::pow(1.0f - d, power) * 0.7f + std::pow(1.0f - d, 8.0f) * 0.3f;
                uint8_t* p = t->PixelPtr(x, y);
                p[0] = p[1] = p[2] = 255, p[3] = ToByte(a);
            }
        t->wrap = TextureWrap::Clamp;
        return t;
    }
    if (kind == "stars") {
        const int size = SizeParam(r, 512);
        const int seed = r.Int("seed", 0);
        const float density = std::clamp(r.Float("density", 0.002f), 0.0f, 0.05f);
        auto t = std::make_shared<Texture>(size, size, Color(0, 0, 0, 1));
        // The default density at size 512 gives 524 stars.
        const int count = static_cast<int>(density * size * size);
        for (int i = 0; i < count; ++i) {
            // Each star uses four hashes, h to h + 3, so steps of 4 keep neighbouring stars from
            // sharing values.
            const uint32_t h = static_cast<uint32_t>(seed) * 7919u + static_cast<uint32_t>(i) * 4u;
            const float cx = Hash01(h) * size, cy = Hash01(h + 1) * size;
            // Cubing makes most stars faint and a few bright, within 0.1 to 1; the radius grows
            // with brightness.
            const float bright = std::pow(Hash01(h + 2), 3.0f) * 0.9f + 0.1f;
            const float warm = Hash01(h + 3);
            const Color tint(0.8f + 0.2f * warm, 0.85f + 0.1f * warm, 1.0f - 0.2f * warm);
            const float radius = 0.6f + 1.2f * bright;
            for (int y = int(cy - 2); y <= int(cy + 2); ++y)
                for (int x = int(cx - 2); x <= int(cx + 2); ++x) {
                    // A star over an edge continues on the opposite side, so the texture tiles
                    // without cut stars.
                    const int wx = (x + size) % size, wy = (y + size) % size;
                    const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                    const float k = bright * std::exp(-(dx * dx + dy * dy) / (radius * radius));
                    uint8_t* p = t->PixelPtr(wx, wy);
                    // Overlapping stars add up, and the cap at 255 stops the byte from
                    // overflowing.
                    p[0] = static_cast<uint8_t>(std::min(255.0f, p[0] + 255 * k * tint.r));
                    p[1] = static_cast<uint8_t>(std::min(255.0f, p[1] + 255 * k * tint.g));
                    p[2] = static_cast<uint8_t>(std::min(255.0f, p[2] + 255 * k * tint.b));
                }
        }
        return t;
    }
    if (kind == "facade") {  // a wall of cols x rows window panes, some of them lit
        const int size = SizeParam(r, 128);
        const int cols = std::clamp(r.Int("cols", 2), 1, 16), rows = std::clamp(r.Int("rows", 1), 1, 16);
        const int seed = r.Int("seed", 0);
        const float margin = std::clamp(r.Float("margin", 0.18f), 0.02f, 0.45f);
        const float lit = math::Clamp01(r.Float("lit", 0.2f));
        const Color wall = r.Colour("wall", Color(0.7f, 0.68f, 0.62f));
        const Color glass = r.Colour("glass", Color(0.2f, 0.28f, 0.36f));
        const Color warm = r.Colour("warm", Color(1.0f, 0.82f, 0.5f));
        const auto scale = [](Color c, float k) { return Color(c.r * k, c.g * k, c.b * k, 1); };
        auto t = std::make_shared<Texture>(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The whole part picks the window cell and the fraction is the place inside it:
                // with 2 columns, a u of 1.25 is a quarter of the way into the second.
                const float u = (x + 0.5f) / size * cols, v = (y + 0.5f) / size * rows;
                const int cx = static_cast<int>(u), cy = static_cast<int>(v);
                const float fu = u - cx, fv = v - cy;
                // One seed per cell, so all pixels of a pane agree on whether it is lit. At most
                // 16 columns fit below the factor 31, which gives each cell its own number; steps
                // of 7 leave room for h + 1 and h + 2.
                const uint32_t h = static_cast<uint32_t>(seed) * 9973u + static_cast<uint32_t>(cy * 31 + cx) * 7u;
                const float grain = 0.94f + 0.06f * Hash01(static_cast<uint32_t>(x * 131 + y * 7919 + seed));
                Color c = scale(wall, grain);
                // With the default margin of 0.18 the pane spans 0.18 to 0.82 across and 0.144 to
                // 0.892 up, leaving more wall below than above.
                const bool pane = fu > margin && fu < 1 - margin && fv > margin * 0.8f && fv < 1 - margin * 0.6f;
                if (pane) {
                    // Hash01 stays below 1, so lit = 0 lights no pane and lit = 1 lights them all.
                    const bool on = Hash01(h) < lit;
                    const float sheen = 0.75f + 0.35f * (fv - margin) + 0.15f * Hash01(h + 1);
                    c = on ? scale(warm, 0.85f + 0.15f * Hash01(h + 2)) : scale(glass, sheen);
                } else if (fv <= margin * 0.8f && fv > margin * 0.5f && fu > margin * 0.7f && fu < 1 - margin * 0.7f) {
                    c = scale(wall, 0.72f);  // the sill's shadow under the pane
                }
                t->SetPixel(x, y, c);
            }
        t->srgb = true;
        return t;
    }
    if (kind == "checker") {
        const int size = SizeParam(r, 64);
        // No more cells than pixels, so every cell is at least one pixel wide. The integer
        // division in the loop then finds the cell: at size 64 with 8 cells, x = 7 is in cell 0
        // and x = 8 in cell 1.
        const int cells = std::clamp(r.Int("cells", 8), 1, size);
        const Color a = r.Colour("color1", Color(1, 1, 1)), b = r.Colour("color2", Color(0.2f, 0.2f, 0.2f));
        auto t = std::make_shared<Texture>(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) t->SetPixel(x, y, ((x * cells / size + y * cells / size) & 1) ? b : a);
        // Linear filtering would smear the hard edges between cells.
        t->filter = TextureFilter::Nearest;
        t->srgb = true;
        return t;
    }
    return nullptr;
}

}  // namespace engine
