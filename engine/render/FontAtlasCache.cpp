/*
 * Writes a baked atlas to a flat binary file and reads it back, checking the values on the way in.
 * Save appends the fields one after another and Load takes them in the same order, so the two must
 * change together. Load returns false at the first mismatch and may have filled part of the entry
 * by then.
 */
#include "engine/render/FontAtlasCache.h"

#include <cmath>
#include <cstring>

#include "engine/platform/CacheFile.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'R', 'B', 'F', 'A'};
// Has to go up when the layout written by Save changes, so that files of the old layout are
// rejected.
constexpr uint32_t kFormat = 1;

class Writer {
public:
    template <class T>
    void Put(const T& v) {
        // Copies the raw bytes in the machine's own byte order, so T must be a plain value without
        // pointers or padding.
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b) : bytes_(b) {}
    template <class T>
    bool Get(T& v) {
        // at_ never passes the size, so the subtraction cannot wrap.
        if (bytes_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&v, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool Finite(float& v) { return Get(v) && std::isfinite(v) && std::abs(v) < 1e6f; }
    // NaN fails both comparisons and is rejected too.
    bool Unit(float& v) { return Get(v) && v >= 0.0f && v <= 1.0f; }
    size_t left() const { return bytes_.size() - at_; }
    const uint8_t* here() const { return bytes_.data() + at_; }

private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

}  // namespace

bool FontAtlasCache::Load(const std::filesystem::path& file, uint64_t key, Entry& out) {
    // The largest file the limits allow; anything longer is not ours.
    constexpr size_t kMaxBytes = 64 + kMaxGlyphs * 48 + kMaxKerning * 12 + size_t(kMaxWidth) * kMaxHeight;
    // The limit allows 48 bytes a glyph, of which a record takes 41 (4 + 1 + 9 floats), and 12 a
    // kerning pair (8 + 4).
    std::vector<uint8_t> bytes;
    if (!ReadCacheFile(file, kMaxBytes, bytes)) return false;

    Reader r(bytes);
    char magic[4];
    uint32_t format = 0, glyphCount = 0, kernCount = 0;
    uint64_t stored = 0;
    int32_t width = 0, height = 0;
    if (!r.Get(magic) || std::memcmp(magic, kMagic, 4) != 0 || !r.Get(format) || format != kFormat) return false;
    if (!r.Get(stored) || stored != key) return false;
    if (!r.Get(width) || !r.Get(height) || width < 1 || height < 1 || width > kMaxWidth || height > kMaxHeight) return false;
    out.key = key;
    out.width = width;
    out.height = height;
    if (!r.Finite(out.ascent) || !r.Finite(out.descent) || !r.Finite(out.lineGap)) return false;
    // The count is checked before resize, so a damaged file cannot ask for a huge allocation.
    if (!r.Get(glyphCount) || glyphCount > kMaxGlyphs) return false;
    out.glyphs.resize(glyphCount);
    for (auto& [cp, g] : out.glyphs) {
        uint8_t visible = 0;
        if (!r.Get(cp) || !r.Get(visible) || visible > 1) return false;
        g.visible = visible == 1;
        if (!r.Finite(g.advance) || !r.Finite(g.x0) || !r.Finite(g.y0) || !r.Finite(g.x1) || !r.Finite(g.y1)) return false;
        if (!r.Unit(g.uv0.x) || !r.Unit(g.uv0.y) || !r.Unit(g.uv1.x) || !r.Unit(g.uv1.y)) return false;
    }
    if (!r.Get(kernCount) || kernCount > kMaxKerning) return false;
    out.kerning.resize(kernCount);
    for (auto& [pair, k] : out.kerning)
        if (!r.Get(pair) || !r.Finite(k)) return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The pixels must fill the rest exactly, which rejects both a cut file and one with bytes left
    // over.
    if (r.left() != pixels) return false;
    out.alpha.assign(r.here(), r.here() + pixels);
    return true;
}

bool FontAtlasCache::Save(const std::filesystem::path& file, const Entry& e) {
    // Load expects exactly width x height alpha bytes, so an entry that disagrees is not written.
    if (e.width < 1 || e.height < 1 || e.alpha.size() != static_cast<size_t>(e.width) * e.height) return false;
    Writer w;
    w.Put(kMagic);
    w.Put(kFormat);
    w.Put(e.key);
    w.Put(static_cast<int32_t>(e.width));
    w.Put(static_cast<int32_t>(e.height));
    w.Put(e.ascent);
    w.Put(e.descent);
    w.Put(e.lineGap);
    w.Put(static_cast<uint32_t>(e.glyphs.size()));
    for (const auto& [cp, g] : e.glyphs) {
        w.Put(cp);
        w.Put(static_cast<uint8_t>(g.visible ? 1 : 0));
        for (float v : {g.advance, g.x0, g.y0, g.x1, g.y1, g.uv0.x, g.uv0.y, g.uv1.x, g.uv1.y}) w.Put(v);
    }
    w.Put(static_cast<uint32_t>(e.kerning.size()));
    for (const auto& [pair, k] : e.kerning) {
        w.Put(pair);
        w.Put(k);
    }
    w.bytes.insert(w.bytes.end(), e.alpha.begin(), e.alpha.end());

    return WriteCacheFile(file, w.bytes);
}

}  // namespace engine
