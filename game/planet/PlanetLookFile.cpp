/*
 * Turns a planet map into a stamped cache file and back. Save writes a 32-byte header followed by
 * the raw pixels; Load accepts a file only if its length, stamp and pixel hash all fit the look
 * asked for. Both sides must agree on the field order and widths, since Load reads each field at a
 * fixed offset.
 */
#include "game/planet/PlanetLookFile.h"

#include <cstring>

#include "engine/platform/CacheFile.h"

namespace {

constexpr char kMagic[4] = {'R', 'B', 'P', 'M'};
// Raise this when the header's layout changes; kLookVersion covers changes to the pixels
// themselves.
constexpr uint32_t kFormat = 1;
// Magic, format, look version, kind, width, height, pixel hash.
constexpr size_t kHeaderBytes = 4 + 4 + 4 + 4 + 4 + 4 + 8;

size_t PixelBytes(const PlanetLooks::Look& look) {
    // The casts come before the multiplication so it runs in size_t and not in int. A 1024 x 512
    // map takes 2,097,152 bytes.
    return static_cast<size_t>(look.width) * static_cast<size_t>(look.height) * 4;
}

// FNV-1a over 8-byte words: cheap enough for a few megabytes, and any changed byte shows.
uint64_t HashPixels(const uint8_t* p, size_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        // Copying avoids a misaligned read. The word takes the machine's own byte order, so the
        // hash depends on it too.
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
    }
    // Pixels are four bytes each, so an odd number of them leaves a tail: a 3 x 1 map is one word
    // and four single bytes.
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

template <class T>
void Put(std::vector<uint8_t>& out, const T& v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

template <class T>
T Get(const uint8_t* at) {
    T v;
    std::memcpy(&v, at, sizeof(T));
    return v;
}

}  // namespace

// The version is left out of the name, so a map saved after a version change replaces the old
// file.
std::string PlanetLookFile::Name(const PlanetLooks::Look& look) {
    return "planet-look-" + std::to_string(look.kind) + "-" + std::to_string(look.width) + "x" +
           std::to_string(look.height) + ".rgba";
}

bool PlanetLookFile::Load(const std::filesystem::path& file, const PlanetLooks::Look& look, PlanetLooks::Image& out) {
    // This comes before PixelBytes because a negative size would turn into a huge size_t.
    if (look.width < 1 || look.height < 1) return false;
    const size_t pixels = PixelBytes(look);
    std::vector<uint8_t> bytes;
    // Exactly the header and this look's pixels: anything longer is not this map.
    if (!engine::ReadCacheFile(file, kHeaderBytes + pixels, bytes) || bytes.size() != kHeaderBytes + pixels) return false;
    const uint8_t* p = bytes.data();
    if (std::memcmp(p, kMagic, 4) != 0) return false;
    if (Get<uint32_t>(p + 4) != kFormat || Get<uint32_t>(p + 8) != kLookVersion) return false;
    if (Get<int32_t>(p + 12) != look.kind || Get<int32_t>(p + 16) != look.width || Get<int32_t>(p + 20) != look.height)
        return false;
    // The hash is checked last because it walks every pixel; the cheap header checks have already
    // turned away most mismatches. Only after it passes is out written.
    if (Get<uint64_t>(p + 24) != HashPixels(p + kHeaderBytes, pixels)) return false;
    out.width = look.width;
    out.height = look.height;
    out.rgba.assign(p + kHeaderBytes, p + kHeaderBytes + pixels);
    return true;
}

bool PlanetLookFile::Save(const std::filesystem::path& file, const PlanetLooks::Look& look,
                          const std::vector<uint8_t>& rgba) {
    if (look.width < 1 || look.height < 1 || rgba.size() != PixelBytes(look)) return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(kHeaderBytes + rgba.size());
    bytes.insert(bytes.end(), kMagic, kMagic + 4);
    Put(bytes, kFormat);
    Put(bytes, kLookVersion);
    // The fixed 32-bit width matches what Load reads back at offsets 12, 16 and 20.
    Put(bytes, static_cast<int32_t>(look.kind));
    Put(bytes, static_cast<int32_t>(look.width));
    Put(bytes, static_cast<int32_t>(look.height));
    Put(bytes, HashPixels(rgba.data(), rgba.size()));
    bytes.insert(bytes.end(), rgba.begin(), rgba.end());
    return engine::WriteCacheFile(file, bytes);
}
