// The planets' original looks, generated from noise: the surface colour maps the shells
// wear, Earth's cloud layer, Saturn's ring, and the pictures the screens show (a lit planet
// disc, a nebula, weapon and city icons). Everything is deterministic, so the same call
// always draws the same picture, and the shell texture and the planet's picture agree.
//
//   auto tex  = PlanetLooks::SurfaceTexture(PlanetType::Mars, 1024, 512);   // cached
//   auto mesh = PlanetLooks::ShellMesh(1.9f, 96);                           // poles on +-z
//
// Surface maps are equirectangular over a sphere whose poles lie on the local z axis
// (the shells rest at Euler (-90, 0, 0), which turns +z up): texel (x, y) is longitude
// 2 pi (x + 0.5) / w and colatitude pi (1 - (y + 0.5) / h), rows from the bottom.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "game/shell/PlanetType.h"

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace PlanetLooks {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the bottom, 4 bytes a pixel
    uint8_t* At(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Surface colour (sRGB, alpha 1) at unit direction `n` of the planet (pole on +z).
engine::Color SurfaceColor(PlanetType planet, const engine::Vector3& n);
// The direction a surface texel stands for.
engine::Vector3 TexelDirection(int x, int y, int width, int height);

Image Surface(PlanetType planet, int width, int height);
Image Clouds(int width, int height, int seed);
// Saturn's ring: u runs from the inner to the outer edge, v around it.
Image Ring(int width, int height);
// A lit planet on a transparent square (Saturn with its ring), as the screens show it.
Image PlanetPicture(PlanetType planet, int size);
Image NebulaPicture(int index, int width, int height);
// Icons: a rounded tile with a glyph; `index` picks glyph and colour.
Image WeaponIcon(int index, bool city, int size);
Image CityPicture(int index, int width, int height);

// Cached textures of the pictures above (sRGB colour maps).
std::shared_ptr<engine::Texture> SurfaceTexture(PlanetType planet, int width, int height);
std::shared_ptr<engine::Texture> CloudTexture(int width, int height);
std::shared_ptr<engine::Texture> RingTexture(int width, int height);
std::shared_ptr<engine::Texture> ToTexture(const Image& image, bool srgb = true);

// A latitude-longitude sphere with its poles on +-z, uv as described above.
std::shared_ptr<engine::Mesh> ShellMesh(float radius, int segments);

}  // namespace PlanetLooks
