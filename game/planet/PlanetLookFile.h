// A generated planet map kept on disk, so a later start or planet switch reads it instead of
// drawing it again. One file holds one map (a surface, Earth's clouds or Saturn's ring at one
// size), stamped with the look version, what it is, its size and a hash of its pixels. A
// file that is short, long, of another version, look or size, or whose pixels do not match
// their hash reads as no cache; the caller draws the map and saves over it. Writes go
// through a fresh temporary file renamed over the old one (engine/platform/CacheFile).
//
//   PlanetLooks::Image img;
//   const auto file = folder / PlanetLookFile::Name(look);
//   if (!PlanetLookFile::Load(file, look, img)) { img = PlanetLooks::Draw(look); PlanetLookFile::Save(file, look, img.rgba); }
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/planet/PlanetLooks.h"

class PlanetLookFile {
public:
    // Raise it whenever a drawing in PlanetLooks changes a pixel: older files are drawn over.
    static constexpr uint32_t kLookVersion = 1;

    // "planet-look-<kind>-<width>x<height>.rgba" in the cache folder.
    static std::string Name(const PlanetLooks::Look& look);
    // False (and `out` unspecified) when the file is missing or is not a good map of `look`.
    static bool Load(const std::filesystem::path& file, const PlanetLooks::Look& look, PlanetLooks::Image& out);
    // False when the file cannot be written or `rgba` is not the size of `look`.
    static bool Save(const std::filesystem::path& file, const PlanetLooks::Look& look, const std::vector<uint8_t>& rgba);
};
