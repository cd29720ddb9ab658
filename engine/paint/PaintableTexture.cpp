#include "engine/paint/PaintableTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <tbb/blocked_range.h>
#include <tbb/combinable.h>
#include <tbb/parallel_for.h>

#include "engine/core/Transform.h"

namespace engine {
namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Strength against squared normalised distance: 1 - d^hardness, tabulated. Painters keep
// their hardness from dab to dab, so the table of the last hardness is kept per thread.
struct Falloff {
    static constexpr int kSize = 512;
    float hardness = -1;
    float table[kSize + 1];
    static const Falloff& For(float hardness) {
        thread_local Falloff cached;
        const float h = std::max(hardness, 0.01f);
        if (cached.hardness != h) {
            cached.hardness = h;
            for (int i = 0; i <= kSize; ++i) cached.table[i] = 1.0f - std::pow(static_cast<float>(i) / kSize, 0.5f * h);
        }
        return cached;
    }
    float operator()(float d2) const { return table[static_cast<int>(d2 * kSize)]; }
};

}  // namespace

PaintableTexture::PaintableTexture(int width, int height, Color fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
    SetContent(width, height, std::move(rgba));
}

bool PaintableTexture::SetContent(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 0 || height < 0 || width > 65535 || height > 65535 ||
        rgba.size() != static_cast<size_t>(width) * height * 4)
        return false;
    const bool sameSize = width == width_ && height == height_;
    width_ = width;
    height_ = height;
    initial_ = std::move(rgba);
    pixels_ = initial_;
    paintedTexels_ = 0;
    touchedSinceClear_ = {};
    dirty_ = {0, 0, width_, height_};
    if (!sameSize) {
        texels_.clear();
        cellStart_.clear();
        gridDim_ = glm::ivec3(0);
    }
    return true;
}

void PaintableTexture::SetMesh(const PaintMesh& mesh) {
    texels_.clear();
    cellStart_.clear();
    gridDim_ = glm::ivec3(0);
    if (width_ == 0 || height_ == 0) return;

    // Rasterise every triangle at texel centres; the first triangle to cover a texel owns it.
    std::vector<Vector3> point(static_cast<size_t>(width_) * height_);
    std::vector<uint8_t> covered(point.size(), 0);
    double area = 0;
    const size_t nv = std::min(mesh.positions.size(), mesh.uvs.size());
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
        if (i0 >= nv || i1 >= nv || i2 >= nv) continue;
        const Vector2 size(width_, height_);
        const Vector2 a = mesh.uvs[i0] * size, b = mesh.uvs[i1] * size, c = mesh.uvs[i2] * size;
        const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(det) < 1e-12f) continue;
        area += 0.5 * glm::length(glm::cross(mesh.positions[i1] - mesh.positions[i0], mesh.positions[i2] - mesh.positions[i0]));
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        const float eps = -1e-5f;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t i = static_cast<size_t>(y) * width_ + x;
                if (covered[i]) continue;
                const Vector2 p(x + 0.5f, y + 0.5f);
                const float w1 = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / det;
                const float w2 = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / det;
                const float w0 = 1 - w1 - w2;
                if (w0 < eps || w1 < eps || w2 < eps) continue;
                point[i] = mesh.positions[i0] * w0 + mesh.positions[i1] * w1 + mesh.positions[i2] * w2;
                covered[i] = 1;
            }
    }
    // A texel's worth of gutter, so bilinear filtering at UV seams reads painted texels.
    std::vector<uint8_t> mapped = covered;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t i = static_cast<size_t>(y) * width_ + x;
            if (covered[i]) continue;
            const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= width_ || ny[k] >= height_) continue;
                const size_t j = static_cast<size_t>(ny[k]) * width_ + nx[k];
                if (!covered[j]) continue;
                point[i] = point[j];
                mapped[i] = 1;
                break;
            }
        }

    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    size_t count = 0;
    for (size_t i = 0; i < point.size(); ++i)
        if (mapped[i]) {
            lo = glm::min(lo, point[i]);
            hi = glm::max(hi, point[i]);
            ++count;
        }
    if (count == 0) return;
    // Cells about sixteen texels wide on the surface: fine enough that a brush visits few
    // texels outside it, coarse enough that walking the cells near a brush costs little.
    cellSize_ = static_cast<float>(std::sqrt(256.0 * std::max(area, 1e-12) / count));
    const Vector3 extent = hi - lo;
    cellSize_ = std::max({cellSize_, extent.x / 511, extent.y / 511, extent.z / 511, 1e-6f});
    gridMin_ = lo;
    gridDim_ = glm::ivec3(glm::floor(extent / cellSize_)) + 1;
    const size_t cells = static_cast<size_t>(gridDim_.x) * gridDim_.y * gridDim_.z;
    auto cellOf = [&](const Vector3& p) {
        const glm::ivec3 c = glm::clamp(glm::ivec3((p - gridMin_) / cellSize_), glm::ivec3(0), gridDim_ - 1);
        return (static_cast<size_t>(c.z) * gridDim_.y + c.y) * gridDim_.x + c.x;
    };
    cellStart_.assign(cells + 1, 0);
    for (size_t i = 0; i < point.size(); ++i)
        if (mapped[i]) ++cellStart_[cellOf(point[i]) + 1];
    for (size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
    std::vector<uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
    texels_.resize(count);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t i = static_cast<size_t>(y) * width_ + x;
            if (mapped[i])
                texels_[fill[cellOf(point[i])]++] = {point[i], static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
        }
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

int64_t PaintableTexture::Paint(const PaintBrush& brush) {
    if (texels_.empty() || !(brush.radius > 0) || !std::isfinite(brush.radius) || !math::IsFinite(brush.position) ||
        !math::IsFinite(brush.rotation))
        return 0;
    const float opacity = std::clamp(brush.opacity, 0.0f, 1.0f);
    if (opacity <= 0) return 0;

    // Texel points are mapped into brush space (unit sphere or unit box) by one matrix.
    const Matrix4 toWorld = localToWorld();
    const glm::mat3 linear(toWorld);
    if (std::abs(glm::determinant(linear)) < 1e-20f) return 0;
    const Vector3 centre = Vector3(glm::inverse(toWorld) * Vector4(brush.position, 1.0f));
    const bool decal = brush.shape == PaintShape::Decal;
    glm::mat3 toBrush = linear / brush.radius;
    if (decal) toBrush = glm::mat3_cast(glm::inverse(glm::normalize(brush.rotation))) * toBrush;
    const glm::mat3 fromBrush = glm::inverse(toBrush);
    Vector3 reach(0.0f);
    for (int col = 0; col < 3; ++col) reach += glm::abs(fromBrush[col]);

    const glm::ivec3 c0 = glm::max(glm::ivec3(glm::floor((centre - reach - gridMin_) / cellSize_)), glm::ivec3(0));
    const glm::ivec3 c1 = glm::min(glm::ivec3(glm::floor((centre + reach - gridMin_) / cellSize_)), gridDim_ - 1);
    if (c0.x > c1.x || c0.y > c1.y || c0.z > c1.z) return 0;

    const Falloff& falloff = Falloff::For(brush.hardness);
    const PaintMask* mask = decal && brush.mask && brush.mask->width > 0 ? brush.mask.get() : nullptr;
    const float cr = std::clamp(brush.color.r, 0.0f, 1.0f) * 255, cg = std::clamp(brush.color.g, 0.0f, 1.0f) * 255;
    const float cb = std::clamp(brush.color.b, 0.0f, 1.0f) * 255, ca = std::clamp(brush.color.a, 0.0f, 1.0f) * 255;
    const float alphaScale = brush.blendMode == PaintBlendMode::AlphaBlend ? ca / 255 : 1.0f;
    // A cell is skipped when even its farthest corner cannot reach the brush.
    const float cellReach = 0.5f * std::sqrt(3.0f) * cellSize_ *
                            std::sqrt(glm::dot(toBrush[0], toBrush[0]) + glm::dot(toBrush[1], toBrush[1]) +
                                      glm::dot(toBrush[2], toBrush[2]));
    const float limit = 1 + cellReach;

    auto strengthAt = [&](const Vector3& q) -> float {
        if (!decal) {
            const float d2 = glm::dot(q, q);
            return d2 < 1 ? falloff(d2) : 0.0f;
        }
        if (std::abs(q.x) >= 1 || std::abs(q.y) >= 1 || std::abs(q.z) >= 1) return 0.0f;
        if (mask) {
            const float m = std::max(std::abs(q.x), std::abs(q.y));
            return falloff(m * m) * mask->Sample(0.5f * (q.x + 1), 0.5f * (q.y + 1));
        }
        const float d2 = q.x * q.x + q.y * q.y;
        return d2 < 1 ? falloff(d2) : 0.0f;
    };
    auto cellMayReach = [&](const Vector3& q) {
        if (!decal) return glm::dot(q, q) < limit * limit;
        if (std::abs(q.z) >= limit) return false;
        if (mask) return std::abs(q.x) < limit && std::abs(q.y) < limit;
        return q.x * q.x + q.y * q.y < limit * limit;
    };

    struct Tally {
        int64_t changed = 0, paintedDelta = 0;
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    };
    auto paintSlab = [&](int zBegin, int zEnd, Tally& tally) {
        for (int z = zBegin; z < zEnd; ++z)
            for (int y = c0.y; y <= c1.y; ++y)
                for (int x = c0.x; x <= c1.x; ++x) {
                    const size_t cell = (static_cast<size_t>(z) * gridDim_.y + y) * gridDim_.x + x;
                    const uint32_t begin = cellStart_[cell], end = cellStart_[cell + 1];
                    if (begin == end) continue;
                    const Vector3 mid = gridMin_ + (Vector3(x, y, z) + 0.5f) * cellSize_;
                    if (!cellMayReach(toBrush * (mid - centre))) continue;
                    for (uint32_t i = begin; i < end; ++i) {
                        const Texel& t = texels_[i];
                        const float k = strengthAt(toBrush * (t.position - centre)) * opacity * alphaScale;
                        if (k <= 0) continue;
                        const size_t pi = (static_cast<size_t>(t.y) * width_ + t.x) * 4;
                        uint8_t* px = &pixels_[pi];
                        uint8_t out[4] = {px[0], px[1], px[2], px[3]};
                        switch (brush.blendMode) {
                            case PaintBlendMode::AlphaBlend:
                                out[0] = static_cast<uint8_t>(px[0] + (cr - px[0]) * k + 0.5f);
                                out[1] = static_cast<uint8_t>(px[1] + (cg - px[1]) * k + 0.5f);
                                out[2] = static_cast<uint8_t>(px[2] + (cb - px[2]) * k + 0.5f);
                                out[3] = static_cast<uint8_t>(px[3] + (255 - px[3]) * k + 0.5f);
                                break;
                            case PaintBlendMode::Multiply:
                                out[0] = static_cast<uint8_t>(px[0] * (1 - k * (1 - cr / 255)) + 0.5f);
                                out[1] = static_cast<uint8_t>(px[1] * (1 - k * (1 - cg / 255)) + 0.5f);
                                out[2] = static_cast<uint8_t>(px[2] * (1 - k * (1 - cb / 255)) + 0.5f);
                                break;
                            case PaintBlendMode::EraseAlpha: out[3] = static_cast<uint8_t>(px[3] * (1 - k) + 0.5f); break;
                            case PaintBlendMode::Replace:
                                out[0] = static_cast<uint8_t>(px[0] + (cr - px[0]) * k + 0.5f);
                                out[1] = static_cast<uint8_t>(px[1] + (cg - px[1]) * k + 0.5f);
                                out[2] = static_cast<uint8_t>(px[2] + (cb - px[2]) * k + 0.5f);
                                out[3] = static_cast<uint8_t>(px[3] + (ca - px[3]) * k + 0.5f);
                                break;
                        }
                        if (std::memcmp(out, px, 4) == 0) continue;
                        const uint8_t* init = &initial_[pi];
                        const bool wasPainted = std::memcmp(px, init, 4) != 0;
                        std::memcpy(px, out, 4);
                        tally.paintedDelta += int(std::memcmp(out, init, 4) != 0) - int(wasPainted);
                        ++tally.changed;
                        tally.x0 = std::min<int>(tally.x0, t.x);
                        tally.x1 = std::max<int>(tally.x1, t.x);
                        tally.y0 = std::min<int>(tally.y0, t.y);
                        tally.y1 = std::max<int>(tally.y1, t.y);
                    }
                }
    };

    // Every texel sits in exactly one cell, so slabs of cells never write the same texel.
    Tally total;
    const int64_t span = int64_t(c1.x - c0.x + 1) * (c1.y - c0.y + 1) * (c1.z - c0.z + 1);
    if (span < 64) {
        paintSlab(c0.z, c1.z + 1, total);
    } else {
        tbb::combinable<Tally> tallies;
        tbb::parallel_for(tbb::blocked_range<int>(c0.z, c1.z + 1, 1), [&](const tbb::blocked_range<int>& r) {
            paintSlab(r.begin(), r.end(), tallies.local());
        });
        tallies.combine_each([&](const Tally& t) {
            total.changed += t.changed;
            total.paintedDelta += t.paintedDelta;
            total.x0 = std::min(total.x0, t.x0);
            total.y0 = std::min(total.y0, t.y0);
            total.x1 = std::max(total.x1, t.x1);
            total.y1 = std::max(total.y1, t.y1);
        });
    }
    const int64_t changed = total.changed, paintedDelta = total.paintedDelta;
    const int rx0 = total.x0, ry0 = total.y0, rx1 = total.x1, ry1 = total.y1;
    if (changed == 0) return 0;
    paintedTexels_ += paintedDelta;
    Grow(dirty_, rx0, ry0, rx1, ry1);
    Grow(touchedSinceClear_, rx0, ry0, rx1, ry1);
    return changed;
}

void PaintableTexture::Clear() {
    if (touchedSinceClear_.empty()) return;
    const PaintRect& r = touchedSinceClear_;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const size_t offset = (static_cast<size_t>(y) * width_ + r.x) * 4;
        std::memcpy(&pixels_[offset], &initial_[offset], static_cast<size_t>(r.width) * 4);
    }
    Grow(dirty_, r.x, r.y, r.x + r.width - 1, r.y + r.height - 1);
    touchedSinceClear_ = {};
    paintedTexels_ = 0;
}

PaintRect PaintableTexture::TakeDirtyRect() {
    const PaintRect r = dirty_;
    dirty_ = {};
    return r;
}

}  // namespace engine
