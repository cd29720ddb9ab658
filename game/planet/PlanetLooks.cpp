#include "game/planet/PlanetLooks.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <map>
#include <mutex>

#include <stb/stb_perlin.h>
#include <tbb/parallel_for.h>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

using engine::Color;
using engine::Vector3;

namespace PlanetLooks {
namespace {

constexpr float kPi = 3.14159265358979f;

float Noise(const Vector3& p, float seed = 0) { return stb_perlin_noise3(p.x, p.y, p.z + seed, 0, 0, 0); }

float Fbm(Vector3 p, int octaves, float seed = 0) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(p, seed + i * 7.31f);
        norm += amp;
        p *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;  // about -0.7 .. 0.7
}

// Sharp valleys where the noise crosses zero: cracks, ridges and crater rims.
float Ridged(Vector3 p, int octaves, float seed) {
    float sum = 0, amp = 0.5f;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * (1.0f - std::abs(Noise(p, seed + i * 3.9f)));
        p *= 2.1f;
        amp *= 0.5f;
    }
    return sum;
}

Color Mix(const Color& a, const Color& b, float t) { return engine::Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }
Color Rgb(int r, int g, int b) { return Color::FromBytes(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)); }
Color Scale(const Color& c, float k) { return Color(c.r * k, c.g * k, c.b * k, c.a); }
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// An integer hash of a lattice cell (a few multiplies and shifts): the same cell always
// gives the same bits, on every machine, without going through libm.
uint32_t HashCell(int x, int y, int z) {
    return engine::math::Hash32(static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                                static_cast<uint32_t>(z) * 0xcb1ab31fu);
}

// Bits `shift` .. `shift + 9` of `h` as -1 .. 1.
float Signed10(uint32_t h, int shift) { return static_cast<float>((h >> shift) & 1023u) * (2.0f / 1023.0f) - 1.0f; }

// Pock marks: a few sizes of cell craters with a dark floor and a bright rim.
float Craters(const Vector3& n, float scale, float seed) {
    const Vector3 p = n * scale + Vector3(seed);
    const Vector3 cell = glm::floor(p);
    const glm::ivec3 base(cell);
    float shade = 0;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const Vector3 c = cell + Vector3(dx, dy, dz);
                const uint32_t bits = HashCell(base.x + dx, base.y + dy, base.z + dz);
                const float h = static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
                if (h < 0.55f) continue;
                const uint32_t jitter = HashCell(static_cast<int>(bits), 0x5bd1e995, 0x27d4eb2f);
                const Vector3 centre =
                    c + Vector3(0.5f) + 0.3f * Vector3(Signed10(jitter, 0), Signed10(jitter, 10), Signed10(jitter, 20));
                const float r = 0.18f + 0.3f * (h - 0.55f);
                const float d = glm::length(p - centre) / r;
                if (d < 1.0f) shade -= 0.35f * (1 - d * d);
                else if (d < 1.3f) shade += 0.18f * (1 - (d - 1) / 0.3f);
            }
    return shade;
}

Color Earth(const Vector3& n) {
    const float lat = std::abs(n.z);
    const float h = Fbm(n * 1.7f, 6, 2.0f) + 0.12f * Noise(n * 9.0f, 4);
    const float sea = 0.03f;
    if (h < sea) {
        const Color deep = Rgb(10, 36, 92), shallow = Rgb(28, 104, 150);
        Color c = Mix(deep, shallow, Smooth(-0.25f, sea, h));
        if (lat > 0.88f + 0.05f * Noise(n * 6.0f, 9)) c = Rgb(222, 236, 245);
        return c;
    }
    const float dry = Fbm(n * 2.6f, 4, 11.0f) + (0.45f - std::abs(lat - 0.35f)) * 0.8f;
    Color land = Mix(Rgb(46, 98, 38), Rgb(92, 124, 52), Smooth(-0.2f, 0.3f, Fbm(n * 5.0f, 3, 21)));
    land = Mix(land, Rgb(176, 148, 96), Smooth(0.25f, 0.5f, dry));
    land = Mix(land, Rgb(118, 104, 88), Smooth(0.28f, 0.45f, h));  // highlands
    land = Mix(Rgb(194, 178, 128), land, Smooth(sea, sea + 0.02f, h));  // beaches
    if (lat > 0.8f + 0.06f * Noise(n * 5.0f, 13) || h > 0.5f) land = Rgb(235, 240, 246);
    return land;
}

Color Mercury(const Vector3& n) {
    const float base = Fbm(n * 3.0f, 5, 31);
    Color c = Mix(Rgb(92, 88, 84), Rgb(158, 152, 144), base + 0.5f);
    const float k = 1.0f + Craters(n, 7.0f, 3) + 0.6f * Craters(n, 17.0f, 8) + 0.12f * (Ridged(n * 4.0f, 3, 5) - 0.9f);
    return Scale(c, std::clamp(k, 0.4f, 1.4f));
}

Color Mars(const Vector3& n) {
    const float base = Fbm(n * 2.2f, 6, 41);
    Color c = Mix(Rgb(168, 78, 38), Rgb(204, 120, 68), base + 0.5f);
    c = Mix(c, Rgb(88, 42, 26), Smooth(0.05f, 0.3f, Fbm(n * 1.4f, 4, 47)));
    c = Scale(c, 1.0f + 0.5f * Craters(n, 6.0f, 9));
    // A long canyon along the equator.
    const float canyon = std::abs(n.z + 0.1f * Noise(n * 3.0f, 51)) < 0.02f && n.x > 0 ? 0.65f : 1.0f;
    c = Scale(c, canyon);
    if (std::abs(n.z) > 0.9f + 0.04f * Noise(n * 7.0f, 53)) c = Rgb(236, 226, 220);
    return c;
}

// Gas giants: colour bands by latitude, stretched by turbulence along the bands.
Color Bands(const Vector3& n, const Color* stops, int count, float frequency, float turbulence, float seed) {
    const Vector3 q(n.x * 1.2f, n.y * 1.2f, n.z * 6.0f);
    const float warp = turbulence * Fbm(q, 5, seed);
    float t = (n.z + warp) * frequency + 0.5f * std::sin(n.z * 11.0f + seed);
    t = t - std::floor(t);
    const float f = t * (count - 1);
    const int i = std::clamp(static_cast<int>(f), 0, count - 2);
    return Mix(stops[i], stops[i + 1], Smooth(0, 1, f - i));
}

Color Saturn(const Vector3& n) {
    static const Color stops[] = {Rgb(226, 204, 150), Rgb(200, 168, 110), Rgb(236, 218, 172), Rgb(184, 150, 98),
                                  Rgb(226, 204, 150)};
    return Bands(n, stops, 5, 2.4f, 0.18f, 61);
}

Color Uranus(const Vector3& n) {
    static const Color stops[] = {Rgb(156, 214, 220), Rgb(140, 202, 214), Rgb(168, 222, 226), Rgb(156, 214, 220)};
    return Bands(n, stops, 4, 1.2f, 0.05f, 71);
}

Color Neptune(const Vector3& n) {
    static const Color stops[] = {Rgb(40, 78, 186), Rgb(60, 104, 210), Rgb(34, 64, 160), Rgb(72, 122, 222),
                                  Rgb(40, 78, 186)};
    Color c = Bands(n, stops, 5, 1.8f, 0.22f, 81);
    const float spot = glm::length(Vector3(n.x - 0.55f, n.y - 0.62f, (n.z + 0.35f) * 1.6f));
    c = Mix(c, Rgb(18, 30, 92), Smooth(0.22f, 0.12f, spot));
    if (Noise(n * 8.0f, 87) > 0.45f) c = Mix(c, Rgb(220, 234, 250), 0.7f);  // bright wisps
    return c;
}

Color Pluto(const Vector3& n) {
    const float base = Fbm(n * 2.5f, 5, 91);
    Color c = Mix(Rgb(186, 156, 124), Rgb(222, 200, 176), base + 0.5f);
    c = Mix(c, Rgb(96, 50, 36), Smooth(0.05f, 0.25f, Fbm(n * 1.3f, 4, 97) - n.z * 0.3f));
    // A pale heart-shaped plain facing +x.
    const float a = std::atan2(n.z + 0.1f, n.y), r = glm::length(Vector3(0, n.y, n.z + 0.1f));
    const float heart = 0.42f * (1.0f - 0.45f * std::abs(std::sin(a)) + 0.25f * std::cos(a));
    if (n.x > 0.3f && r < heart) c = Mix(c, Rgb(246, 236, 222), 0.85f);
    return Scale(c, 1.0f + 0.4f * Craters(n, 8.0f, 5));
}

Color Jupiter(const Vector3& n) {
    static const Color stops[] = {Rgb(232, 218, 196), Rgb(198, 150, 108), Rgb(238, 226, 206), Rgb(164, 112, 78),
                                  Rgb(220, 190, 152), Rgb(232, 218, 196)};
    Color c = Bands(n, stops, 6, 2.0f, 0.3f, 101);
    const float spot = glm::length(Vector3((n.x - 0.8f) * 1.0f, (n.y - 0.45f) * 1.0f, (n.z + 0.32f) * 2.2f));
    c = Mix(c, Rgb(190, 82, 52), Smooth(0.2f, 0.1f, spot));
    return c;
}

Color Venus(const Vector3& n) {
    const Vector3 q(n.x, n.y, n.z * 2.5f);
    const float swirl = Fbm(q * 2.0f + Vector3(Fbm(n * 3.0f, 3, 111)), 5, 113);
    return Mix(Rgb(196, 150, 84), Rgb(240, 214, 160), swirl + 0.55f);
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void Put(uint8_t* p, const Color& c) {
    p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = Byte(c.a);
}

// Set on a thread that draws on itself alone (DrawSeriallyOnThisThread).
thread_local std::function<bool()> serialStop;

template <class F>
Image Generate(int width, int height, F&& texel) {
    Image img;
    img.width = std::max(1, width);
    img.height = std::max(1, height);
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    // Every texel is a function of its place alone, so rows drawn in any order or on any
    // thread give the same bytes.
    const auto row = [&](int y) {
        for (int x = 0; x < img.width; ++x) Put(img.At(x, y), texel(x, y));
    };
    if (serialStop) {
        for (int y = 0; y < img.height && !serialStop(); ++y) row(y);
    } else {
        tbb::parallel_for(0, img.height, row);
    }
    return img;
}

// Rounded-square distance for icon tiles and glyph parts.
float Box(float x, float y, float hx, float hy, float r) {
    const float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
float Circle(float x, float y, float r) { return std::hypot(x, y) - r; }
float Segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * h, py - dy * h) - r;
}

// Glyphs in [-1, 1]^2, distance < 0 inside.
float Glyph(int kind, float x, float y) {
    switch (kind) {
        case 0:  // beam
            return std::min(Segment(x, y, -0.7f, 0.7f, 0.5f, -0.5f, 0.09f), Circle(x - 0.55f, y + 0.55f, 0.22f));
        case 1:  // rocket
            return std::min({Box(x, y + 0.05f, 0.18f, 0.5f, 0.15f), Segment(x, y, 0, 0.45f, 0, 0.75f, 0.08f),
                             Segment(x, y, -0.18f, -0.35f, -0.4f, -0.7f, 0.07f), Segment(x, y, 0.18f, -0.35f, 0.4f, -0.7f, 0.07f)});
        case 2:  // ship
            return std::min(Box(x, y, 0.7f, 0.14f, 0.1f), Box(x, y - 0.18f, 0.25f, 0.2f, 0.12f));
        case 3:  // meteor
            return std::min({Circle(x + 0.25f, y + 0.25f, 0.35f), Segment(x, y, 0.0f, 0.0f, 0.7f, 0.7f, 0.12f),
                             Segment(x, y, -0.2f, 0.25f, 0.35f, 0.8f, 0.06f)});
        case 4:  // shield
            return std::abs(Circle(x, y + 0.1f, 0.6f)) - 0.09f;
        case 5:  // bomb
            return std::min(Circle(x, y - 0.1f, 0.5f), Segment(x, y, 0.3f, 0.35f, 0.55f, 0.7f, 0.07f));
        case 6:  // black hole: a ring around a dot
            return std::min(std::abs(Circle(x, y, 0.6f)) - 0.07f, Circle(x, y, 0.25f));
        case 7:  // bolt
            return std::min({Segment(x, y, 0.3f, 0.8f, -0.25f, 0.05f, 0.09f), Segment(x, y, -0.25f, 0.05f, 0.25f, 0.0f, 0.09f),
                             Segment(x, y, 0.25f, 0.0f, -0.3f, -0.8f, 0.09f)});
        case 8: {  // serpent
            const float wave = y - 0.3f * std::sin(x * 4.0f);
            return std::abs(wave) - 0.12f + (std::abs(x) > 0.75f ? 1.0f : 0.0f);
        }
        case 9:  // building
            return std::min({Box(x + 0.35f, y + 0.2f, 0.22f, 0.55f, 0.03f), Box(x - 0.2f, y + 0.35f, 0.25f, 0.4f, 0.03f),
                             Box(x - 0.1f, y - 0.45f, 0.7f, 0.06f, 0.02f)});
        case 10: {  // tornado
            float d = 1e9f;
            for (int i = 0; i < 4; ++i) {
                const float yy = 0.55f - i * 0.33f, w = 0.6f - i * 0.13f;
                d = std::min(d, Segment(x, y, -w + i * 0.05f, yy, w + i * 0.05f, yy, 0.07f));
            }
            return d;
        }
        default:  // quake: cracked line
            return std::min(Segment(x, y, -0.8f, -0.1f, -0.2f, 0.15f, 0.08f), Segment(x, y, -0.2f, 0.15f, 0.8f, -0.2f, 0.08f));
    }
}

}  // namespace

engine::Vector3 TexelDirection(int x, int y, int width, int height) {
    const float phi = 2 * kPi * (x + 0.5f) / width;
    const float theta = kPi * (1.0f - (y + 0.5f) / height);
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

engine::Color SurfaceColor(PlanetType planet, const engine::Vector3& n) {
    switch (planet) {
        case PlanetType::Earth: return Earth(n);
        case PlanetType::Mercury: return Mercury(n);
        case PlanetType::Mars: return Mars(n);
        case PlanetType::Saturn: return Saturn(n);
        case PlanetType::Uranus: return Uranus(n);
        case PlanetType::Neptune: return Neptune(n);
        case PlanetType::Pluto: return Pluto(n);
        case PlanetType::Jupiter: return Jupiter(n);
        case PlanetType::Venus: return Venus(n);
    }
    return Mercury(n);
}

Image Surface(PlanetType planet, int width, int height) {
    return Generate(width, height, [&](int x, int y) {
        Color c = SurfaceColor(planet, TexelDirection(x, y, width, height));
        c.a = 1;
        return c;
    });
}

Image Clouds(int width, int height, int seed) {
    return Generate(width, height, [&](int x, int y) {
        const Vector3 n = TexelDirection(x, y, width, height);
        const Vector3 q(n.x * 2.2f, n.y * 2.2f, n.z * 4.0f);
        const float c = Fbm(q + Vector3(Fbm(n * 2.0f, 3, seed + 5.0f)) * 1.5f, 6, static_cast<float>(seed));
        const float a = Smooth(0.02f, 0.32f, c) * 0.85f;
        return Color(1, 1, 1, a);
    });
}

Image Ring(int width, int height) {
    return Generate(width, height, [&](int x, int) {
        const float u = (x + 0.5f) / width;
        const float fine = 0.5f + 0.5f * std::sin(u * 140.0f) * std::sin(u * 37.0f);
        float a = 0.35f + 0.5f * fine;
        if (u > 0.56f && u < 0.62f) a *= 0.12f;  // the dark gap
        a *= Smooth(0.0f, 0.06f, u) * Smooth(1.0f, 0.9f, u);
        const Color c = Mix(Rgb(214, 190, 146), Rgb(150, 128, 100), fine * 0.6f + u * 0.3f);
        return Color(c.r, c.g, c.b, a);
    });
}

Image PlanetPicture(PlanetType planet, int size) {
    const bool ringed = planet == PlanetType::Saturn;
    const float discScale = ringed ? 0.5f : 0.92f;  // leave room for the ring
    const Vector3 light = glm::normalize(Vector3(-0.55f, 0.45f, 0.7f));
    // The picture shows the planet tipped 20 degrees towards the viewer.
    const float tilt = 20.0f * kPi / 180.0f, ct = std::cos(tilt), st = std::sin(tilt);
    return Generate(size, size, [&](int px, int py) {
        const float x = ((px + 0.5f) / size * 2 - 1) / discScale;
        const float y = ((py + 0.5f) / size * 2 - 1) / discScale;
        const float r2 = x * x + y * y;
        Color out(0, 0, 0, 0);
        auto ringAt = [&](bool front) -> Color {
            if (!ringed) return Color(0, 0, 0, 0);
            // Ring plane: view ray (x, y, z) meets the tipped equator plane.
            const float ry = y / st;  // distance along the ring's depth axis
            const float rr = std::hypot(x, ry);
            if ((ry < 0) != front || rr < 1.25f || rr > 2.1f) return Color(0, 0, 0, 0);
            const float u = (rr - 1.25f) / 0.85f;
            float a = (0.35f + 0.5f * (0.5f + 0.5f * std::sin(u * 140.0f) * std::sin(u * 37.0f)));
            if (u > 0.56f && u < 0.62f) a *= 0.12f;
            return Color(0.82f, 0.74f, 0.58f, a * 0.9f);
        };
        out = ringAt(false);
        if (r2 < 1.0f) {
            const Vector3 v(x, y, std::sqrt(1 - r2));  // view space, +z towards the viewer
            const Vector3 n(v.x, v.y * ct - v.z * st, v.y * st + v.z * ct);
            // Planet space: pole on +z, so the view's up is the planet's z.
            Color c = SurfaceColor(planet, Vector3(n.x, n.z, n.y));
            if (planet == PlanetType::Earth) {
                const Vector3 q(n.x * 2.2f, n.z * 2.2f, n.y * 4.0f);
                const float cl = Smooth(0.02f, 0.32f, Fbm(q, 6, 3)) * 0.8f;
                c = Mix(c, Color(1, 1, 1), cl);
            }
            const float diffuse = std::clamp(glm::dot(v, light) * 0.85f + 0.25f, 0.08f, 1.0f);
            const float rim = std::pow(1.0f - v.z, 3.0f) * 0.35f;
            c = Color(c.r * diffuse + rim * 0.5f, c.g * diffuse + rim * 0.65f, c.b * diffuse + rim, 1);
            c.a = std::clamp((1.0f - std::sqrt(r2)) * size * discScale * 0.5f, 0.0f, 1.0f);
            out = Mix(out, Color(c.r, c.g, c.b, 1), c.a);
            out.a = std::max(out.a, c.a);
        }
        const Color front = ringAt(true);
        if (front.a > 0) {
            const float a = front.a;
            out = Color(out.r * (1 - a) + front.r * a, out.g * (1 - a) + front.g * a, out.b * (1 - a) + front.b * a,
                        std::max(out.a, a));
        }
        return out;
    });
}

Image NebulaPicture(int index, int width, int height) {
    static const Color palette[][2] = {
        {Rgb(120, 30, 160), Rgb(20, 110, 190)}, {Rgb(190, 60, 40), Rgb(90, 20, 120)},  {Rgb(30, 150, 140), Rgb(20, 50, 140)},
        {Rgb(200, 120, 40), Rgb(140, 30, 80)},  {Rgb(60, 90, 200), Rgb(160, 60, 180)}, {Rgb(40, 160, 90), Rgb(30, 60, 120)},
    };
    const int k = ((index % 6) + 6) % 6;
    const float seed = 3.0f + index * 1.7f;
    return Generate(width, height, [&](int x, int y) {
        const Vector3 p((x + 0.5f) / height * 2.2f, (y + 0.5f) / height * 2.2f, seed);
        const float n = Fbm(p, 5, seed) + 0.5f, m = Fbm(p * 1.7f + Vector3(4), 4, seed + 2) + 0.5f;
        const float cloud = Smooth(0.35f, 0.85f, n);
        Color c = Mix(palette[k][0], palette[k][1], m * 1.4f - 0.2f);
        c = Scale(c, cloud * cloud * 0.9f);
        c = Color(c.r + 0.01f, c.g + 0.012f, c.b + 0.03f, 1);
        const float h = static_cast<float>(HashCell(x, y, index) >> 8) * (1.0f / 16777216.0f);
        if (h > 0.994f) c = Mix(c, Color(1, 1, 1), (h - 0.994f) / 0.006f);
        return c;
    });
}

Image WeaponIcon(int index, bool city, int size) {
    // Planet weapons from Laser, city weapons from Rocket, in their catalogue order.
    static const int planetGlyphs[] = {0, 1, 2, 3, 1, 2, 4, 2, 5, 8, 6, 3, 7, 2, 8};
    static const int cityGlyphs[] = {1, 3, 2, 2, 8, 10, 9, 5, 6, 11, 7};
    const int n = city ? 11 : 15;
    const int i = ((index % n) + n) % n;
    const int glyph = city ? cityGlyphs[i] : planetGlyphs[i];
    const float hue = (city ? 0.05f : 0.55f) + 0.09f * i;
    const Color tint(0.5f + 0.45f * std::cos(6.2832f * hue), 0.5f + 0.45f * std::cos(6.2832f * (hue - 0.33f)),
                     0.5f + 0.45f * std::cos(6.2832f * (hue - 0.67f)), 1);
    const float px = 2.0f / size;
    return Generate(size, size, [&](int x, int y) {
        const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
        const float tile = Box(u, v, 0.94f, 0.94f, 0.28f);
        if (tile > px) return Color(0, 0, 0, 0);
        Color c = Mix(Scale(tint, 0.35f), Scale(tint, 0.75f), (v + 1) * 0.5f);
        const float g = Glyph(glyph, u / 0.8f, v / 0.8f) * 0.8f;
        c = Mix(c, Color(1, 1, 1), std::clamp(0.5f - g / px, 0.0f, 1.0f));
        c.a = std::clamp(0.5f - tile / px, 0.0f, 1.0f);
        return c;
    });
}

Image CityPicture(int index, int width, int height) {
    const float seed = 7.0f + index * 2.3f;
    return Generate(width, height, [&](int x, int y) {
        const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
        Color sky = Mix(Rgb(250, 170, 110), Rgb(60, 80, 150), v * 1.2f);
        sky = Mix(sky, Rgb(40, 30, 80), (index % 2) * 0.4f);
        // Three rows of towers, nearer rows darker and taller.
        for (int row = 0; row < 3; ++row) {
            const float cols = 14.0f + row * 6.0f;
            const float cell = std::floor(u * cols);
            const float h = std::fmod(std::abs(std::sin(cell * 12.9898f + seed * (row + 1)) * 43758.55f), 1.0f);
            const float top = 0.25f + 0.45f * h * (1.0f - row * 0.25f) + 0.1f * (2 - row);
            if (v < top) {
                Color c = Scale(Rgb(40, 44, 70), 1.0f - row * 0.3f);
                const float fx = u * cols - cell, fy = v * height / 6.0f;
                const bool window = fx > 0.2f && fx < 0.8f && std::fmod(fy, 1.0f) > 0.5f &&
                                    std::fmod(std::abs(std::sin(cell * 3.1f + std::floor(fy) * 7.7f + seed)) * 97.0f, 1.0f) > 0.55f;
                if (window && row < 2) c = Mix(c, Rgb(255, 214, 140), 0.8f);
                sky = c;
            }
        }
        return sky;
    });
}

std::shared_ptr<engine::Texture> ToTexture(Image&& image, bool srgb) {
    auto tex = std::make_shared<engine::Texture>(image.width, image.height, std::move(image.rgba));
    tex->srgb = srgb;
    tex->MarkAllDirty();
    return tex;
}

Image Draw(const Look& look) {
    switch (look.kind) {
        case Look::kClouds: return Clouds(look.width, look.height, 3);
        case Look::kRing: return Ring(look.width, look.height);
        default: return Surface(static_cast<PlanetType>(std::clamp(look.kind, 0, 8)), look.width, look.height);
    }
}

void DrawSeriallyOnThisThread(std::function<bool()> stopped) { serialStop = std::move(stopped); }

std::shared_ptr<engine::Mesh> ShellMesh(float radius, int segments) {
    static std::mutex meshMutex;
    static std::map<std::pair<float, int>, std::shared_ptr<engine::Mesh>> meshes;
    segments = std::clamp(segments, 8, 512);
    std::lock_guard lock(meshMutex);
    auto& slot = meshes[{radius, segments}];
    if (slot) return slot;
    auto m = std::make_shared<engine::Mesh>();
    const int rings = segments / 2;
    for (int i = 0; i <= rings; ++i) {
        const float v = 1.0f - static_cast<float>(i) / rings;
        const float theta = kPi * (1.0f - v);
        for (int j = 0; j <= segments; ++j) {
            const float u = static_cast<float>(j) / segments;
            const float phi = 2 * kPi * u;
            const Vector3 n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            m->positions.push_back(n * radius);
            m->normals.push_back(n);
            m->uvs.push_back({u, v});
        }
    }
    // Counter-clockwise seen from outside: north row i, next row i + 1 further south.
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = i * (segments + 1) + j, b = a + 1, c = a + segments + 1, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    m->name = "planet shell";
    m->MarkChanged();
    slot = m;
    return slot;
}

}  // namespace PlanetLooks
