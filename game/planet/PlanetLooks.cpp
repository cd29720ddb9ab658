#include "game/planet/PlanetLooks.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include <tbb/parallel_for.h>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "game/planet/LookPoints.h"

using engine::Color;
using engine::Vector3;

namespace PlanetLooks {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRun = LookPoints::kMax;

// The surfaces are drawn a run of texels at a time (LookPoints), so their noise goes eight
// texels at a time. Every step keeps its float operations and their order: the maps cached
// on players' disks hold exactly these bytes (tests/game/planet_looks_test.cpp fingerprints
// them), and a changed pixel means raising PlanetLookFile::kLookVersion.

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

// How close to a face of its cell a point must be for a crater of the neighbour across it
// to reach it. A crater's centre lies within 0.3 of its cell's middle, so at least 0.2
// inside every face, and its rim ends 1.3 radii (at most 1.3 x 0.315 = 0.41) from the
// centre: nothing reaches further than 0.21 past a face; the rest is room for rounding.
constexpr float kCraterReach = 0.25f;

// Pock marks: a few sizes of cell craters with a dark floor and a bright rim.
float Craters(const Vector3& n, float scale, float seed) {
    const Vector3 p = n * scale + Vector3(seed);
    const Vector3 cell = glm::floor(p);
    const glm::ivec3 base(cell);
    // Only the neighbours whose craters can reach p (the others would add nothing).
    const Vector3 f = p - cell;
    const glm::ivec3 lo(f.x < kCraterReach ? -1 : 0, f.y < kCraterReach ? -1 : 0, f.z < kCraterReach ? -1 : 0);
    const glm::ivec3 hi(f.x > 1 - kCraterReach ? 1 : 0, f.y > 1 - kCraterReach ? 1 : 0, f.z > 1 - kCraterReach ? 1 : 0);
    float shade = 0;
    for (int dz = lo.z; dz <= hi.z; ++dz)
        for (int dy = lo.y; dy <= hi.y; ++dy)
            for (int dx = lo.x; dx <= hi.x; ++dx) {
                const Vector3 c = cell + Vector3(dx, dy, dz);
                const uint32_t bits = HashCell(base.x + dx, base.y + dy, base.z + dz);
                const float h = static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
                if (h < 0.55f) continue;
                const uint32_t jitter = HashCell(static_cast<int>(bits), 0x5bd1e995, 0x27d4eb2f);
                const Vector3 centre =
                    c + Vector3(0.5f) + 0.3f * Vector3(Signed10(jitter, 0), Signed10(jitter, 10), Signed10(jitter, 20));
                const float r = 0.18f + 0.3f * (h - 0.55f);
                // Past the rim (with room for rounding) it adds nothing: no root, no division.
                const Vector3 to = p - centre;
                const float d2 = glm::dot(to, to);
                if (d2 > (1.31f * r) * (1.31f * r)) continue;
                const float d = std::sqrt(d2) / r;  // glm::length(to) / r
                if (d < 1.0f) shade -= 0.35f * (1 - d * d);
                else if (d < 1.3f) shade += 0.18f * (1 - (d - 1) / 0.3f);
            }
    return shade;
}

// Each look below colours a run of unit directions `n` (pole on +z) into `out`.

void Earth(const LookPoints& n, Color* out) {
    const float sea = 0.03f;
    float height[kRun], detail[kRun];
    LookPoints::Fbm(n.Scaled(1.7f), 6, 2.0f, height);
    LookPoints::Noise(n.Scaled(9.0f), 4, detail);
    // Sea and land take different noise: each is worked out for its own texels only.
    float h[kRun];
    LookPoints water, ground;
    for (int i = 0; i < n.count; ++i) {
        h[i] = height[i] + 0.12f * detail[i];
        (h[i] < sea ? water : ground).Add(n[i]);
    }
    float ice[kRun], dryness[kRun], green[kRun], snow[kRun];
    LookPoints::Noise(water.Scaled(6.0f), 9, ice);
    LookPoints::Fbm(ground.Scaled(2.6f), 4, 11.0f, dryness);
    LookPoints::Fbm(ground.Scaled(5.0f), 3, 21, green);
    LookPoints::Noise(ground.Scaled(5.0f), 13, snow);
    int w = 0, g = 0;
    for (int i = 0; i < n.count; ++i) {
        const float lat = std::abs(n.z[i]);
        if (h[i] < sea) {
            const Color deep = Rgb(10, 36, 92), shallow = Rgb(28, 104, 150);
            Color c = Mix(deep, shallow, Smooth(-0.25f, sea, h[i]));
            if (lat > 0.88f + 0.05f * ice[w++]) c = Rgb(222, 236, 245);
            out[i] = c;
            continue;
        }
        const float dry = dryness[g] + (0.45f - std::abs(lat - 0.35f)) * 0.8f;
        Color land = Mix(Rgb(46, 98, 38), Rgb(92, 124, 52), Smooth(-0.2f, 0.3f, green[g]));
        land = Mix(land, Rgb(176, 148, 96), Smooth(0.25f, 0.5f, dry));
        land = Mix(land, Rgb(118, 104, 88), Smooth(0.28f, 0.45f, h[i]));  // highlands
        land = Mix(Rgb(194, 178, 128), land, Smooth(sea, sea + 0.02f, h[i]));  // beaches
        if (lat > 0.8f + 0.06f * snow[g] || h[i] > 0.5f) land = Rgb(235, 240, 246);
        ++g;
        out[i] = land;
    }
}

void Mercury(const LookPoints& n, Color* out) {
    float base[kRun], ridges[kRun];
    LookPoints::Fbm(n.Scaled(3.0f), 5, 31, base);
    LookPoints::Ridged(n.Scaled(4.0f), 3, 5, ridges);
    for (int i = 0; i < n.count; ++i) {
        const Color c = Mix(Rgb(92, 88, 84), Rgb(158, 152, 144), base[i] + 0.5f);
        const float k = 1.0f + Craters(n[i], 7.0f, 3) + 0.6f * Craters(n[i], 17.0f, 8) + 0.12f * (ridges[i] - 0.9f);
        out[i] = Scale(c, std::clamp(k, 0.4f, 1.4f));
    }
}

void Mars(const LookPoints& n, Color* out) {
    float base[kRun], dark[kRun], wander[kRun], cap[kRun];
    LookPoints::Fbm(n.Scaled(2.2f), 6, 41, base);
    LookPoints::Fbm(n.Scaled(1.4f), 4, 47, dark);
    LookPoints::Noise(n.Scaled(3.0f), 51, wander);
    LookPoints::Noise(n.Scaled(7.0f), 53, cap);
    for (int i = 0; i < n.count; ++i) {
        Color c = Mix(Rgb(168, 78, 38), Rgb(204, 120, 68), base[i] + 0.5f);
        c = Mix(c, Rgb(88, 42, 26), Smooth(0.05f, 0.3f, dark[i]));
        c = Scale(c, 1.0f + 0.5f * Craters(n[i], 6.0f, 9));
        // A long canyon along the equator.
        const float canyon = std::abs(n.z[i] + 0.1f * wander[i]) < 0.02f && n.x[i] > 0 ? 0.65f : 1.0f;
        c = Scale(c, canyon);
        if (std::abs(n.z[i]) > 0.9f + 0.04f * cap[i]) c = Rgb(236, 226, 220);
        out[i] = c;
    }
}

// Gas giants: colour bands by latitude, stretched by turbulence along the bands.
void Bands(const LookPoints& n, const Color* stops, int count, float frequency, float turbulence, float seed, Color* out) {
    LookPoints q;
    for (int i = 0; i < n.count; ++i) q.Add(Vector3(n.x[i] * 1.2f, n.y[i] * 1.2f, n.z[i] * 6.0f));
    float fbm[kRun];
    LookPoints::Fbm(q, 5, seed, fbm);
    float wave = 0;
    for (int i = 0; i < n.count; ++i) {
        // A map's row has one latitude: its wave is worked out once.
        if (i == 0 || n.z[i] != n.z[i - 1]) wave = 0.5f * std::sin(n.z[i] * 11.0f + seed);
        const float warp = turbulence * fbm[i];
        float t = (n.z[i] + warp) * frequency + wave;
        t = t - std::floor(t);
        const float f = t * (count - 1);
        const int k = std::clamp(static_cast<int>(f), 0, count - 2);
        out[i] = Mix(stops[k], stops[k + 1], Smooth(0, 1, f - k));
    }
}

void Saturn(const LookPoints& n, Color* out) {
    static const Color stops[] = {Rgb(226, 204, 150), Rgb(200, 168, 110), Rgb(236, 218, 172), Rgb(184, 150, 98),
                                  Rgb(226, 204, 150)};
    Bands(n, stops, 5, 2.4f, 0.18f, 61, out);
}

void Uranus(const LookPoints& n, Color* out) {
    static const Color stops[] = {Rgb(156, 214, 220), Rgb(140, 202, 214), Rgb(168, 222, 226), Rgb(156, 214, 220)};
    Bands(n, stops, 4, 1.2f, 0.05f, 71, out);
}

void Neptune(const LookPoints& n, Color* out) {
    static const Color stops[] = {Rgb(40, 78, 186), Rgb(60, 104, 210), Rgb(34, 64, 160), Rgb(72, 122, 222),
                                  Rgb(40, 78, 186)};
    Bands(n, stops, 5, 1.8f, 0.22f, 81, out);
    float wisps[kRun];
    LookPoints::Noise(n.Scaled(8.0f), 87, wisps);
    for (int i = 0; i < n.count; ++i) {
        const float spot = glm::length(Vector3(n.x[i] - 0.55f, n.y[i] - 0.62f, (n.z[i] + 0.35f) * 1.6f));
        Color c = Mix(out[i], Rgb(18, 30, 92), Smooth(0.22f, 0.12f, spot));
        if (wisps[i] > 0.45f) c = Mix(c, Rgb(220, 234, 250), 0.7f);  // bright wisps
        out[i] = c;
    }
}

void Pluto(const LookPoints& n, Color* out) {
    float base[kRun], dark[kRun];
    LookPoints::Fbm(n.Scaled(2.5f), 5, 91, base);
    LookPoints::Fbm(n.Scaled(1.3f), 4, 97, dark);
    for (int i = 0; i < n.count; ++i) {
        Color c = Mix(Rgb(186, 156, 124), Rgb(222, 200, 176), base[i] + 0.5f);
        c = Mix(c, Rgb(96, 50, 36), Smooth(0.05f, 0.25f, dark[i] - n.z[i] * 0.3f));
        // A pale heart-shaped plain facing +x.
        if (n.x[i] > 0.3f) {
            const float a = std::atan2(n.z[i] + 0.1f, n.y[i]), r = glm::length(Vector3(0, n.y[i], n.z[i] + 0.1f));
            const float heart = 0.42f * (1.0f - 0.45f * std::abs(std::sin(a)) + 0.25f * std::cos(a));
            if (r < heart) c = Mix(c, Rgb(246, 236, 222), 0.85f);
        }
        out[i] = Scale(c, 1.0f + 0.4f * Craters(n[i], 8.0f, 5));
    }
}

void Jupiter(const LookPoints& n, Color* out) {
    static const Color stops[] = {Rgb(232, 218, 196), Rgb(198, 150, 108), Rgb(238, 226, 206), Rgb(164, 112, 78),
                                  Rgb(220, 190, 152), Rgb(232, 218, 196)};
    Bands(n, stops, 6, 2.0f, 0.3f, 101, out);
    for (int i = 0; i < n.count; ++i) {
        const float spot = glm::length(Vector3((n.x[i] - 0.8f) * 1.0f, (n.y[i] - 0.45f) * 1.0f, (n.z[i] + 0.32f) * 2.2f));
        out[i] = Mix(out[i], Rgb(190, 82, 52), Smooth(0.2f, 0.1f, spot));
    }
}

void Venus(const LookPoints& n, Color* out) {
    LookPoints q;
    for (int i = 0; i < n.count; ++i) q.Add(Vector3(n.x[i], n.y[i], n.z[i] * 2.5f));
    float flow[kRun], swirl[kRun];
    LookPoints::Fbm(n.Scaled(3.0f), 3, 111, flow);
    LookPoints::Fbm(q.ScaledPlus(2.0f, flow), 5, 113, swirl);
    for (int i = 0; i < n.count; ++i) out[i] = Mix(Rgb(196, 150, 84), Rgb(240, 214, 160), swirl[i] + 0.55f);
}

void SurfaceColors(PlanetType planet, const LookPoints& n, Color* out) {
    switch (planet) {
        case PlanetType::Earth: return Earth(n, out);
        case PlanetType::Mercury: return Mercury(n, out);
        case PlanetType::Mars: return Mars(n, out);
        case PlanetType::Saturn: return Saturn(n, out);
        case PlanetType::Uranus: return Uranus(n, out);
        case PlanetType::Neptune: return Neptune(n, out);
        case PlanetType::Pluto: return Pluto(n, out);
        case PlanetType::Jupiter: return Jupiter(n, out);
        case PlanetType::Venus: return Venus(n, out);
    }
    return Mercury(n, out);
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void Put(uint8_t* p, const Color& c) {
    p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b), p[3] = Byte(c.a);
}

// Set on a thread that draws on itself alone (DrawSeriallyOnThisThread).
thread_local std::function<bool()> serialStop;

// A picture drawn a row at a time: `row(y, w, pixels)` fills row y's w x 4 bytes, w being the
// picture's width (at least one texel).
template <class F>
Image GenerateRows(int width, int height, F&& row) {
    Image img;
    img.width = std::max(1, width);
    img.height = std::max(1, height);
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    // Every texel is a function of its place alone, so rows drawn in any order or on any
    // thread give the same bytes.
    const auto one = [&](int y) { row(y, img.width, img.At(0, y)); };
    if (serialStop) {
        for (int y = 0; y < img.height && !serialStop(); ++y) one(y);
    } else {
        tbb::parallel_for(0, img.height, one);
    }
    return img;
}

// A picture drawn a texel at a time: `texel(x, y)` is its colour.
template <class F>
Image Generate(int width, int height, F&& texel) {
    return GenerateRows(width, height, [&](int y, int w, uint8_t* row) {
        for (int x = 0; x < w; ++x) Put(row + static_cast<size_t>(x) * 4, texel(x, y));
    });
}

// The runs of a row `width` texels wide: `run(x0, count)` for each.
template <class F>
void ForRuns(int width, F&& run) {
    for (int x0 = 0; x0 < width; x0 += kRun) run(x0, std::min(kRun, width - x0));
}

float Longitude(int x, int width) { return 2 * kPi * (x + 0.5f) / width; }
float Colatitude(int y, int height) { return kPi * (1.0f - (y + 0.5f) / height); }

// A map's texel directions, row by row: the longitudes' sines and cosines are the same in
// every row, so they are worked out once.
class TexelDirections {
public:
    TexelDirections(int width, int height) : height_(height) {
        const int w = std::max(1, width);
        cosPhi_.resize(w), sinPhi_.resize(w);
        for (int x = 0; x < w; ++x) {
            const float phi = Longitude(x, width);
            cosPhi_[x] = std::cos(phi), sinPhi_[x] = std::sin(phi);
        }
    }
    // Directions of texels x0 .. x0 + count - 1 of row y, as TexelDirection gives them.
    LookPoints Run(int x0, int count, int y) const {
        const float theta = Colatitude(y, height_);
        const float st = std::sin(theta), ct = std::cos(theta);
        LookPoints n;
        for (int x = x0; x < x0 + count; ++x) n.Add(Vector3(st * cosPhi_[x], st * sinPhi_[x], ct));
        return n;
    }

private:
    int height_;
    std::vector<float> cosPhi_, sinPhi_;
};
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
    const float phi = Longitude(x, width);
    const float theta = Colatitude(y, height);
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

engine::Color SurfaceColor(PlanetType planet, const engine::Vector3& n) {
    LookPoints one;
    one.Add(n);
    Color c;
    SurfaceColors(planet, one, &c);
    return c;
}

Image Surface(PlanetType planet, int width, int height) {
    const TexelDirections directions(width, height);
    return GenerateRows(width, height, [&](int y, int w, uint8_t* row) {
        ForRuns(w, [&](int x0, int count) {
            Color c[kRun];
            SurfaceColors(planet, directions.Run(x0, count, y), c);
            for (int i = 0; i < count; ++i) {
                c[i].a = 1;
                Put(row + static_cast<size_t>(x0 + i) * 4, c[i]);
            }
        });
    });
}

Image Clouds(int width, int height, int seed) {
    const TexelDirections directions(width, height);
    return GenerateRows(width, height, [&](int y, int w, uint8_t* row) {
        ForRuns(w, [&](int x0, int count) {
            const LookPoints n = directions.Run(x0, count, y);
            LookPoints q;
            for (int i = 0; i < count; ++i) q.Add(Vector3(n.x[i] * 2.2f, n.y[i] * 2.2f, n.z[i] * 4.0f));
            float flow[kRun], cover[kRun];
            LookPoints::Fbm(n.Scaled(2.0f), 3, seed + 5.0f, flow);
            for (int i = 0; i < count; ++i) flow[i] *= 1.5f;
            // q times one is q itself: the flow is simply added.
            LookPoints::Fbm(q.ScaledPlus(1.0f, flow), 6, static_cast<float>(seed), cover);
            for (int i = 0; i < count; ++i) {
                const float a = Smooth(0.02f, 0.32f, cover[i]) * 0.85f;
                Put(row + static_cast<size_t>(x0 + i) * 4, Color(1, 1, 1, a));
            }
        });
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
    auto ringAt = [&](float x, float y, bool front) -> Color {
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
    // A texel's place on the picture, in disc radii from its middle.
    auto discAt = [&](int p) { return ((p + 0.5f) / size * 2 - 1) / discScale; };
    return GenerateRows(size, size, [&](int py, int w, uint8_t* row) {
        const float y = discAt(py);
        ForRuns(w, [&](int x0, int count) {
            // First the surface under every texel of the run that shows the disc, all at once.
            LookPoints surface, cloud;
            for (int px = x0; px < x0 + count; ++px) {
                const float x = discAt(px);
                const float r2 = x * x + y * y;
                if (r2 >= 1.0f) continue;
                const Vector3 v(x, y, std::sqrt(1 - r2));  // view space, +z towards the viewer
                const Vector3 n(v.x, v.y * ct - v.z * st, v.y * st + v.z * ct);
                // Planet space: pole on +z, so the view's up is the planet's z.
                surface.Add(Vector3(n.x, n.z, n.y));
                cloud.Add(Vector3(n.x * 2.2f, n.z * 2.2f, n.y * 4.0f));
            }
            Color colors[kRun];
            float clouds[kRun];
            SurfaceColors(planet, surface, colors);
            if (planet == PlanetType::Earth) LookPoints::Fbm(cloud, 6, 3, clouds);
            int disc = 0;
            for (int px = x0; px < x0 + count; ++px) {
                const float x = discAt(px);
                const float r2 = x * x + y * y;
                Color out = ringAt(x, y, false);
                if (r2 < 1.0f) {
                    const Vector3 v(x, y, std::sqrt(1 - r2));
                    Color c = colors[disc];
                    if (planet == PlanetType::Earth) {
                        const float cl = Smooth(0.02f, 0.32f, clouds[disc]) * 0.8f;
                        c = Mix(c, Color(1, 1, 1), cl);
                    }
                    ++disc;
                    const float diffuse = std::clamp(glm::dot(v, light) * 0.85f + 0.25f, 0.08f, 1.0f);
                    const float rim = std::pow(1.0f - v.z, 3.0f) * 0.35f;
                    c = Color(c.r * diffuse + rim * 0.5f, c.g * diffuse + rim * 0.65f, c.b * diffuse + rim, 1);
                    c.a = std::clamp((1.0f - std::sqrt(r2)) * size * discScale * 0.5f, 0.0f, 1.0f);
                    out = Mix(out, Color(c.r, c.g, c.b, 1), c.a);
                    out.a = std::max(out.a, c.a);
                }
                const Color front = ringAt(x, y, true);
                if (front.a > 0) {
                    const float a = front.a;
                    out = Color(out.r * (1 - a) + front.r * a, out.g * (1 - a) + front.g * a, out.b * (1 - a) + front.b * a,
                                std::max(out.a, a));
                }
                Put(row + static_cast<size_t>(px) * 4, out);
            }
        });
    });
}

Image NebulaPicture(int index, int width, int height) {
    static const Color palette[][2] = {
        {Rgb(120, 30, 160), Rgb(20, 110, 190)}, {Rgb(190, 60, 40), Rgb(90, 20, 120)},  {Rgb(30, 150, 140), Rgb(20, 50, 140)},
        {Rgb(200, 120, 40), Rgb(140, 30, 80)},  {Rgb(60, 90, 200), Rgb(160, 60, 180)}, {Rgb(40, 160, 90), Rgb(30, 60, 120)},
    };
    const int k = ((index % 6) + 6) % 6;
    const float seed = 3.0f + index * 1.7f;
    return GenerateRows(width, height, [&](int y, int w, uint8_t* row) {
        ForRuns(w, [&](int x0, int count) {
            LookPoints p;
            for (int x = x0; x < x0 + count; ++x) p.Add(Vector3((x + 0.5f) / height * 2.2f, (y + 0.5f) / height * 2.2f, seed));
            float glow[kRun], tint[kRun], four[kRun];
            std::fill(four, four + count, 4.0f);
            LookPoints::Fbm(p, 5, seed, glow);
            LookPoints::Fbm(p.ScaledPlus(1.7f, four), 4, seed + 2, tint);
            for (int i = 0; i < count; ++i) {
                const int x = x0 + i;
                const float n = glow[i] + 0.5f, m = tint[i] + 0.5f;
                const float cloud = Smooth(0.35f, 0.85f, n);
                Color c = Mix(palette[k][0], palette[k][1], m * 1.4f - 0.2f);
                c = Scale(c, cloud * cloud * 0.9f);
                c = Color(c.r + 0.01f, c.g + 0.012f, c.b + 0.03f, 1);
                const float h = static_cast<float>(HashCell(x, y, index) >> 8) * (1.0f / 16777216.0f);
                if (h > 0.994f) c = Mix(c, Color(1, 1, 1), (h - 0.994f) / 0.006f);
                Put(row + static_cast<size_t>(x) * 4, c);
            }
        });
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
