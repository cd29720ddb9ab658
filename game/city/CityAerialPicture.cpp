/*
 * Paints a city map into an RGBA image in software, without the renderer. Collect walks the map's
 * transform tree and keeps the box meshes, each with its full transform and an averaged material
 * colour; other meshes are left out. Draw then projects the faces turned towards the viewer onto a
 * plane, sorts them from far to near, and fills each as two triangles. There is no depth buffer,
 * so that order alone decides what covers what.
 */
#include "game/city/CityAerialPicture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

using engine::Vector3;

namespace {

// The box is centred on its local origin; size is its extent before the scale held in world is
// applied.
struct Box {
    engine::Matrix4 world;
    Vector3 size;
    engine::Color color;
};

// "mesh:box?x=3&y=1&z=2" (or size=) -> the box's size.
bool BoxSize(const std::string& recipe, Vector3& size) {
    if (recipe.rfind("mesh:box", 0) != 0) return false;
    float s = 1;
    // A key counts only directly after '?' or '&', so "x" is found in "?x=3" but not inside
    // another key that ends in x.
    auto value = [&](const char* key, float fallback) {
        const std::string k = std::string(key) + "=";
        size_t at = recipe.find('?');
        while (at != std::string::npos) {
            if (recipe.compare(at + 1, k.size(), k) == 0) {
                float v = fallback;
                const char* b = recipe.data() + at + 1 + k.size();
                // Parsing stops at the next '&'. If no number can be read, from_chars leaves v
                // alone and the fallback is returned.
                std::from_chars(b, recipe.data() + recipe.size(), v);
                return v;
            }
            at = recipe.find('&', at + 1);
        }
        return fallback;
    };
    // size fills in for the axes that are not given: "mesh:box?size=2&y=5" yields (2, 5, 2), and a
    // bare "mesh:box" yields a unit cube.
    s = value("size", 1);
    size = {value("x", s), value("y", s), value("z", s)};
    return true;
}

// A material's look from above: its colour times the mean of its texture.
engine::Color MaterialColor(const engine::MaterialRef& ref) {
    // Kept for the life of the process and keyed by path, so a texture is averaged once however
    // many boxes use it. The grey fallback is cached too. The map has no lock, so calls must not
    // overlap on several threads.
    static std::map<std::string, engine::Color> cache;
    if (auto it = cache.find(ref.path); it != cache.end()) return it->second;
    engine::Color c(0.6f, 0.6f, 0.6f, 1);
    if (const auto& m = ref.Get()) {
        c = m->GetColor("_Color", engine::Color(1, 1, 1, 1));
        if (auto tex = m->GetTexture("_MainTex"); tex && !tex->pixels().empty()) {
            const auto& px = tex->pixels();
            double sum[3] = {0, 0, 0};
            size_t n = 0;
            // Reads every seventh pixel of four bytes, which is enough for a mean. For 100 pixels,
            // i runs from 0 to 392 in steps of 28 and gives 15 samples; the i + 3 test keeps the
            // last read inside the buffer.
            for (size_t i = 0; i + 3 < px.size(); i += 4 * 7) {
                for (int k = 0; k < 3; ++k) sum[k] += px[i + k] / 255.0;
                ++n;
            }
            if (n) c = engine::Color(c.r * float(sum[0] / n), c.g * float(sum[1] / n), c.b * float(sum[2] / n), 1);
        }
    }
    cache[ref.path] = c;
    return c;
}

// Goes depth first and passes each node's world matrix to its children. The local matrix scales
// first, then rotates, then translates; another order would shift or skew the boxes.
void Collect(const engine::Transform& t, const engine::Matrix4& parent, std::vector<Box>& out) {
    const engine::Matrix4 local = glm::translate(engine::Matrix4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                                  glm::scale(engine::Matrix4(1), t.localScale());
    const engine::Matrix4 world = parent * local;
    if (auto* r = t.gameObject()->GetComponent<engine::MeshRenderer>()) {
        Vector3 size;
        if (BoxSize(r->mesh.path, size)) out.push_back({world, size, MaterialColor(r->materialRef)});
    }
    for (const engine::Transform* child : t.children()) Collect(*child, world, out);
}

// The points are in map units on the picture plane, not yet pixels. A larger depth is further from
// the viewer.
struct Face {
    std::array<engine::Vector2, 4> p;
    float depth;
    engine::Color color;
};

// Clips the bounding box to the image, then tests pixel centres with barycentric weights. Dividing
// by the signed area lets either winding work. For a (0,0), b (4,0), c (0,4), area is 16 and the
// centre (1.5, 1.5) gives w0 0.25 and w1 0.375; their sum is below 1, so the pixel is filled.
void FillTriangle(PlanetLooks::Image& img, engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, const uint8_t rgb[3]) {
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(img.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(img.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // A face seen edge-on collapses to a line, and the divisions below would blow up.
    if (std::abs(area) < 1e-6f) return;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
            const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
            if (w0 < 0 || w1 < 0 || w0 + w1 > 1) continue;
            uint8_t* d = img.At(x, y);
            d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2], d[3] = 255;
        }
}

}  // namespace

PlanetLooks::Image CityAerialPicture::Draw(int cityIndex, int width, int height) {
    PlanetLooks::Image img;
    const engine::Template* map = engine::Template::Load("MapUVX/Map" + std::to_string(cityIndex));
    if (!map || width <= 0 || height <= 0) return img;
    std::vector<Box> boxes;
    Collect(map->root().transform(), engine::Matrix4(1), boxes);
    if (boxes.empty()) return img;

    // Seen from the south-west, 50 degrees above the ground, looking along the view axis.
    const Vector3 view = glm::normalize(Vector3(0.55f, -0.95f, 0.62f));  // towards the city
    const Vector3 right = glm::normalize(glm::cross(view, Vector3(0, 1, 0)));
    // Needs no normalising, since right and view are perpendicular unit vectors. It points
    // upwards, and y is not flipped later, so higher points land at larger y in the image.
    const Vector3 up = glm::cross(right, view);
    const Vector3 sun = glm::normalize(Vector3(-0.4f, 1.0f, -0.25f));

    std::vector<Face> faces;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    // Corner i has x from bit 0, y from bit 1, z from bit 2; each face with its local normal.
    static const int kCorners[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
    // Rows match kCorners. In the first row, corners 1, 3, 7 and 5 all have bit 0 set, which makes
    // it the +x face.
    static const Vector3 kNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Box& b : boxes) {
        std::array<Vector3, 8> c;
        for (int i = 0; i < 8; ++i) {
            const Vector3 local((i & 1 ? 0.5f : -0.5f) * b.size.x, (i & 2 ? 0.5f : -0.5f) * b.size.y, (i & 4 ? 0.5f : -0.5f) * b.size.z);
            c[static_cast<size_t>(i)] = Vector3(b.world * engine::Vector4(local, 1));
        }
        // Boxes of 200 or more in x or z are still drawn, but are left out of the bounds.
        const bool frame = b.size.x < 200 && b.size.z < 200;  // the land and water beyond the city do not set the frame
        for (int fi = 0; fi < 6; ++fi) {
            const auto& f = kCorners[fi];
            const Vector3 n = engine::math::SafeNormalize(glm::mat3(b.world) * kNormals[fi]);
            if (glm::dot(n, view) >= 0) continue;  // faces away
            // The corners run round the face, so entries 0 and 2 are diagonal and their midpoint
            // is its centre.
            const Vector3 centre = (c[size_t(f[0])] + c[size_t(f[2])]) * 0.5f;
            Face face;
            for (int k = 0; k < 4; ++k) {
                const Vector3 p = c[size_t(f[k])];
                face.p[size_t(k)] = {glm::dot(p, right), glm::dot(p, up)};
                if (frame) {
                    minX = std::min(minX, face.p[size_t(k)].x), maxX = std::max(maxX, face.p[size_t(k)].x);
                    minY = std::min(minY, face.p[size_t(k)].y), maxY = std::max(maxY, face.p[size_t(k)].y);
                }
            }
            face.depth = glm::dot(centre, view);
            // Faces turned from the sun keep 0.45 of their colour; a dot product of 0.5 gives
            // 0.725.
            const float light = 0.45f + 0.55f * std::max(0.0f, glm::dot(n, sun));
            face.color = engine::Color(b.color.r * light, b.color.g * light, b.color.b * light, 1);
            faces.push_back(face);
        }
    }
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth > b.depth; });

    img.width = width, img.height = height;
    // Filling with 255 makes the image opaque, so the gradient below writes only the three colour
    // bytes.
    img.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float v = static_cast<float>(y) / height;
            uint8_t* d = img.At(x, y);
            d[0] = uint8_t(120 + 60 * v), d[1] = uint8_t(150 + 50 * v), d[2] = uint8_t(190 + 40 * v);
        }
    // Fit the city with a small margin, keeping its proportions.
    const float margin = 0.04f;
    const float sx = width * (1 - 2 * margin) / std::max(1e-3f, maxX - minX);
    const float sy = height * (1 - 2 * margin) / std::max(1e-3f, maxY - minY);
    // The smaller scale keeps the proportions. With the margins, 0.92 * 1.15 makes the tighter
    // axis about 1.06 times the image, so its ends are cut off by the clipping in FillTriangle.
    const float s = std::min(sx, sy) * 1.15f;  // a little closer: the corners are streets
    const engine::Vector2 mid((minX + maxX) * 0.5f, (minY + maxY) * 0.5f);
    for (const Face& f : faces) {
        std::array<engine::Vector2, 4> q;
        for (int k = 0; k < 4; ++k) q[size_t(k)] = (f.p[size_t(k)] - mid) * s + engine::Vector2(width * 0.5f, height * 0.5f);
        // Clamping comes first because converting a float outside the byte's range is undefined.
        auto toByte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
        const uint8_t rgb[3] = {toByte(f.color.r), toByte(f.color.g), toByte(f.color.b)};
        FillTriangle(img, q[0], q[1], q[2], rgb);
        FillTriangle(img, q[0], q[2], q[3], rgb);
    }
    return img;
}
