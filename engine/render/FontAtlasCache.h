// A baked font atlas kept on disk, so a start does not bake the glyph distance fields again.
// One file holds one atlas: its glyph table, kerning and the atlas's alpha channel, stamped
// with the key of what it was baked from (the font file's bytes and the bake settings). A
// file that is short, of another key or with any value out of range reads as no cache; the
// caller bakes and saves over it. Writes go to a temporary file first and are renamed
// over the old one, so a run stopped halfway leaves the old file or the new one.
//
//   FontAtlasCache::Entry e;
//   if (!FontAtlasCache::Load(file, key, e)) { bake(e); FontAtlasCache::Save(file, e); }
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/render/Font.h"

namespace engine {

class FontAtlasCache {
public:
    struct Entry {
        uint64_t key = 0;
        int width = 0, height = 0;
        float ascent = 0, descent = 0, lineGap = 0;
        std::vector<std::pair<uint32_t, Font::Glyph>> glyphs;
        std::vector<std::pair<uint64_t, float>> kerning;
        std::vector<uint8_t> alpha;  // width x height, bottom row first
    };

    // Limits a file must keep to: a cache can never make the font take more than these.
    static constexpr int kMaxWidth = 4096, kMaxHeight = 4096;
    static constexpr size_t kMaxGlyphs = 4096, kMaxKerning = 1u << 16;

    // False (and `out` unspecified) when the file is missing, of another key or unusable.
    static bool Load(const std::filesystem::path& file, uint64_t key, Entry& out);
    // False when the file cannot be written; the folder is made when missing.
    static bool Save(const std::filesystem::path& file, const Entry& entry);
};

}  // namespace engine
