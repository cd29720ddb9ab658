#include "engine/paint/PaintableTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include <tbb/blocked_range.h>
#include <tbb/combinable.h>
#include <tbb/parallel_for.h>

#include "engine/core/BackgroundFrameBatch.h"
#include "engine/core/BackgroundWorker.h"
#include "engine/core/CpuFeatures.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Strength against squared normalised distance: 1 - d^hardness, tabulated. Painters keep
// their hardness from dab to dab, and a weapon's crater and its scorch take turns, so the
// tables of the last few hardnesses are kept per thread.
struct Falloff {
    static constexpr int kSize = 512;
    static constexpr int kKept = 4;
    float hardness = -1;
    float table[kSize + 1];
    static const Falloff& For(float hardness) {
        thread_local Falloff kept[kKept];
        thread_local int oldest = 0;
        const float h = std::max(hardness, 0.01f);
        for (const Falloff& f : kept)
            if (f.hardness == h) return f;
        Falloff& f = kept[oldest];
        oldest = (oldest + 1) % kKept;
        f.hardness = h;
        for (int i = 0; i <= kSize; ++i) f.table[i] = 1.0f - std::pow(static_cast<float>(i) / kSize, 0.5f * h);
        return f;
    }
};

// Dabs that reach fewer texels than this run on the calling thread: waking the pool
// costs more than it saves on a small dab.
constexpr size_t kParallelTexels = 12 * 1024;
// Cells a thread takes at least (measured: smaller shares spread a dab over more cores,
// larger ones gain nothing on two).
constexpr size_t kParallelCells = 8;
// How many runs of texels ahead the texel loop asks for the memory it will touch (a cell
// holds about sixteen), and how many cells ahead for the cell tables the cursor reads.
constexpr size_t kPrefetchRuns = 48;
constexpr size_t kPrefetchCells = 8;

std::vector<PaintableTexture*>& LiveList() {
    static std::vector<PaintableTexture*> live;
    return live;
}

// A copy starts from the original's finished pixels.
const PaintableTexture& Finished(const PaintableTexture& t) {
    t.FinishPainting();
    return t;
}

}  // namespace

// Everything a dab's texel loop reads, worked out once per dab.
struct PaintableTexture::Dab {
    Vector3 centre;
    float m[9];  // object space -> brush space, row-major
    float s[9];  // the same for one byte step of a texel's position inside its cell
    const Falloff* falloff;
    const PaintMask* mask;  // usable, or none
    float colour[4];        // the blend's target per channel, 0-255 (AlphaBlend, Replace)
    float factor[4];        // how far a full-strength dab lowers each channel (Multiply: r, g, b; EraseAlpha: a)
    float scale;            // opacity (x colour alpha for AlphaBlend)
};

namespace {

// What a dab changed: texels changed, the change in painted texels, and the rectangle
// around the changes.
struct DabCounts {
    int64_t changed = 0, paintedDelta = 0;
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    void Add(const DabCounts& t) {
        changed += t.changed;
        paintedDelta += t.paintedDelta;
        x0 = std::min(x0, t.x0);
        y0 = std::min(y0, t.y0);
        x1 = std::max(x1, t.x1);
        y1 = std::max(y1, t.y1);
    }
    // Changes on row y from x = lo to hi.
    void AddRow(int lo, int hi, int y) {
        x0 = std::min(x0, lo), x1 = std::max(x1, hi);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
};

}  // namespace

struct PaintableTexture::Tally : DabCounts {};

PaintMesh PaintMesh::UvSphere(int segments, int rings) {
    constexpr float kPi = 3.14159265f;
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    PaintMesh m;
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i <= segments; ++i) {
            const float u = float(i) / segments, v = float(j) / rings;
            const float theta = v * kPi, phi = u * 2 * kPi;
            m.positions.emplace_back(std::sin(theta) * std::cos(phi), -std::cos(theta), std::sin(theta) * std::sin(phi));
            m.uvs.emplace_back(u, v);
        }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            const uint32_t a = j * (segments + 1) + i, b = a + 1, c = a + segments + 1, d = c + 1;
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

PaintableTexture::PaintableTexture(int width, int height, Color fill) : fill(fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
    SetContent(width, height, std::move(rgba));
}

PaintableTexture::PaintableTexture(const PaintableTexture& o)
    : Component(Finished(o)),
      textureWidth(o.textureWidth),
      textureHeight(o.textureHeight),
      fill(o.fill),
      source(o.source),
      materialProperty(o.materialProperty),
      srgb(o.srgb),
      deferPainting(o.deferPainting),
      width_(o.width_),
      height_(o.height_),
      texture_(o.texture_ ? o.texture_->Clone() : nullptr),
      initial_(o.initial_),
      painted_(o.painted_),
      initialRangeKnown_(o.initialRangeKnown_),
      map_(o.map_),
      paintedTexels_(o.paintedTexels_),
      touchedSinceClear_(o.touchedSinceClear_),
      detachedLocalToWorld_(o.detachedLocalToWorld_) {
    std::memcpy(initialLow_, o.initialLow_, 4), std::memcpy(initialHigh_, o.initialHigh_, 4);
    if (texture_) texture_->MarkAllDirty();
    dirty_ = {0, 0, width_, height_};
}

PaintableTexture::~PaintableTexture() {
    FinishPainting();
    HookTexture(false);
    if (live_) std::erase(LiveList(), this);
}

bool PaintableTexture::paintPending() const { return lastDab_ && !BackgroundWorker::Get().Done(lastDab_); }

void PaintableTexture::FinishPainting() const {
    if (paintPending()) BackgroundWorker::Get().Wait(lastDab_);
}

void PaintableTexture::HookTexture(bool on) {
    if (!texture_) return;
    if (on && !texture_->finishWrites) {
        texture_->finishWrites = [this] { FinishPainting(); };
    } else if (!on) {
        texture_->finishWrites = nullptr;
    }
}

const std::vector<PaintableTexture*>& PaintableTexture::Live() { return LiveList(); }

void PaintableTexture::OnEnable() {
    if (!live_) LiveList().push_back(this);
    live_ = true;
}

void PaintableTexture::OnDisable() {
    if (live_) std::erase(LiveList(), this);
    live_ = false;
}

void PaintableTexture::OnDestroy() { FinishPainting(); }

const std::vector<uint8_t>& PaintableTexture::pixels() const {
    static const std::vector<uint8_t> none;
    FinishPainting();
    return texture_ ? texture_->pixels() : none;
}

bool PaintableTexture::SetContent(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 0 || height < 0 || width > 65535 || height > 65535 ||
        rgba.size() != static_cast<size_t>(width) * height * 4)
        return false;
    FinishPainting();
    const bool sameSize = width == width_ && height == height_;
    width_ = width;
    height_ = height;
    initial_ = std::move(rgba);
    initialRangeKnown_ = false;
    if (width_ > 0 && height_ > 0) {
        if (!texture_ || !sameSize) {
            // Made from a copy of the content: one pass over the pixels, not a fill and a copy.
            auto t = std::make_shared<Texture>(width_, height_, initial_);
            if (texture_) {
                t->srgb = texture_->srgb, t->filter = texture_->filter, t->wrap = texture_->wrap, t->name = texture_->name;
            } else {
                t->srgb = srgb;
            }
            HookTexture(false);
            texture_ = std::move(t);
        } else {
            texture_->pixels() = initial_;
        }
        texture_->MarkAllDirty();
    } else {
        HookTexture(false);
        texture_.reset();
    }
    painted_.assign(static_cast<size_t>(width_) * height_, 0);
    paintedTexels_ = 0;
    touchedSinceClear_ = {};
    dirty_ = {0, 0, width_, height_};
    if (!sameSize) ClearMap();
    return true;
}

void PaintableTexture::FindInitialRange() {
    __m128i lo = _mm_set1_epi8(-1), hi = _mm_setzero_si128();
    const uint8_t* p = initial_.data();
    const size_t bytes = initial_.size() / 16 * 16;
    for (size_t i = 0; i < bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        lo = _mm_min_epu8(lo, v), hi = _mm_max_epu8(hi, v);
    }
    alignas(16) uint8_t l[16], h[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(l), lo), _mm_store_si128(reinterpret_cast<__m128i*>(h), hi);
    for (int ch = 0; ch < 4; ++ch) {
        initialLow_[ch] = std::min({l[ch], l[4 + ch], l[8 + ch], l[12 + ch]});
        initialHigh_[ch] = std::max({h[ch], h[4 + ch], h[8 + ch], h[12 + ch]});
    }
    for (size_t i = bytes; i < initial_.size(); ++i) {
        initialLow_[i % 4] = std::min(initialLow_[i % 4], p[i]);
        initialHigh_[i % 4] = std::max(initialHigh_[i % 4], p[i]);
    }
    initialRangeKnown_ = true;
}

void PaintableTexture::Awake() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    Material* material = renderer && renderer->sharedMaterial() ? renderer->material() : nullptr;
    if (width_ == 0 || height_ == 0) {
        // The initial content: the "texture" field, else what the material shows now.
        std::shared_ptr<Texture> from = source.Get();
        if (!from && material) from = material->GetTexture(materialProperty);
        const int w = textureWidth > 0 ? textureWidth : from ? from->width() : 1024;
        const int h = textureHeight > 0 ? textureHeight : from ? from->height() : 512;
        const int cw = std::clamp(w, 1, 8192), ch = std::clamp(h, 1, 8192);
        std::vector<uint8_t> rgba;
        if (from && from->width() == cw && from->height() == ch) {
            rgba = from->pixels();  // one copy, not a cleared buffer copied over
        } else {
            rgba.resize(static_cast<size_t>(cw) * ch * 4);
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    Color c = fill;
                    if (from) {
                        c = from->Sample(Vector2((x + 0.5f) / cw, (y + 0.5f) / ch));
                    }
                    uint8_t* p = &rgba[(static_cast<size_t>(y) * cw + x) * 4];
                    p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
                }
        }
        SetContent(cw, ch, std::move(rgba));
        if (texture_ && from) texture_->srgb = from->srgb, texture_->wrap = from->wrap;
        if (texture_) texture_->name = gameObject() ? gameObject()->name + " (painted)" : "painted";
    }
    if (map_->qx.empty() && renderer) {
        if (const std::shared_ptr<Mesh>& mesh = renderer->mesh.Get()) {
            if (mesh->uvs.size() < mesh->positions.size()) {
                Log::Warn("paintable texture on '{}': its mesh has no uvs, nothing can be painted",
                          gameObject()->name);
            } else {
                PaintMesh pm;
                pm.positions = mesh->positions;
                pm.uvs = mesh->uvs;
                pm.indices = mesh->indices;
                SetMesh(pm);
            }
        }
    }
    if (material && texture_) material->SetTexture(materialProperty, texture_);
}
void PaintableTexture::SetMesh(const PaintMesh& mesh) {
    FinishPainting();
    ClearMap();
    if (width_ == 0 || height_ == 0) return;
    map_ = PositionMap::Shared(mesh, width_, height_);
}

void PaintableTexture::ClearMap() {
    static const std::shared_ptr<const PositionMap> none = std::make_shared<const PositionMap>();
    map_ = none;
}

Matrix4 PaintableTexture::localToWorld() const {
    const Transform* t = transform();
    return t ? t->localToWorldMatrix() : detachedLocalToWorld_;
}

void PaintableTexture::Grow(PaintRect& r, int x0, int y0, int x1, int y1) {
    if (r.empty()) {
        r = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        return;
    }
    const int rx1 = std::max(r.x + r.width - 1, x1), ry1 = std::max(r.y + r.height - 1, y1);
    r.x = std::min(r.x, x0);
    r.y = std::min(r.y, y0);
    r.width = rx1 - r.x + 1;
    r.height = ry1 - r.y + 1;
}

void PaintableTexture::MarkChanged(const PaintRect& r) {
    if (texture_ && !r.empty()) texture_->MarkDirty(r.x, r.y, r.width, r.height);
}

namespace {

// Four texels (16 bytes, RGBA each) blended by their four strengths, a channel of all four
// at a time. The arithmetic is each mode's per-channel formula in the same order, so the
// bytes come out as a texel-at-a-time loop gives them; a strength of 0 gives back the
// texel unchanged in every mode. Channels a mode leaves alone are not computed.
template <PaintBlendMode kMode>
inline __m128i Blend4(__m128i texels, __m128 k, const float* colour, const float* factor) {
    const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
    const __m128i byte = _mm_set1_epi32(0xFF);
    constexpr bool kTowards = kMode == PaintBlendMode::AlphaBlend || kMode == PaintBlendMode::Replace;
    constexpr int kFirst = kMode == PaintBlendMode::EraseAlpha ? 3 : 0;
    constexpr int kLast = kMode == PaintBlendMode::Multiply ? 2 : 3;
    __m128i out = kMode == PaintBlendMode::Multiply     ? _mm_andnot_si128(_mm_set1_epi32(0x00FFFFFF), texels)
                  : kMode == PaintBlendMode::EraseAlpha ? _mm_and_si128(_mm_set1_epi32(0x00FFFFFF), texels)
                                                        : _mm_setzero_si128();
    // Per channel the blend factor is fixed per dab: 1 - k f for Multiply and EraseAlpha.
    for (int ch = kFirst; ch <= kLast; ++ch) {
        const __m128 p = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(texels, 8 * ch), byte));
        __m128 v;
        if constexpr (kTowards) {
            v = _mm_add_ps(p, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(colour[ch]), p), k));  // p + (c - p) k
        } else {
            v = _mm_mul_ps(p, _mm_sub_ps(one, _mm_mul_ps(k, _mm_set1_ps(factor[ch]))));  // p (1 - k f)
        }
        out = _mm_or_si128(out, _mm_slli_epi32(_mm_cvttps_epi32(_mm_add_ps(v, half)), 8 * ch));
    }
    return out;
}

// The painted-map bytes (0 or 1) of the first `lanes` texels as bits, and back.
inline int LoadLaneBits(const uint8_t* p, uint32_t lanes) {
    if (lanes == 4) {
        uint32_t b;
        std::memcpy(&b, p, 4);
        // Byte l (0 or 1, at bit 8 l) lands on bit 24 + l; no other product reaches bits 24-27.
        return static_cast<int>((b * 0x01020408u) >> 24) & 0xF;
    }
    int bits = 0;
    for (uint32_t l = 0; l < lanes; ++l) bits |= p[l] << l;
    return bits;
}
inline void StoreLaneBits(uint8_t* p, int bits, uint32_t lanes) {
    static constexpr uint32_t kBytes[16] = {0x00000000, 0x00000001, 0x00000100, 0x00000101, 0x00010000, 0x00010001,
                                            0x00010100, 0x00010101, 0x01000000, 0x01000001, 0x01000100, 0x01000101,
                                            0x01010000, 0x01010001, 0x01010100, 0x01010101};
    if (lanes == 4) return std::memcpy(p, &kBytes[bits], 4), void();
    for (uint32_t l = 0; l < lanes; ++l) p[l] = static_cast<uint8_t>((bits >> l) & 1);
}

// The first `lanes` (1 to 4) texels at p, the rest zero, and back: never touching a texel
// past the run, and in whole loads and stores (a load that gathers several smaller stores
// stalls the pipeline).
inline __m128i LoadTexels(const uint8_t* p, uint32_t lanes) {
    uint32_t last;
    switch (lanes) {
        case 4: return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        case 3:
            std::memcpy(&last, p + 8, 4);
            return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                      _mm_cvtsi32_si128(static_cast<int>(last)));
        case 2: return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        default: std::memcpy(&last, p, 4); return _mm_cvtsi32_si128(static_cast<int>(last));
    }
}
inline void StoreTexels(uint8_t* p, __m128i v, uint32_t lanes) {
    if (lanes == 4) return _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    if (lanes >= 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(lanes == 3 ? _mm_srli_si128(v, 8) : v));
    if (lanes != 2) std::memcpy(p + (lanes == 3 ? 8 : 0), &last, 4);
}

// Lanes whose every channel lies within [low, high] channel by channel: only those can
// equal a texel of content whose channels all lie there.
inline int MayBeInitial(__m128i texels, __m128i low, __m128i high) {
    const __m128i inside = _mm_cmpeq_epi8(_mm_min_epu8(_mm_max_epu8(texels, low), high), texels);
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(inside, _mm_set1_epi32(-1))));
}

// Set bits of a four-bit lane mask (the target has no population count instruction).
constexpr int kLaneCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Lanes [0, n) of four.
inline __m128 FirstLanes(uint32_t n) {
    alignas(16) static constexpr int32_t kOn[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
    return _mm_loadu_ps(reinterpret_cast<const float*>(kOn + 4 - n));
}

// Texels a cell's strength loop computes for a cell of n: n rounded up to whole blocks.
constexpr uint32_t StrengthSpan(uint32_t n) {
    return (n + PositionMap::kPointPadding - 1) / PositionMap::kPointPadding * PositionMap::kPointPadding;
}

// What a cell's strength loop needs: q = S u + o maps a texel's three bytes u into brush
// space (S the brush matrix scaled to byte steps, o the cell's corner in brush space).
struct CellFrame {
    float s[9];
    float ox, oy, oz;
    const float* falloff;
    float scale;
};

// Squared brush-space distance of each of a cell's n texels, and for a masked decal the
// texel's place on the mask (mu, mv); each of the three holds StrengthSpan(n) + 8. The loop
// is one the compiler turns into vector code as wide as the calling function's target
// allows; the arithmetic is the same at every width.
template <PaintShape kShape, bool kMasked>
[[gnu::always_inline]] inline void CellDistances(const CellFrame& f, const uint8_t* __restrict ux,
                                                 const uint8_t* __restrict uy, const uint8_t* __restrict uz, uint32_t n,
                                                 float* __restrict k, float* __restrict mu, float* __restrict mv) {
    const float s0 = f.s[0], s1 = f.s[1], s2 = f.s[2], s3 = f.s[3], s4 = f.s[4], s5 = f.s[5];
    const float s6 = f.s[6], s7 = f.s[7], s8 = f.s[8], ox = f.ox, oy = f.oy, oz = f.oz;
    // Squared brush-space distance, or 2 (outside) for texels beyond the decal's depth.
    // Whole blocks of texels: the points past the cell's last are the next cell's (or the
    // map's padding) and their results are overwritten or never read, so the loop has no
    // slow one-at-a-time tail.
    const uint32_t whole = StrengthSpan(n);
    for (uint32_t i = 0; i < whole; ++i) {
        const float fx = ux[i], fy = uy[i], fz = uz[i];
        const float qx = s0 * fx + s1 * fy + s2 * fz + ox;
        const float qy = s3 * fx + s4 * fy + s5 * fz + oy;
        const float qz = s6 * fx + s7 * fy + s8 * fz + oz;
        if constexpr (kShape == PaintShape::Sphere) {
            k[i] = qx * qx + qy * qy + qz * qz;
        } else {
            // Written without a branch so the loop stays vector code.
            const float r = kMasked ? std::max(qx * qx, qy * qy) : qx * qx + qy * qy;
            k[i] = r + 2.0f * static_cast<float>(qz * qz >= 1.0f);
        }
        if constexpr (kMasked) {
            mu[i] = 0.5f * (qx + 1);
            mv[i] = 0.5f * (qy + 1);
        }
    }
    // Texels past the cell take the edge's strength (0), so a last step of strengths may
    // read them.
    for (uint32_t i = n; i < n + 8; ++i) k[i] = 1.0f;
}

// Squared distance to strength without a branch, four at a time; the falloff's last entry
// is 0, which every texel at or beyond the edge takes.
inline void StrengthsOfDistances4(const CellFrame& f, uint32_t n, float* k) {
    const float* const falloff = f.falloff;
    const __m128 one = _mm_set1_ps(1.0f), size = _mm_set1_ps(Falloff::kSize), scale = _mm_set1_ps(f.scale);
    for (uint32_t i = 0; i < n; i += 4) {
        const __m128i at = _mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(_mm_loadu_ps(k + i), one), size));
        alignas(16) int32_t idx[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx), at);
        const __m128 s = _mm_setr_ps(falloff[idx[0]], falloff[idx[1]], falloff[idx[2]], falloff[idx[3]]);
        _mm_storeu_ps(k + i, _mm_mul_ps(s, scale));
    }
}

// The same eight at a time, the table read by one gather.
[[gnu::target("avx2"), gnu::always_inline]] inline void StrengthsOfDistances8(const CellFrame& f, uint32_t n, float* k) {
    const __m256 one = _mm256_set1_ps(1.0f), size = _mm256_set1_ps(Falloff::kSize), scale = _mm256_set1_ps(f.scale);
    for (uint32_t i = 0; i < n; i += 8) {
        const __m256i at = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_min_ps(_mm256_loadu_ps(k + i), one), size));
        _mm256_storeu_ps(k + i, _mm256_mul_ps(_mm256_i32gather_ps(f.falloff, at, 4), scale));
    }
}

template <PaintShape kShape, bool kMasked>
void CellStrengthsBase(const CellFrame& f, const uint8_t* ux, const uint8_t* uy, const uint8_t* uz, uint32_t n,
                       float* k, float* mu, float* mv) {
    CellDistances<kShape, kMasked>(f, ux, uy, uz, n, k, mu, mv);
    StrengthsOfDistances4(f, n, k);
}

// Eight texels a step where the processor has it. Built without fused multiply-add, so
// every rounding is the one the base version makes.
template <PaintShape kShape, bool kMasked>
[[gnu::target("avx2")]] void CellStrengthsAvx2(const CellFrame& f, const uint8_t* ux, const uint8_t* uy,
                                               const uint8_t* uz, uint32_t n, float* k, float* mu, float* mv) {
    CellDistances<kShape, kMasked>(f, ux, uy, uz, n, k, mu, mv);
    StrengthsOfDistances8(f, n, k);
}

// Memory the texel loop will touch, asked for a fixed number of runs ahead of it: the
// cursor walks the runs of the cells to come, one run for each run painted, so requests
// stay spread out instead of arriving a cell at a time. Entering a cell it also asks for
// the cell's texel points. The initial content is asked for only where it can be read.
struct RunCursor {
    const PositionMap* map;
    const uint32_t* cells;
    size_t count;
    const uint8_t* pixels;
    const uint8_t* painted;
    const uint8_t* init;  // null where the initial content is never read
    size_t width;
    size_t cell = 0;
    uint32_t run = 0, end = 0;

    void Points(uint32_t c) const {
        const uint32_t begin = map->cellStart[c], last = map->cellStart[c + 1];
        for (uint32_t i = begin & ~63u; i < last; i += 64) {
            __builtin_prefetch(map->qx.data() + i);
            __builtin_prefetch(map->qy.data() + i);
            __builtin_prefetch(map->qz.data() + i);
        }
    }
    void Start(size_t runsAhead) {
        for (size_t c = 0; c < std::min(count, kPrefetchCells); ++c) {
            __builtin_prefetch(&map->runStart[cells[c]]);
            __builtin_prefetch(&map->cellStart[cells[c]]);
        }
        if (count == 0) return;
        run = map->runStart[cells[0]], end = map->runStart[cells[0] + 1];
        Points(cells[0]);
        for (size_t r = 0; r < runsAhead; ++r) Next();
    }
    void Next() {
        while (run == end) {
            if (++cell >= count) return;
            const uint32_t c = cells[cell];
            run = map->runStart[c], end = map->runStart[c + 1];
            Points(c);
        }
        const PositionMap::Run r = map->runs[run++];
        const size_t t = static_cast<size_t>(r.y) * width + r.x;
        const uintptr_t first = reinterpret_cast<uintptr_t>(pixels + t * 4) & ~uintptr_t{63};
        const uintptr_t last = reinterpret_cast<uintptr_t>(pixels + (t + r.length) * 4 - 1);
        for (uintptr_t line = first; line <= last; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
        __builtin_prefetch(painted + t, 1);
        __builtin_prefetch(painted + t + r.length - 1, 1);
        if (init) {
            __builtin_prefetch(init + t * 4);
            __builtin_prefetch(init + (t + r.length) * 4 - 1);
        }
    }
};

// What the blend of a cell's runs reads and changes, and what it counts.
struct BlendPass {
    uint8_t* pixels;
    uint8_t* painted;
    const uint8_t* init;
    size_t width;
    uint32_t low, high;  // the initial content's lowest and highest channels, as a texel
    const float* colour;
    const float* factor;
    RunCursor* ahead;
    DabCounts counts;
};

// Blends the runs [r0, r1) of a cell with strengths k (padded: eight can be read from any
// texel of the cell on), four neighbours of a run at a time; texels the dab leaves as they
// were are neither written nor counted.
template <PaintBlendMode kMode>
void BlendRuns4(BlendPass& b, const PositionMap::Run* runs, uint32_t r0, uint32_t r1, const float* k) {
    const __m128i initialLow = _mm_set1_epi32(static_cast<int>(b.low)), initialHigh = _mm_set1_epi32(static_cast<int>(b.high));
    int64_t changed = 0, paintedDelta = 0;
    uint32_t i = 0;
    for (uint32_t r = r0; r < r1; ++r) {
        b.ahead->Next();
        const PositionMap::Run run = runs[r];
        const size_t rowTexel = run.y * b.width + run.x;
        int rowLo = 0, rowHi = -1;
        for (uint32_t j = 0; j < run.length; j += 4) {
            const uint32_t lanes = std::min<uint32_t>(4, run.length - j);
            // Lanes past the run belong to the next run and are masked off.
            __m128 k4 = _mm_loadu_ps(k + i + j);
            if (lanes < 4) k4 = _mm_and_ps(k4, FirstLanes(lanes));
            if (_mm_movemask_ps(_mm_cmpgt_ps(k4, _mm_setzero_ps())) == 0) continue;
            const size_t ti = rowTexel + j;
            uint8_t* const p = b.pixels + ti * 4;
            const __m128i before = LoadTexels(p, lanes);
            const __m128i after = Blend4<kMode>(before, k4, b.colour, b.factor);
            const int moved = ~_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(after, before))) & 0xF;
            if (moved == 0) continue;
            const int was = LoadLaneBits(b.painted + ti, lanes);
            // An unpainted texel holds its initial value, so changing it paints it; only
            // painted ones need the initial content to tell whether they went back, and
            // only those whose new value lies within the initial content's range.
            int back = 0;
            if (const int repainted = moved & was; repainted && (repainted & MayBeInitial(after, initialLow, initialHigh)))
                back = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(after, LoadTexels(b.init + ti * 4, lanes))));
            const int is = (was & ~moved) | (moved & ~(was & back));
            StoreLaneBits(b.painted + ti, is & 0xF, lanes);
            StoreTexels(p, after, lanes);
            paintedDelta += kLaneCount[is & 0xF] - kLaneCount[was];
            changed += kLaneCount[moved];
            if (rowHi < 0) rowLo = run.x + j + __builtin_ctz(moved);
            rowHi = run.x + j + 31 - __builtin_clz(moved);
        }
        if (rowHi >= 0) b.counts.AddRow(rowLo, rowHi, run.y);
        i += run.length;
    }
    b.counts.changed += changed, b.counts.paintedDelta += paintedDelta;
}

// The same eight texels a step, where the processor has it: the same formulas and order,
// so the same bytes.
template <PaintBlendMode kMode>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Blend8(__m256i texels, __m256 k, const float* colour,
                                                                   const float* factor) {
    const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f);
    const __m256i byte = _mm256_set1_epi32(0xFF);
    constexpr bool kTowards = kMode == PaintBlendMode::AlphaBlend || kMode == PaintBlendMode::Replace;
    constexpr int kFirst = kMode == PaintBlendMode::EraseAlpha ? 3 : 0;
    constexpr int kLast = kMode == PaintBlendMode::Multiply ? 2 : 3;
    __m256i out = kMode == PaintBlendMode::Multiply     ? _mm256_andnot_si256(_mm256_set1_epi32(0x00FFFFFF), texels)
                  : kMode == PaintBlendMode::EraseAlpha ? _mm256_and_si256(_mm256_set1_epi32(0x00FFFFFF), texels)
                                                        : _mm256_setzero_si256();
    for (int ch = kFirst; ch <= kLast; ++ch) {
        const __m256 p = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(texels, 8 * ch), byte));
        __m256 v;
        if constexpr (kTowards) {
            v = _mm256_add_ps(p, _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(colour[ch]), p), k));
        } else {
            v = _mm256_mul_ps(p, _mm256_sub_ps(one, _mm256_mul_ps(k, _mm256_set1_ps(factor[ch]))));
        }
        out = _mm256_or_si256(out, _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_add_ps(v, half)), 8 * ch));
    }
    return out;
}

// Lanes [0, n) of eight, as a mask for loads, stores and strengths.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i FirstLanes8(uint32_t n) {
    static constexpr int32_t kOn[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kOn + 8 - n));
}

// The painted-map bytes (0 or 1) of eight texels as bits, and back.
inline int LoadLaneBits8(const uint8_t* p) {
    uint64_t b;
    std::memcpy(&b, p, 8);
    // Byte l (0 or 1) lands on bit 56 + l; no other product reaches bits 56-63.
    return static_cast<int>((b * 0x0102040810204080ull) >> 56);
}
inline void StoreLaneBits8(uint8_t* p, int bits) {
    StoreLaneBits(p, bits & 0xF, 4);
    StoreLaneBits(p + 4, bits >> 4, 4);
}

// BlendRuns4 eight neighbours at a time, where the processor has AVX2.
template <PaintBlendMode kMode>
[[gnu::target("avx2,popcnt")]] void BlendRuns8(BlendPass& b, const PositionMap::Run* runs, uint32_t r0, uint32_t r1,
                                               const float* k) {
    const __m256i initialLow = _mm256_set1_epi32(static_cast<int>(b.low));
    const __m256i initialHigh = _mm256_set1_epi32(static_cast<int>(b.high));
    int64_t changed = 0, paintedDelta = 0;
    uint32_t i = 0;
    for (uint32_t r = r0; r < r1; ++r) {
        b.ahead->Next();
        const PositionMap::Run run = runs[r];
        const size_t rowTexel = run.y * b.width + run.x;
        int rowLo = 0, rowHi = -1;
        for (uint32_t j = 0; j < run.length; j += 8) {
            const uint32_t lanes = std::min<uint32_t>(8, run.length - j);
            const __m256i on = FirstLanes8(lanes);
            const __m256 k8 = _mm256_and_ps(_mm256_loadu_ps(k + i + j), _mm256_castsi256_ps(on));
            if (_mm256_movemask_ps(_mm256_cmp_ps(k8, _mm256_setzero_ps(), _CMP_GT_OQ)) == 0) continue;
            const size_t ti = rowTexel + j;
            uint8_t* const p = b.pixels + ti * 4;
            // Masked loads and stores never touch a texel past the run (another thread's).
            const __m256i before = lanes == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
                                              : _mm256_maskload_epi32(reinterpret_cast<const int*>(p), on);
            const __m256i after = Blend8<kMode>(before, k8, b.colour, b.factor);
            const int moved = ~_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(after, before))) & 0xFF;
            if (moved == 0) continue;
            int was;
            if (lanes == 8) {
                was = LoadLaneBits8(b.painted + ti);
            } else {
                was = LoadLaneBits(b.painted + ti, std::min<uint32_t>(lanes, 4));
                if (lanes > 4) was |= LoadLaneBits(b.painted + ti + 4, lanes - 4) << 4;
            }
            int back = 0;
            if (const int repainted = moved & was; repainted) {
                const __m256i inside = _mm256_cmpeq_epi8(_mm256_min_epu8(_mm256_max_epu8(after, initialLow), initialHigh), after);
                const int mayBe = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(inside, _mm256_set1_epi32(-1))));
                if (repainted & mayBe) {
                    const __m256i init = lanes == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.init + ti * 4))
                                                    : _mm256_maskload_epi32(reinterpret_cast<const int*>(b.init + ti * 4), on);
                    back = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(after, init)));
                }
            }
            const int is = ((was & ~moved) | (moved & ~(was & back))) & 0xFF;
            if (lanes == 8) {
                StoreLaneBits8(b.painted + ti, is);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), after);
            } else {
                StoreLaneBits(b.painted + ti, is & 0xF, std::min<uint32_t>(lanes, 4));
                if (lanes > 4) StoreLaneBits(b.painted + ti + 4, is >> 4, lanes - 4);
                _mm256_maskstore_epi32(reinterpret_cast<int*>(p), on, after);
            }
            paintedDelta += __builtin_popcount(is) - __builtin_popcount(was);
            changed += __builtin_popcount(moved);
            if (rowHi < 0) rowLo = run.x + j + __builtin_ctz(moved);
            rowHi = run.x + j + 31 - __builtin_clz(moved);
        }
        if (rowHi >= 0) b.counts.AddRow(rowLo, rowHi, run.y);
        i += run.length;
    }
    b.counts.changed += changed, b.counts.paintedDelta += paintedDelta;
}

}  // namespace

template <PaintShape kShape, bool kMasked, PaintBlendMode kMode>
void PaintableTexture::PaintCells(const Dab& dab, const uint32_t* cells, size_t count, Tally& tally) {
    thread_local std::vector<float> scratch;
    uint8_t* const pixels = texture_->pixels().data();
    // Brush space from a texel's three bytes: q = S u + o, S the brush matrix scaled to
    // byte steps, o the cell's corner in brush space.
    const float s0 = dab.s[0], s1 = dab.s[1], s2 = dab.s[2], s3 = dab.s[3], s4 = dab.s[4], s5 = dab.s[5];
    const float s6 = dab.s[6], s7 = dab.s[7], s8 = dab.s[8];
    const float* const falloff = dab.falloff->table;
    const float scale = dab.scale;
    const PaintMask* const mask = dab.mask;
    const int gx = map_->gridDim.x, gxy = map_->gridDim.x * map_->gridDim.y;
    // An erased texel of fully opaque content is never back at its initial value, so the
    // initial content is not asked for ahead.
    const bool readsInitial = !(kMode == PaintBlendMode::EraseAlpha && initialLow_[3] == 255);
    RunCursor ahead{map_.get(), cells, count, pixels, painted_.data(), readsInitial ? initial_.data() : nullptr,
                    static_cast<size_t>(width_)};
    ahead.Start(kPrefetchRuns);
    BlendPass pass{pixels, painted_.data(), initial_.data(), static_cast<size_t>(width_), 0, 0, dab.colour, dab.factor, &ahead, {}};
    std::memcpy(&pass.low, initialLow_, 4), std::memcpy(&pass.high, initialHigh_, 4);
    // The strength and blend loops for this processor, picked once for the whole run of cells.
    const bool avx2 = HasAvx2();
    const auto strengths = avx2 ? CellStrengthsAvx2<kShape, kMasked> : CellStrengthsBase<kShape, kMasked>;
    const auto blend = avx2 ? BlendRuns8<kMode> : BlendRuns4<kMode>;
    const uint32_t* const runStart = map_->runStart.data();
    for (size_t c = 0; c < count; ++c) {
        const uint32_t cell = cells[c];
        if (c + kPrefetchCells < count) {
            const uint32_t far = cells[c + kPrefetchCells];
            __builtin_prefetch(&runStart[far]);
            __builtin_prefetch(&map_->cellStart[far]);
        }
        const uint32_t begin = map_->cellStart[cell], n = map_->cellStart[cell + 1] - begin;
        const Vector3 corner = map_->gridMin + Vector3(static_cast<float>(cell % gx), static_cast<float>(cell / gx % map_->gridDim.y),
                                                  static_cast<float>(cell / gxy)) * map_->cellSize - dab.centre;
        const float ox = dab.m[0] * corner.x + dab.m[1] * corner.y + dab.m[2] * corner.z;
        const float oy = dab.m[3] * corner.x + dab.m[4] * corner.y + dab.m[5] * corner.z;
        const float oz = dab.m[6] * corner.x + dab.m[7] * corner.y + dab.m[8] * corner.z;
        // Strength per texel (and eight to spare), and for a masked decal its place on the
        // mask, each with room for the strength loop's whole blocks.
        const size_t stride = StrengthSpan(n) + 8;
        if (scratch.size() < 3 * stride) scratch.resize(3 * stride);
        float* __restrict const k = scratch.data();
        float* __restrict const mu = k + stride;
        float* __restrict const mv = mu + stride;
        const CellFrame frame{{s0, s1, s2, s3, s4, s5, s6, s7, s8}, ox, oy, oz, falloff, scale};
        strengths(frame, map_->qx.data() + begin, map_->qy.data() + begin, map_->qz.data() + begin, n, k, mu, mv);
        if constexpr (kMasked) {
            for (uint32_t i = 0; i < n; ++i)
                if (k[i] > 0) k[i] *= mask->SampleUsable(mu[i], mv[i]);
        }
        blend(pass, map_->runs.data(), runStart[cell], runStart[cell + 1], k);
    }
    tally.Add(pass.counts);
}

PaintableTexture::CellPainter PaintableTexture::PickCellPainter(PaintShape shape, bool masked, PaintBlendMode mode) {
    using S = PaintShape;
    using B = PaintBlendMode;
    auto forMode = [&]<S kShape, bool kMasked>() -> CellPainter {
        switch (mode) {
            case B::AlphaBlend: return &PaintableTexture::PaintCells<kShape, kMasked, B::AlphaBlend>;
            case B::Multiply: return &PaintableTexture::PaintCells<kShape, kMasked, B::Multiply>;
            case B::EraseAlpha: return &PaintableTexture::PaintCells<kShape, kMasked, B::EraseAlpha>;
            case B::Replace: return &PaintableTexture::PaintCells<kShape, kMasked, B::Replace>;
        }
        return nullptr;
    };
    if (shape == S::Sphere) return forMode.template operator()<S::Sphere, false>();
    return masked ? forMode.template operator()<S::Decal, true>() : forMode.template operator()<S::Decal, false>();
}

namespace {

// A brush that can change a texel: a finite pose, a positive finite radius, some opacity.
bool CanPaint(const PaintBrush& brush) {
    return brush.radius > 0 && std::isfinite(brush.radius) && math::IsFinite(brush.position) &&
           math::IsFinite(brush.rotation) && std::clamp(brush.opacity, 0.0f, 1.0f) > 0;
}

}  // namespace

int64_t PaintableTexture::Paint(const PaintBrush& brush) {
    ENGINE_MAIN_THREAD_ONLY("PaintableTexture::Paint");
    if (!deferPainting) {
        FinishPainting();  // dabs queued before the mode was switched off land first
        return Apply(brush, localToWorld());
    }
    // A dab that can change nothing is not queued: readers would wait on it for nothing.
    if (map_->qx.empty() || !texture_ || !CanPaint(brush)) return 0;
    HookTexture(true);
    if (World* w = world()) w->Service<BackgroundFrameBatch>();
    lastDab_ = BackgroundWorker::Get().Post([this, brush, toWorld = localToWorld()] { Apply(brush, toWorld); });
    return 0;
}

int64_t PaintableTexture::Apply(const PaintBrush& brush, const Matrix4& toWorld) {
    if (map_->qx.empty() || !texture_ || !CanPaint(brush)) return 0;
    const float opacity = std::clamp(brush.opacity, 0.0f, 1.0f);

    // Texel points are mapped into brush space (unit sphere or unit box) by one matrix.
    const glm::mat3 linear(toWorld);
    if (std::abs(glm::determinant(linear)) < 1e-20f) return 0;
    const Vector3 centre = Vector3(glm::inverse(toWorld) * Vector4(brush.position, 1.0f));
    const bool decal = brush.shape == PaintShape::Decal;
    glm::mat3 toBrush = linear / brush.radius;
    if (decal) toBrush = glm::mat3_cast(glm::inverse(glm::normalize(brush.rotation))) * toBrush;
    const glm::mat3 fromBrush = glm::inverse(toBrush);
    Vector3 reach(0.0f);
    for (int col = 0; col < 3; ++col) reach += glm::abs(fromBrush[col]);

    const glm::ivec3 c0 = glm::max(glm::ivec3(glm::floor((centre - reach - map_->gridMin) / map_->cellSize)), glm::ivec3(0));
    const glm::ivec3 c1 = glm::min(glm::ivec3(glm::floor((centre + reach - map_->gridMin) / map_->cellSize)), map_->gridDim - 1);
    if (c0.x > c1.x || c0.y > c1.y || c0.z > c1.z) return 0;

    const PaintMask* mask = decal && brush.mask && brush.mask->width > 0 ? brush.mask.get() : nullptr;
    // A mask without values samples 0 everywhere: the decal paints nothing.
    if (mask && !mask->usable()) return 0;
    if (!initialRangeKnown_) FindInitialRange();
    Dab dab;
    dab.centre = centre;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            dab.m[r * 3 + c] = toBrush[c][r];
            dab.s[r * 3 + c] = toBrush[c][r] * map_->cellSize / 255.0f;
        }
    dab.falloff = &Falloff::For(brush.hardness);
    dab.mask = mask;
    const float cr = std::clamp(brush.color.r, 0.0f, 1.0f) * 255, cg = std::clamp(brush.color.g, 0.0f, 1.0f) * 255;
    const float cb = std::clamp(brush.color.b, 0.0f, 1.0f) * 255, ca = std::clamp(brush.color.a, 0.0f, 1.0f) * 255;
    const bool alphaBlend = brush.blendMode == PaintBlendMode::AlphaBlend;
    const float colour[4] = {cr, cg, cb, alphaBlend ? 255.0f : ca};
    const float factor[4] = {1 - cr / 255, 1 - cg / 255, 1 - cb / 255, 1};
    std::memcpy(dab.colour, colour, sizeof colour);
    std::memcpy(dab.factor, factor, sizeof factor);
    dab.scale = opacity * (alphaBlend ? ca / 255 : 1.0f);

    // The cells the brush may reach. A cell maps into brush space inside a sphere around
    // its middle's image and inside a box of half-size `half` around it; it is skipped when
    // either lies wholly outside the brush. The box is the tighter bound for most
    // rotations; a little slack covers the rounding of the texel loop's own arithmetic.
    const float cellReach = 0.5f * std::sqrt(3.0f) * map_->cellSize *
                            std::sqrt(glm::dot(toBrush[0], toBrush[0]) + glm::dot(toBrush[1], toBrush[1]) +
                                      glm::dot(toBrush[2], toBrush[2]));
    const float limit = 1 + cellReach;
    const Vector3 half = 0.5f * map_->cellSize * (glm::abs(toBrush[0]) + glm::abs(toBrush[1]) + glm::abs(toBrush[2]));
    constexpr float kEdge = 1.001f;
    auto cellMayReach = [&](const Vector3& q) {
        // How far the cell's box stays from the brush's middle along each axis.
        const Vector3 gap = glm::max(glm::abs(q) - half, Vector3(0.0f));
        if (!decal) return glm::dot(q, q) < limit * limit && glm::dot(gap, gap) < kEdge * kEdge;
        if (std::abs(q.z) >= limit || gap.z >= kEdge) return false;
        if (mask) return std::abs(q.x) < limit && std::abs(q.y) < limit && gap.x < kEdge && gap.y < kEdge;
        return q.x * q.x + q.y * q.y < limit * limit && gap.x * gap.x + gap.y * gap.y < kEdge * kEdge;
    };
    thread_local std::vector<uint32_t> cells;
    cells.clear();
    size_t texels = 0;
    // Along a row of cells the brush-space box test is linear in the cell's x: q_i(x) =
    // slope_i x + offset_i + (the row's part), so it passes on one stretch of the row and
    // only that stretch (give or take a cell) is looked at. Per axis, the stretch's middle
    // and half-length in cells, and the part of q_i the row's y and z give.
    const Vector3 boxLimit = half + kEdge;
    float inverseSlope[3], offset[3], reachCells[3];
    bool flat[3];
    for (int i = 0; i < 3; ++i) {
        const float slope = toBrush[0][i] * map_->cellSize;
        flat[i] = std::abs(slope) < 1e-12f;
        inverseSlope[i] = flat[i] ? 0.0f : 1.0f / slope;
        offset[i] = toBrush[0][i] * (map_->gridMin.x + 0.5f * map_->cellSize - centre.x);
        reachCells[i] = boxLimit[i] * std::abs(inverseSlope[i]);
    }
    const float xFirst = static_cast<float>(c0.x) - 2, xLast = static_cast<float>(c1.x) + 2;
    for (int z = c0.z; z <= c1.z; ++z)
        for (int y = c0.y; y <= c1.y; ++y) {
            const float dy = map_->gridMin.y + (y + 0.5f) * map_->cellSize - centre.y;
            const float dz = map_->gridMin.z + (z + 0.5f) * map_->cellSize - centre.z;
            int lo = c0.x, hi = c1.x;
            for (int i = 0; i < 3; ++i) {
                const float rest = offset[i] + toBrush[1][i] * dy + toBrush[2][i] * dz;
                if (flat[i]) {
                    if (std::abs(rest) >= boxLimit[i]) hi = lo - 1;
                    continue;
                }
                const float middle = -rest * inverseSlope[i];
                // Truncation, then a cell of slack either way, bounds the stretch from outside.
                lo = std::max(lo, static_cast<int>(std::clamp(middle - reachCells[i], xFirst, xLast)) - 1);
                hi = std::min(hi, static_cast<int>(std::clamp(middle + reachCells[i], xFirst, xLast)) + 1);
            }
            if (!(lo <= hi)) continue;
            const size_t rowIndex = static_cast<size_t>(z) * map_->gridDim.y + y;
            const uint32_t row = static_cast<uint32_t>(rowIndex * map_->gridDim.x);
            const uint64_t* const bits = map_->occupied.data() + rowIndex * map_->occupiedWords;
            const int xLo = lo, xHi = hi;
            for (int word = xLo / 64; word <= xHi / 64; ++word) {
                uint64_t live = bits[word];
                if (word == xLo / 64) live &= ~uint64_t{0} << (xLo % 64);
                if (word == xHi / 64 && xHi % 64 != 63) live &= (uint64_t{1} << (xHi % 64 + 1)) - 1;
                for (; live; live &= live - 1) {
                    const int x = word * 64 + __builtin_ctzll(live);
                    const Vector3 mid = map_->gridMin + (Vector3(x, y, z) + 0.5f) * map_->cellSize;
                    if (!cellMayReach(toBrush * (mid - centre))) continue;
                    const uint32_t cell = row + x;
                    cells.push_back(cell);
                    // Counted below, once the cell tables asked for here have had time to come.
                    __builtin_prefetch(&map_->cellStart[cell + 1]);
                    __builtin_prefetch(&map_->runStart[cell + 1]);
                }
            }
        }
    if (cells.empty()) return 0;
    for (const uint32_t cell : cells) texels += map_->cellStart[cell + 1] - map_->cellStart[cell];

    // Every texel sits in exactly one cell, so threads painting different cells never
    // write the same texel (nor the same painted-map byte).
    const CellPainter paint = PickCellPainter(brush.shape, mask != nullptr, brush.blendMode);
    Tally total;
    if (texels < kParallelTexels) {
        (this->*paint)(dab, cells.data(), cells.size(), total);
    } else {
        tbb::combinable<Tally> tallies;
        const uint32_t* list = cells.data();
        tbb::parallel_for(tbb::blocked_range<size_t>(0, cells.size(), kParallelCells),
                          [&](const tbb::blocked_range<size_t>& r) {
                              (this->*paint)(dab, list + r.begin(), r.size(), tallies.local());
                          });
        tallies.combine_each([&](const Tally& t) { total.Add(t); });
    }
    if (total.changed == 0) return 0;
    paintedTexels_ += total.paintedDelta;
    Grow(dirty_, total.x0, total.y0, total.x1, total.y1);
    Grow(touchedSinceClear_, total.x0, total.y0, total.x1, total.y1);
    MarkChanged({total.x0, total.y0, total.x1 - total.x0 + 1, total.y1 - total.y0 + 1});
    return total.changed;
}

void PaintableTexture::Clear() {
    ENGINE_MAIN_THREAD_ONLY("PaintableTexture::Clear");
    FinishPainting();
    if (touchedSinceClear_.empty() || !texture_) return;
    const PaintRect& r = touchedSinceClear_;
    std::vector<uint8_t>& pixels = px();
    for (int y = r.y; y < r.y + r.height; ++y) {
        const size_t texel = static_cast<size_t>(y) * width_ + r.x;
        std::memcpy(&pixels[texel * 4], &initial_[texel * 4], static_cast<size_t>(r.width) * 4);
        std::memset(&painted_[texel], 0, static_cast<size_t>(r.width));
    }
    Grow(dirty_, r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
    MarkChanged(r);
    touchedSinceClear_ = {};
    paintedTexels_ = 0;
}

PaintRect PaintableTexture::TakeDirtyRect() {
    FinishPainting();
    const PaintRect r = dirty_;
    dirty_ = {};
    return r;
}

}  // namespace engine
