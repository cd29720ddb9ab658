// Recipe strings name procedural assets: "<kind>:<name>?key=value&key=value", for example
// "mesh:ring?inner=1.2&outer=2" or "texture:noise?seed=3&size=256". The same recipe always
// yields the same asset, so caches key on the canonical string (parameters sorted).
//
//   auto r = Recipe::Parse("texture:noise?seed=3");
//   if (r && r->kind == "texture") int seed = r->Int("seed", 0);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

struct Recipe {
    std::string kind;   // "mesh", "texture", ...
    std::string name;   // "sphere", "noise", ...
    std::map<std::string, std::string> params;

    // Null for text that is not "<kind>:<name>[?params]".
    static std::optional<Recipe> Parse(std::string_view text);
    static bool Looks(std::string_view text, std::string_view kind);  // starts with "<kind>:"

    // Parameters with fallbacks; a value that does not parse yields the fallback.
    float Float(const std::string& key, float fallback) const;
    int Int(const std::string& key, int fallback) const;
    // "#rrggbb", "rrggbb", "#rrggbbaa" or "r,g,b[,a]" in 0..1.
    Color Colour(const std::string& key, Color fallback) const;
    std::string Str(const std::string& key, std::string fallback) const;

    std::string Canonical() const;
};

}  // namespace engine
