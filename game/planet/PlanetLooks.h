// The planets' original looks, generated from noise: the surface colour maps the shells
// wear, Earth's cloud layer, Saturn's ring, and the pictures the screens show (a lit planet
// disc, a nebula, weapon and city icons). Everything is deterministic, so the same call
// always draws the same picture, and the shell texture and the planet's picture agree.
//
//   auto img  = PlanetLooks::Draw({static_cast<int>(PlanetType::Mars), 1024, 512});
//   auto mesh = PlanetLooks::ShellMesh(1.9f, 96);                           // poles on +-z
//
// Surface maps are equirectangular over a sphere whose poles lie on the local z axis
// (the shells rest at Euler (-90, 0, 0), which turns +z up): texel (x, y) is longitude
// 2 pi (x + 0.5) / w and colatitude pi (1 - (y + 0.5) / h), rows from the bottom.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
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

// One map a planet shell wears: `kind` 0-8 is that planet's surface, then Earth's clouds and
// Saturn's ring; `width` x `height` texels.
struct Look {
    static constexpr int kClouds = 100, kRing = 101;
    int kind = 0;
    int width = 0, height = 0;
    auto operator<=>(const Look&) const = default;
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

// The map `look` names (Surface, Clouds with the clouds' seed, or Ring), drawn now.
Image Draw(const Look& look);
// From now on this thread draws its pictures on itself alone, row by row, and stops
// drawing (leaving the rest of the picture blank) once `stopped` says so; an empty
// function gives drawing back all cores. The background maker of planet maps uses it.
void DrawSeriallyOnThisThread(std::function<bool()> stopped);

// A texture of the picture (an sRGB colour map unless told otherwise).
std::shared_ptr<engine::Texture> ToTexture(Image&& image, bool srgb = true);

// A latitude-longitude sphere with its poles on +-z, uv as described above.
std::shared_ptr<engine::Mesh> ShellMesh(float radius, int segments);

}  // namespace PlanetLooks
