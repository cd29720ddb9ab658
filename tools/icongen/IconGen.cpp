// icongen: draws the game's icon (a planet with a bite blown out of it, molten rock glowing
// in the wound and chunks flying off) at one size and writes it as a PNG. Everything is
// computed from shapes, so the same size always gives the same bytes.
//
//   icongen 256 out/ruinbox.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smooth(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
float Mix(float a, float b, float t) { return a + (b - a) * t; }

// Paints `top` (straight colour, coverage `a`) over `under` (premultiplied).
void Over(Rgba& under, float r, float g, float b, float a) {
    under.r = r * a + under.r * (1 - a);
    under.g = g * a + under.g * (1 - a);
    under.b = b * a + under.b * (1 - a);
    under.a = a + under.a * (1 - a);
}

constexpr float kCx = 0.45f, kCy = 0.57f, kR = 0.37f;   // the planet
constexpr float kBx = 0.76f, kBy = 0.27f, kBr = 0.27f;  // the bite blown out of it

// Oceans and continents from a few crossed waves: cheap, smooth and the same every time.
float Land(float x, float y) {
    const float v = std::sin(x * 9.1f + 1.3f) * std::cos(y * 7.7f - 0.4f) + 0.6f * std::sin((x + y) * 13.0f + 2.0f) +
                    0.35f * std::cos((x - 2 * y) * 17.0f);
    return Smooth(0.15f, 0.35f, v);
}

// A chunk of rock flying off: a rotated square with a lit edge facing the wound.
bool Chunk(float x, float y, float cx, float cy, float half, float angle, float& edge) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
    const float d = std::max(std::abs(u), std::abs(v));
    if (d > half) return false;
    edge = Smooth(half * 0.45f, half, d);
    return true;
}

Rgba Sample(float x, float y) {
    Rgba out;
    const float dx = x - kCx, dy = y - kCy;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float bite = std::hypot(x - kBx, y - kBy);

    // Heat haze around the wound, under everything else.
    const float glow = std::exp(-std::pow(std::max(0.0f, bite - kBr * 0.85f) / 0.09f, 2.0f)) * 0.55f;
    if (d < kR + 0.06f) Over(out, 1.0f, 0.45f, 0.1f, glow * Smooth(kR + 0.06f, kR - 0.02f, d));

    if (d < kR) {
        const float nx = dx / kR, ny = dy / kR, nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
        if (bite >= kBr) {
            const float lx = -0.55f, ly = -0.6f, lz = 0.58f;
            const float light = 0.22f + 0.95f * std::max(0.0f, nx * lx + ny * ly + nz * lz);
            const float land = Land(x, y);
            float r = Mix(0.10f, 0.30f, land), g = Mix(0.32f, 0.60f, land), b = Mix(0.78f, 0.30f, land);
            // Scorched ground near the wound.
            const float scorch = Smooth(kBr + 0.10f, kBr + 0.01f, bite);
            r = Mix(r, 0.16f, scorch), g = Mix(g, 0.09f, scorch), b = Mix(b, 0.06f, scorch);
            r *= light, g *= light, b *= light;
            // Molten rim right at the edge of the bite.
            const float rim = Smooth(kBr + 0.035f, kBr, bite);
            r = Mix(r, 1.0f, rim), g = Mix(g, Mix(0.35f, 0.9f, rim), rim), b = Mix(b, 0.15f, rim);
            // A dark outline keeps the disc readable on light panels.
            const float outline = Smooth(kR - 0.02f, kR, d);
            r = Mix(r, 0.04f, outline * 0.8f), g = Mix(g, 0.05f, outline * 0.8f), b = Mix(b, 0.09f, outline * 0.8f);
            Over(out, r, g, b, 1);
        } else {
            // Inside the bite: the glowing floor of the crater, fading into the blown-out space.
            const float depth = (kBr - bite) / kBr;
            const float floor = Smooth(0.55f, 0.0f, depth);
            Over(out, 1.0f, Mix(0.25f, 0.75f, floor), 0.08f, floor * 0.95f);
        }
    }

    // Chunks thrown out of the wound.
    struct C {
        float x, y, half, angle;
    };
    const C chunks[] = {{0.90f, 0.13f, 0.045f, 0.5f}, {0.70f, 0.07f, 0.032f, 1.1f}, {0.94f, 0.36f, 0.028f, 0.2f}};
    for (const C& c : chunks) {
        float edge = 0;
        if (Chunk(x, y, c.x, c.y, c.half, c.angle, edge))
            Over(out, Mix(0.35f, 1.0f, edge), Mix(0.22f, 0.55f, edge), Mix(0.18f, 0.12f, edge), 1);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icongen SIZE OUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 8 || size > 2048) {
        std::fprintf(stderr, "icongen: size must be between 8 and 2048 pixels\n");
        return 2;
    }
    constexpr int kSub = 4;  // 4 x 4 samples per pixel smooth the edges at every size
    std::vector<unsigned char> png(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            Rgba sum;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba s = Sample((px + (sx + 0.5f) / kSub) / size, (py + (sy + 0.5f) / kSub) / size);
                    sum.r += s.r, sum.g += s.g, sum.b += s.b, sum.a += s.a;
                }
            const float n = kSub * kSub, a = sum.a / n;
            unsigned char* p = &png[(static_cast<size_t>(py) * size + px) * 4];
            auto channel = [&](float premultiplied) {
                return static_cast<unsigned char>(std::lround(Clamp01(a > 0 ? premultiplied / n / a : 0) * 255));
            };
            p[0] = channel(sum.r), p[1] = channel(sum.g), p[2] = channel(sum.b);
            p[3] = static_cast<unsigned char>(std::lround(Clamp01(a) * 255));
        }
    if (!stbi_write_png(argv[2], size, size, 4, png.data(), size * 4)) {
        std::fprintf(stderr, "icongen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
