// Named layers (0-31) from "Settings/layers.json" in the content folder, and layer masks
// as 32-bit sets. An unknown name is layer -1 and adds no bit to a mask.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;

class Layers {
public:
    // Reads the table from the content root; logs and keeps "Default" alone on a bad file.
    static bool Load();
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static LayerMask MaskOf(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
};

}  // namespace engine
