/*
 * Builds triangle meshes from recipe text and shares them through a cache. Load parses the text,
 * looks up its canonical form and, on a miss, calls GenerateMesh, which runs one shape generator,
 * then fixes triangle winding, then recomputes bounds and version. The generators append vertices
 * and indices to a fresh mesh and leave winding to that later step. MeshRef delays the load until
 * it is first asked for the mesh. A dying mesh makes no GL call: it queues its GPU ids under a
 * lock for TakeReleasedGpuIds to hand over.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>

#include <stb_perlin.h>

#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Recipe.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Never destroyed: textures and meshes held by other statics release their ids at exit.
std::mutex& ReleasedMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<uint32_t>& Released() {
    static auto* ids = new std::vector<uint32_t>;
    return *ids;
}
// The cache owns its meshes, so one lives on after its last outside user is gone, until ClearCache
// or program exit.
std::unordered_map<std::string, std::shared_ptr<Mesh>>& Cache() {
    static std::unordered_map<std::string, std::shared_ptr<Mesh>> cache;
    return cache;
}

// Appends to all three vertex arrays together, so they stay the same length and one index is valid
// in each. Vertex returns the index that Tri and Quad expect.
struct Builder {
    Mesh& m;
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    // The corners must follow the outline in order, either way round: the split runs along the a-c
    // diagonal, and a crossed order would fold the quad.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { Tri(a, b, c), Tri(a, c, d); }
};

// Generators write triangles in any order; this makes every one face the way its vertex
// normals point, so culling and lighting agree without hand-checking each shape.
void OrientTriangles(Mesh& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const Vector3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // Only the sign of the dot product below matters, so the sum needs no normalizing. The
        // normals must already be filled in here.
        const Vector3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // Swapping two corners reverses the winding. A zero-area triangle gives a dot product of 0
        // and is left alone.
        if (glm::dot(face, n) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// A latitude-longitude sphere, optionally stretched into a capsule by `stretch`.
void LatLong(Mesh& m, int segments, float radius, float stretch) {
    Builder b{m};
    // At least two rings, so that 3 segments (3 / 2 = 1) still give a row between the poles.
    const int rings = std::max(2, segments / 2);
    const int base = static_cast<int>(m.positions.size());
    for (int i = 0; i <= rings; ++i) {
        const float theta = kPi * i / rings;
        // Rows down to the middle one move up by half the stretch, the rest down. With radius 0.5
        // and stretch 1 the top pole lands at y = 0.5 + 0.5 = 1.
        const float shift = stretch * (i <= rings / 2 ? 0.5f : -0.5f);
        // The column at j == segments repeats the position of column 0 with u = 0 instead of 1;
        // sharing one vertex would squeeze the whole texture backwards into the last segment.
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2 * kPi * j / segments;
            const Vector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            b.Vertex(n * radius + Vector3(0, shift, 0), n, {1.0f - float(j) / segments, 1.0f - float(i) / rings});
        }
        if (stretch > 0 && i == rings / 2) {  // the capsule's straight middle
            for (int j = 0; j <= segments; ++j) {
                const float phi = 2 * kPi * j / segments;
                const Vector3 n(std::cos(phi), 0, std::sin(phi));
                b.Vertex(n * radius - Vector3(0, stretch * 0.5f, 0), n, {1.0f - float(j) / segments, 0.5f});
            }
        }
    }
    // Counted from what was appended, so the extra capsule row is included: 32 segments give 17
    // rows for a sphere and 18 for a capsule.
    const int rows = static_cast<int>(m.positions.size() - base) / (segments + 1);
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j < segments; ++j) {
            // Each row holds segments + 1 vertices, so c is the vertex directly below a in the
            // next row.
            const uint32_t a = base + i * (segments + 1) + j, c = a + segments + 1;
            b.Quad(a, a + 1, c + 1, c);
        }
}

// Starts from the 12 corners of an icosahedron and splits each triangle into four per level,
// pushing new points out to the unit sphere. Two levels give 20 * 16 = 320 triangles and 162
// vertices. The mesh must be empty on entry, because the indices count from 0 and replace the old
// ones.
void Icosphere(Mesh& m, int subdiv, float radius) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v) p = glm::normalize(p);
    std::vector<uint32_t> f = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
                               3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
    for (int s = 0; s < subdiv; ++s) {
        // Remembers the midpoint of each edge for this level, so the two triangles on an edge
        // share one vertex. Without it the surface would have duplicate points, and Rock's smooth
        // normals would break into facets.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto middle = [&](uint32_t a, uint32_t b) {
            // Ordering the pair makes edge (11, 5) find the midpoint stored for (5, 11).
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            v.push_back(glm::normalize(v[a] + v[b]));
            return mid[key] = static_cast<uint32_t>(v.size() - 1);
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i < f.size(); i += 3) {
            const uint32_t a = f[i], b = f[i + 1], c = f[i + 2];
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the central one, all wound the same way as the parent.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        f = std::move(next);
    }
    for (const auto& p : v) {
        m.positions.push_back(p * radius);
        m.normals.push_back(p);
        // Rounding can leave p.y just above 1, where asin would return NaN, hence the clamp.
        m.uvs.push_back({0.5f + std::atan2(p.z, p.x) / (2 * kPi), 0.5f + std::asin(std::clamp(p.y, -1.0f, 1.0f)) / kPi});
    }
    m.indices = std::move(f);
}

// Each face gets its own four vertices, 24 in all, because a shared corner could carry only one
// normal and the edges would shade as if rounded.
void Box(Mesh& m, Vector3 size) {
    Builder b{m};
    const Vector3 h = size * 0.5f;
    const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : axes) {
        // u has to be perpendicular to n, so the two y faces take the x axis and the others take
        // y.
        const Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 w = glm::cross(n, u);
        uint32_t q[4];
        const Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const float su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
        // The bracket is a corner of a cube from -1 to 1, scaled per axis by the half size. For
        // size (2, 1, 1), the first corner of the +x face is (1, -1, -1) * (1, 0.5, 0.5) = (1,
        // -0.5, -0.5).
        for (int k = 0; k < 4; ++k) q[k] = b.Vertex((n + u * su[k] + w * sw[k]) * h, n, uv[k]);
        b.Quad(q[0], q[1], q[2], q[3]);
    }
}

// A fan around a centre vertex. Rim vertices are appended one after another, so v - 1 is always
// the previous rim point.
void Disc(Mesh& m, int segments, float radius, float y, Vector3 normal) {
    Builder b{m};
    const uint32_t c = b.Vertex({0, y, 0}, normal, {0.5f, 0.5f});
    uint32_t first = 0;
    for (int j = 0; j <= segments; ++j) {
        const float phi = 2 * kPi * j / segments;
        const uint32_t v = b.Vertex({std::cos(phi) * radius, y, std::sin(phi) * radius}, normal,
                                    {0.5f + 0.5f * std::cos(phi), 0.5f + 0.5f * std::sin(phi)});
        if (j > 0) b.Tri(c, v - 1, v);
        else first = v;
    }
    (void)first;
}

// Side of a cylinder or cone from radius r0 at the bottom to r1 at the top.
void Side(Mesh& m, int segments, float height, float r0, float r1) {
    Builder b{m};
    // Tilts the normal to stay perpendicular to a slanted side. For r0 = 0.5, r1 = 0 and height 1
    // the slope is 0.5, and the normal is about 0.89 outward and 0.45 up.
    const float slope = (r0 - r1) / height;
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (int j = 0; j <= segments; ++j) {
        const float phi = 2 * kPi * j / segments;
        const Vector3 d(std::cos(phi), 0, std::sin(phi));
        const Vector3 n = glm::normalize(d + Vector3(0, slope, 0));
        b.Vertex(d * r0 - Vector3(0, height / 2, 0), n, {float(j) / segments, 0});
        b.Vertex(d * r1 + Vector3(0, height / 2, 0), n, {float(j) / segments, 1});
    }
    for (int j = 0; j < segments; ++j) {
        const uint32_t a = base + j * 2;
        // Vertices alternate bottom and top, so a + 2 and a + 3 are the next column. On a cone the
        // top points coincide, and the second triangle of each quad has no area.
        b.Quad(a, a + 2, a + 3, a + 1);
    }
}

void Ring(Mesh& m, int segments, float inner, float outer) {
    Builder b{m};
    // Each face has its own vertices with its own normal. Both get the same index pattern, and
    // OrientTriangles turns one of them over; without that step both would face the same way.
    for (float side : {1.0f, -1.0f}) {
        const uint32_t base = static_cast<uint32_t>(m.positions.size());
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2 * kPi * j / segments;
            const Vector3 d(std::cos(phi), 0, std::sin(phi));
            b.Vertex(d * inner, {0, side, 0}, {0, float(j) / segments});
            b.Vertex(d * outer, {0, side, 0}, {1, float(j) / segments});
        }
        for (int j = 0; j < segments; ++j) {
            const uint32_t a = base + j * 2;
            b.Quad(a, a + 2, a + 3, a + 1);
        }
    }
}

void Rock(Mesh& m, int seed, int subdiv, float radius, float roughness) {
    Icosphere(m, subdiv, 1.0f);
    // Unshared per-face vertices would look faceted; keep them shared and shade smoothly,
    // with a few large lumps and finer grain for a hand-made look.
    const Vector3 offset(seed * 12.9898f, seed * 78.233f, seed * 37.719f);
    // Stretches each axis by a seed-dependent amount, x within 0.75 to 1.25. Seed 0 gives (1, 0.8,
    // 1).
    const Vector3 squash(1.0f + 0.25f * std::sin(seed * 1.7f), 1.0f - 0.2f * std::cos(seed * 2.3f), 1.0f + 0.15f * std::sin(seed * 3.1f));
    for (auto& p : m.positions) {
        // Noise is sampled from the unit sphere, before scaling, so the radius changes a rock's
        // size but not its shape.
        const Vector3 q = p * 1.6f + offset;
        const float lumps = stb_perlin_fbm_noise3(q.x, q.y, q.z, 2.0f, 0.5f, 4);
        const float grain = stb_perlin_noise3(q.x * 4, q.y * 4, q.z * 4, 0, 0, 0);
        p = p * squash * radius * (1.0f + roughness * (0.6f * lumps + 0.12f * grain));
    }
    // The sphere normals no longer fit the displaced surface. The new ones come from the triangle
    // winding, so OrientTriangles cannot correct a wrongly wound rock: Icosphere's face table has
    // to wind outward.
    m.RecalculateNormals();
}

int Segments(const Recipe& r, int fallback) { return std::clamp(r.Int("segments", fallback), 3, 512); }
}  // namespace

Mesh::~Mesh() {
    // Ids from an earlier epoch are dropped, since their numbers could name other objects in the
    // current context.
    if ((gpuVao || gpuVbo || gpuEbo) && gpuEpoch == GpuContext::epoch()) {
        std::lock_guard lock(ReleasedMutex());
        // All three are queued even if some are 0, because readers take the list in groups of
        // three.
        Released().insert(Released().end(), {gpuVao, gpuVbo, gpuEbo});
    }
}

std::vector<uint32_t> Mesh::TakeReleasedGpuIds() {
    std::lock_guard lock(ReleasedMutex());
    // Empties the list while the lock is held, so each id is handed out once.
    return std::exchange(Released(), {});
}

void Mesh::Clear() {
    positions.clear(), normals.clear(), uvs.clear(), colors.clear(), indices.clear();
    MarkChanged();
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vector3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // The length of the cross product is twice the triangle's area, so larger triangles weigh
        // more in the shared normal. Callers still have to call MarkChanged afterwards.
        const Vector3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n, normals[b] += n, normals[c] += n;
    }
    for (auto& n : normals) n = math::SafeNormalize(n);
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds_ = {};
        return;
    }
    Vector3 lo = positions[0], hi = positions[0];
    for (const auto& p : positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::MarkChanged() {
    ++version_;
    RecalculateBounds();
}

// Drops only the cache's references. Meshes in use elsewhere survive, but a later Load of the same
// recipe builds a separate one.
void Mesh::ClearCache() { Cache().clear(); }

std::shared_ptr<Mesh> Mesh::Load(std::string_view text) {
    auto recipe = Recipe::Parse(text);
    if (!recipe || recipe->kind != "mesh") {
        Log::WarnOnce("mesh:" + std::string(text), "mesh '{}' is not a \"mesh:...\" recipe", text);
        return nullptr;
    }
    // Parameter order does not matter: box?y=2&x=1 and box?x=1&y=2 share an entry. Defaults are
    // not filled in, so sphere and sphere?segments=32 are cached apart.
    const std::string key = recipe->Canonical();
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto mesh = GenerateMesh(*recipe);
    if (!mesh) {
        Log::WarnOnce("mesh:" + key, "no mesh recipe named '{}'", recipe->name);
        return nullptr;
    }
    mesh->name = key;
    // The cached mesh itself is returned, not a copy, so an edit shows for every holder.
    Cache()[key] = mesh;
    return mesh;
}

std::shared_ptr<Mesh> GenerateMesh(const Recipe& r) {
    auto m = std::make_shared<Mesh>();
    const std::string& k = r.name;
    const float radius = std::clamp(r.Float("radius", 0.5f), 1e-4f, 1e4f);
    if (k == "sphere") {
        LatLong(*m, Segments(r, 32), radius, 0);
    } else if (k == "icosphere") {
        Icosphere(*m, std::clamp(r.Int("subdiv", 2), 0, 6), radius);
    } else if (k == "box") {
        const float s = std::clamp(r.Float("size", 1.0f), 1e-4f, 1e4f);
        // size is the fallback for each edge: size=2&y=1 gives a box of 2 x 1 x 2.
        Box(*m, Vector3(r.Float("x", s), r.Float("y", s), r.Float("z", s)));
    } else if (k == "quad") {
        const float s = std::clamp(r.Float("size", 1.0f), 1e-4f, 1e4f) * 0.5f;
        Builder b{*m};
        const Vector3 n(0, 0, -1);
        // C++ leaves the evaluation order of these arguments open, so vertex numbers may vary, but
        // each index still names its own corner.
        b.Quad(b.Vertex({s, -s, 0}, n, {0, 0}), b.Vertex({-s, -s, 0}, n, {1, 0}), b.Vertex({-s, s, 0}, n, {1, 1}),
               b.Vertex({s, s, 0}, n, {0, 1}));
    } else if (k == "cylinder" || k == "cone") {
        const int seg = Segments(r, 32);
        const float h = std::clamp(r.Float("height", 1.0f), 1e-4f, 1e4f);
        const bool cone = k == "cone";
        Side(*m, seg, h, radius, cone ? 0.0f : radius);
        Disc(*m, seg, radius, -h / 2, {0, -1, 0});
        if (!cone) Disc(*m, seg, radius, h / 2, {0, 1, 0});
    } else if (k == "capsule") {
        const float h = std::clamp(r.Float("height", 2.0f), 2 * radius, 1e4f);
        // height is the full height with both caps: height 2 and radius 0.5 leave a straight part
        // of 1.
        LatLong(*m, Segments(r, 32), radius, h - 2 * radius);
    } else if (k == "ring") {
        const float inner = std::clamp(r.Float("inner", 0.5f), 0.0f, 1e4f);
        const float outer = std::clamp(r.Float("outer", 1.0f), inner + 1e-4f, 1e4f);
        Ring(*m, Segments(r, 64), inner, outer);
    } else if (k == "rock") {
        Rock(*m, r.Int("seed", 0), std::clamp(r.Int("subdiv", 3), 0, 5), radius,
             std::clamp(r.Float("roughness", 0.35f), 0.0f, 1.0f));
    } else {
        return nullptr;
    }
    // Has to follow the generator, which supplies both the triangles and the normals they are
    // compared with.
    OrientTriangles(*m);
    m->MarkChanged();
    return m;
}

const std::shared_ptr<Mesh>& MeshRef::Get() const {
    if (!resolved_) {
        // Set before loading, so a bad recipe is tried once and then stays null. Changing path
        // after the first Get has no effect.
        resolved_ = true;
        if (!path.empty()) cached_ = Mesh::Load(path);
    }
    return cached_;
}

bool FieldCodec<MeshRef>::Read(const nlohmann::json& j, MeshRef& out, std::string& error) {
    if (j.is_null()) return out = MeshRef(), true;
    if (!j.is_string()) return error = "expected a \"mesh:...\" recipe", false;
    const std::string s = j.get<std::string>();
    // Only the prefix is checked here. An unknown shape name passes and turns up as a null mesh at
    // the first Get.
    if (!s.empty() && !Recipe::Looks(s, "mesh")) return error = "expected a \"mesh:...\" recipe, got '" + s + "'", false;
    out = MeshRef(s);
    return true;
}

}  // namespace engine
