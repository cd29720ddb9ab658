// Triangle meshes: positions, normals, uvs, colours and 32-bit indices on the CPU, mirrored
// to the GPU by the GL renderer whenever `version` changes (call MarkChanged after editing).
// Procedural meshes come from recipes and are cached:
//
//   auto sphere = Mesh::Load("mesh:sphere?segments=48");
//   auto rock   = Mesh::Load("mesh:rock?seed=1");
//
// Recipes (all centred on the origin, unit-ish size):
//   sphere segments radius | icosphere subdiv radius | box size (edge) | quad size (xy plane, normal -z: faces a camera looking along +z)
//   cylinder segments height radius | capsule segments height radius | cone segments height radius
//   ring inner outer segments (flat, xz plane, both faces) | rock seed subdiv radius roughness
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"

namespace engine {


class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;   // empty: computed by RecalculateNormals or drawn flat up
    std::vector<Vector2> uvs;
    std::vector<Color> colors;      // empty: white
    std::vector<uint32_t> indices;  // triangles
    std::string name;

    void Clear();
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    size_t triangleCount() const { return indices.size() / 3; }
    // Tells the renderer to upload again; recomputes the bounds.
    void MarkChanged();
    uint64_t version() const { return version_; }
    // Dynamic meshes (particles, lines) are rewritten every frame; the renderer streams them.
    bool dynamic = false;

    // GPU objects, owned by the GL renderer.
    uint32_t gpuVao = 0, gpuVbo = 0, gpuEbo = 0;
    uint64_t gpuVersion = 0;
    uint32_t gpuEpoch = 0;
    size_t gpuVertexCapacity = 0, gpuIndexCapacity = 0;
    static std::vector<uint32_t> TakeReleasedGpuIds();  // triples: vao, vbo, ebo

    // A "mesh:" recipe, generated once and cached; null (logged once) for a bad recipe.
    static std::shared_ptr<Mesh> Load(std::string_view recipe);
    static void ClearCache();

private:
    Bounds bounds_;
    uint64_t version_ = 1;
};

struct Recipe;
std::shared_ptr<Mesh> GenerateMesh(const Recipe& recipe);

struct MeshRef {
    MeshRef() = default;
    explicit MeshRef(std::string p) : path(std::move(p)) {}
    explicit MeshRef(std::shared_ptr<Mesh> m) : cached_(std::move(m)), resolved_(true) {}
    std::string path;
    const std::shared_ptr<Mesh>& Get() const;
    explicit operator bool() const { return Get() != nullptr; }

private:
    mutable std::shared_ptr<Mesh> cached_;
    mutable bool resolved_ = false;
};

template <>
struct FieldCodec<MeshRef> {
    static constexpr const char* kType = "mesh recipe";
    static bool Read(const nlohmann::json& j, MeshRef& out, std::string& error);
};

}  // namespace engine
