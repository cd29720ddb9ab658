// The chunk mesher's output bit for bit: positions, normals, indices and row starts of every
// chunk, on a planet, on fields with surface in every chunk, fresh and after edits that
// re-mesh rows, keep cells and slide the rows after them. The physics and the pictures are
// made from these bits, so a faster mesher must give exactly the same ones.
//
// The expected hashes were recorded by running this test against the mesher of commit
// 64da5cf (vertices worked out one edge at a time, each gradient from the samples); they
// change only with a deliberate change of the meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "engine/voxel/VoxelVolume.h"
#include "support/ByteHash.h"

using namespace engine;

namespace {

// FNV-1a over the bytes of every chunk's arrays, in chunk order, with each array's length.
struct MeshHash {
    ByteHash hash;
    template <typename T>
    void Array(const std::vector<T>& v) {
        const uint64_t n = v.size();
        hash.Add(&n, sizeof n);
        hash.Add(v.data(), v.size() * sizeof(T));
    }
    void Volume(const VoxelVolume& v) {
        for (int z = 0; z < v.chunksPerAxis(); ++z)
            for (int y = 0; y < v.chunksPerAxis(); ++y)
                for (int x = 0; x < v.chunksPerAxis(); ++x) {
                    const ChunkMesh& m = v.chunkMesh({x, y, z});
                    Array(m.positions);
                    Array(m.normals);
                    Array(m.indices);
                    Array(m.rowVertexStart);
                    Array(m.rowIndexStart);
                }
    }
};

// Crossing waves: walls every few cells in every direction, so every chunk is full of surface
// and every vertex's gradients come from a steep, uneven field.
struct CrossingWaves : VoxelGenerator {
    float Sample(const Vector3& p, float) const override {
        const float w = std::sin(1.7f * p.x) * std::cos(1.1f * p.y) +
                        std::sin(1.3f * p.y + 0.4f) * std::cos(0.9f * p.z) +
                        std::sin(1.5f * p.z) * std::cos(0.7f * p.x + 0.2f);
        return std::clamp(7.5f + 4.5f * w, 0.0f, 15.0f);
    }
};

// Values at random from sample to sample: every cell case, ambiguous faces included, and
// gradients of every direction and size.
struct RandomValues : VoxelGenerator {
    float Sample(const Vector3& p, float) const override {
        const uint32_t h = static_cast<uint32_t>((p.x + 40) * 73856093) ^ static_cast<uint32_t>((p.y + 40) * 19349663) ^
                           static_cast<uint32_t>((p.z + 40) * 83492791);
        return static_cast<float>(std::mt19937(h)() % 1501) / 100.0f;
    }
};

struct Edit {
    Vector3 centre;
    float radius;
    float value;
    VoxelEditMode mode;
};

struct MeshCase {
    const char* name;
    VoxelVolumeSettings layout;
    std::function<std::shared_ptr<VoxelGenerator>()> field;
    std::vector<Edit> edits;
    uint64_t fresh;        // the hash of the freshly generated body
    uint64_t afterEdits;   // every chunk hashed after each edit, in turn
};
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

// A laser burn of `steps` overlapping carves from `from` to `to`.
std::vector<Edit> Burn(Vector3 from, Vector3 to, int steps) {
    std::vector<Edit> out;
    for (int i = 0; i < steps; ++i)
        out.push_back({glm::mix(from, to, float(i) / float(steps - 1)), 1.1f, 15, VoxelEditMode::Set});
    return out;
}

std::vector<Edit> Join(std::vector<std::vector<Edit>> parts) {
    std::vector<Edit> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class VoxelMesherOutput : public testing::TestWithParam<MeshCase> {};

TEST_P(VoxelMesherOutput, IsTheRecordedMeshBitForBit) {
    const MeshCase& c = GetParam();
    VoxelVolume v(c.layout);
    v.SetGenerator(c.field());
    v.Regenerate();
    MeshHash fresh;
    fresh.Volume(v);
    MeshHash edited;
    for (const Edit& e : c.edits) {
        v.EditSphere(e.centre, math::identity, e.radius, 6, e.value, e.mode, 0);
        edited.Volume(v);
    }
    char got[64];
    std::snprintf(got, sizeof got, "0x%016llxull, 0x%016llxull", static_cast<unsigned long long>(fresh.hash.value),
                  static_cast<unsigned long long>(edited.hash.value));
    EXPECT_EQ(fresh.hash.value, c.fresh) << "got " << got;
    EXPECT_EQ(edited.hash.value, c.afterEdits) << "got " << got;
    EXPECT_GT(v.triangleCount(), 1000u);
}

// The planet's chunk borders lie at multiples of 3.2 units from -11.2: at -1.6, 1.6, 4.8 and 8.
INSTANTIATE_TEST_SUITE_P(
    Fields, VoxelMesherOutput,
    testing::Values(
        MeshCase{"Planet",
                 {},
                 [] { return std::make_shared<PlanetGenerator>(); },
                 Join({Burn({-2.5f, 4.0f, 8.9f}, {2.5f, 5.5f, 8.0f}, 10),
                       {{{1.6f, 1.6f, 9.74f}, 1.1f, 15, VoxelEditMode::Set},
                        {{1.0f, 2.0f, 8.6f}, 3.0f, 15, VoxelEditMode::Set},
                        {{1.0f, 2.0f, 8.6f}, 4.2f, 15, VoxelEditMode::Set},
                        {{8.6f, 8.4f, 8.5f}, 1.4f, 15, VoxelEditMode::Additive},
                        {{0.5f, 0.4f, 11.0f}, 1.8f, 0, VoxelEditMode::Set},
                        {{-4.8f, 7.0f, 4.8f}, 2.5f, 12, VoxelEditMode::Rough},
                        {{-4.8f, 7.0f, 4.8f}, 2.5f, 15, VoxelEditMode::Smooth},
                        {{-4.6f, 7.2f, 4.9f}, 1.1f, 10, VoxelEditMode::Subtractive},
                        {{1.0f, 2.0f, 8.6f}, 2.0f, 0, VoxelEditMode::Set},
                        // Up to a chunk's last row along y but not its last layer along z.
                        {{0.3f, 1.5f, 9.0f}, 1.1f, 15, VoxelEditMode::Set},
                        {{-0.4f, 1.3f, 9.2f}, 1.6f, 15, VoxelEditMode::Set}}}),
                 0xa84968e8ecef78b9ull, 0xa21b78fe4b3739cdull},
        // 64 cells of 0.25: chunk borders at -4, 0 and 4.
        MeshCase{"CrossingWaves",
                 {4, 0.25f},
                 [] { return std::make_shared<CrossingWaves>(); },
                 Join({Burn({-5.0f, -1.0f, 0.3f}, {3.0f, 1.0f, -0.4f}, 8),
                       {{{0.0f, 0.0f, 0.0f}, 2.6f, 15, VoxelEditMode::Set},
                        {{4.0f, -4.0f, 4.0f}, 1.5f, 0, VoxelEditMode::Set},
                        {{-7.8f, 2.0f, -7.9f}, 1.6f, 0, VoxelEditMode::Set},
                        {{2.0f, 3.0f, -3.0f}, 2.0f, 9, VoxelEditMode::Additive},
                        {{-2.0f, -3.0f, 3.0f}, 2.2f, 8, VoxelEditMode::Rough},
                        {{-2.0f, -3.0f, 3.0f}, 2.2f, 15, VoxelEditMode::Smooth}}}),
                 0x7bf5f8e674019ac3ull, 0x41d34654672a00a9ull},
        // 32 cells of 1: chunk border at 0.
        MeshCase{"RandomValues",
                 {2, 1.0f},
                 [] { return std::make_shared<RandomValues>(); },
                 {{{0.3f, -0.2f, 0.1f}, 3.5f, 15, VoxelEditMode::Set},
                  {{-6.0f, 5.0f, 4.0f}, 2.5f, 0, VoxelEditMode::Set},
                  {{6.0f, -5.0f, -9.0f}, 4.0f, 6, VoxelEditMode::Subtractive},
                  {{0.0f, 0.0f, 0.0f}, 6.0f, 10, VoxelEditMode::Smooth}},
                 0xcd0a08b6ded61640ull, 0xc530e5b0b1b42ee0ull}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
