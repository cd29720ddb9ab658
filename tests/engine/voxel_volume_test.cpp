/*
 * Checks a chunked density volume and its marching-cubes meshes against answers worked out the
 * slow way. Samples below the iso level are solid: a Set to 0 makes rock and a Set to 15 clears
 * it. Tests generate a body, change it with EditSphere, ResetData or Regenerate, then compare its
 * counts, samples and meshes with recounts, whole re-meshes or a second body. Re-meshed chunks are
 * reported through mesh listeners, so a listener must be added before the step it is to observe.
 * Two more tests check the table of cell cases that the meshes are built from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>

#include "engine/core/World.h"
#include "engine/voxel/ChunkMesher.h"
#include "engine/voxel/MarchingCubesTable.h"
#include "engine/voxel/VoxelVolume.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

// A body in the default layout: half extent 11.2 and voxels of 0.2, so 112 cells and 113 samples
// per axis in 7 chunks of 16 cells. It hangs on no GameObject, so edit centres and radii are
// already in the volume's local units.
struct Planet {
    VoxelVolume volume;
    Planet() {
        volume.SetGenerator(std::make_shared<PlanetGenerator>());
        volume.Regenerate();
    }
};

// Every directed edge of every chunk mesh, welded by exact position across chunks, must
// meet its reverse exactly once: a closed, consistently wound surface without cracks.
struct SurfaceCheck {
    size_t triangles = 0;
    // Directed edges whose reverse is missing. One triangle taken out of a closed surface leaves
    // 3, one for each neighbour.
    size_t openEdges = 0;
    // Counts an edge once however often it repeats: three triangles running along the same
    // directed edge add 1.
    size_t overusedEdges = 0;
};

SurfaceCheck CheckClosed(const VoxelVolume& v) {
    std::map<std::tuple<float, float, float>, uint32_t> ids;
    auto id = [&](const Vector3& p) {
        // The new id is the map's size before the insertion, so ids run 0, 1, 2 in order of first
        // sight; for a known position emplace inserts nothing and the old id comes back. Positions
        // match only when equal as floats, so two chunks must work out a shared border vertex
        // alike or it shows as a crack.
        auto [it, inserted] = ids.emplace(std::make_tuple(p.x, p.y, p.z), static_cast<uint32_t>(ids.size()));
        return it->second;
    };
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    SurfaceCheck out;
    v.ForEachChunkMesh([&](ChunkCoord, const ChunkMesh& m) {
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const uint32_t a = id(m.positions[m.indices[t]]), b = id(m.positions[m.indices[t + 1]]),
                           c = id(m.positions[m.indices[t + 2]]);
            // A triangle (0, 1, 2) adds 0-1, 1-2 and 2-0, and its neighbour across the first edge
            // must run 1-0. Were that neighbour wound the other way, 0-1 would be counted twice
            // and have no reverse, so both counters would catch it.
            ++directed[{a, b}];
            ++directed[{b, c}];
            ++directed[{c, a}];
            ++out.triangles;
        }
    });
    for (const auto& [e, n] : directed) {
        if (n > 1) ++out.overusedEdges;
        auto rev = directed.find({e.second, e.first});
        if (rev == directed.end()) ++out.openEdges;
    }
    return out;
}

// Nearest hit of a ray against every chunk mesh (Moller-Trumbore).
std::optional<float> Raycast(const VoxelVolume& v, Vector3 origin, Vector3 dir) {
    // Stays empty when no triangle is hit, so callers must test the result before using it.
    std::optional<float> best;
    v.ForEachChunkMesh([&](ChunkCoord, const ChunkMesh& m) {
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
            const Vector3 e1 = b - a, e2 = c - a, p = glm::cross(dir, e2);
            const float det = glm::dot(e1, p);
            // The ray is parallel to the triangle's plane, or the triangle has no area, and the
            // divisions by det below would be meaningless. Only the size of det is tested, so a
            // triangle can be hit from either side.
            if (std::abs(det) < 1e-12f) continue;
            const Vector3 s = origin - a;
            const float u = glm::dot(s, p) / det;
            if (u < 0 || u > 1) continue;
            const Vector3 q = glm::cross(s, e1);
            const float w = glm::dot(dir, q) / det;
            // u and w are the hit's weights on corners b and c, and a gets the rest. With u = 0.7
            // and w = 0.5 the weight on a would be -0.2, so the point lies beyond the edge from b
            // to c.
            if (w < 0 || u + w > 1) continue;
            const float d = glm::dot(e2, q) / det;
            // d counts in lengths of dir, so it is a distance only when dir is a unit vector. Hits
            // behind the origin come out negative and are dropped.
            if (d > 0 && (!best || d < *best)) best = d;
        }
    });
    return best;
}

// The volume of a ball counted in voxels: for radius 10 and voxel size 0.2 it is 4188.8 / 0.008,
// about 523,600. Samples near the surface make the real count differ a little, so callers compare
// with a tolerance.
float SphereVoxels(float r, float voxelSize) { return 4.0f / 3.0f * kPi * r * r * r / std::pow(voxelSize, 3.0f); }

}  // namespace

TEST(VoxelVolume, GeneratedPlanetHasTheVolumeOfARadiusTenBall) {
    Planet p;
    const float expected = SphereVoxels(10.0f, p.volume.voxelSize());
    // Five percent is about 26,000 voxels, which lets the mean radius be off by less than one
    // voxel.
    EXPECT_NEAR(p.volume.solidVoxelCount(), expected, expected * 0.05);
    EXPECT_GT(p.volume.triangleCount(), 10000u);
}

struct CarveCase {
    Vector3 centre;
    float radius;
};

class VoxelCarve : public testing::TestWithParam<CarveCase> {};

TEST_P(VoxelCarve, RemovesTheSpheresVolumeAndASecondCarveChangesNothing) {
    Planet p;
    const int64_t before = p.volume.solidVoxelCount();
    const auto [centre, radius] = GetParam();
    const VoxelEditResult first = p.volume.EditSphere(centre, math::identity, radius, 6, 15, VoxelEditMode::Set, 0);
    const float expected = SphereVoxels(radius, p.volume.voxelSize());
    // Before minus after is positive for a carve, while solidDelta below is after minus before and
    // so negative. Radius 1.1 should remove about 697 voxels, give or take 105.
    EXPECT_NEAR(static_cast<float>(before - p.volume.solidVoxelCount()), expected, expected * 0.15f);
    EXPECT_EQ(first.solidDelta, p.volume.solidVoxelCount() - before);

    int calls = 0;
    // Added after the first carve, so it counts only what the second hands over. The second finds
    // nothing to do: a Set to 15 raises a sample to 15 times its falloff weight, and the first
    // carve has already brought it there.
    p.volume.AddMeshListener([&](ChunkCoord, const ChunkMesh&) { ++calls; });
    const int64_t afterFirst = p.volume.solidVoxelCount();
    const VoxelEditResult second = p.volume.EditSphere(centre, math::identity, radius, 6, 15, VoxelEditMode::Set, 0);
    EXPECT_EQ(second.changedVoxels, 0);
    EXPECT_EQ(p.volume.solidVoxelCount(), afterFirst);
    EXPECT_EQ(calls, 0);
}

// Each sphere lies wholly inside the radius-ten ball. One that stuck out would remove less rock
// than its own volume and miss the expected count.
INSTANTIATE_TEST_SUITE_P(Radii, VoxelCarve,
                         testing::Values(CarveCase{{0, 0, 5}, 1.1f}, CarveCase{{3, -2, 1}, 2.0f},
                                         CarveCase{{0, 0, 0}, 5.1f}, CarveCase{{-1.3f, 0.7f, 4.1f}, 1.0f}));

// Set edits write every sample a whole row at a time; each must get exactly the value the
// falloff formula gives it sample by sample, on rows of every length and on both sides of
// `value`, and the counts the edit answers must match the samples it changed.
struct SetCase {
    const char* name;
    Vector3 centre;
    float radius;
    // The density to write: 15 clears, 0 fills, and a value between them raises the samples below
    // it and lowers those above it.
    float value;
};

class VoxelSetEdit : public testing::TestWithParam<SetCase> {};

TEST_P(VoxelSetEdit, WritesTheFalloffOfEverySampleBitForBit) {
    Planet p;
    VoxelVolume& v = p.volume;
    const SetCase& c = GetParam();
    // A first blast leaves values between solid and empty for the second edit to meet.
    v.EditSphere(c.centre + Vector3(0.37f, -0.21f, 0.13f), math::identity, c.radius * 0.8f, 6, 15, VoxelEditMode::Set, 0);
    // A copy, since the next edit changes the volume's samples and the formula needs the old ones.
    const std::vector<float> before = v.densities();
    const int64_t solidBefore = v.solidVoxelCount();
    const VoxelEditResult r = v.EditSphere(c.centre, math::identity, c.radius, 6, c.value, VoxelEditMode::Set, 0);

    const int n = v.samplesPerAxis();
    // The centre in sample coordinates, where sample 0 lies at -halfExtent. For LaserCarve, z =
    // 9.93 becomes (9.93 + 11.2) / 0.2 = 105.65.
    const Vector3 g = (c.centre + Vector3(v.halfExtent())) / v.voxelSize();
    // The distance in samples at which the edit's weight reaches 0: radius 1.1 gives 5.5 + 0.5 =
    // 6.
    const float reach = c.radius / v.voxelSize() + 0.5f;
    int64_t changed = 0, wrong = 0;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const size_t i = (static_cast<size_t>(z) * n + y) * n + x;
                const float old = before[i];
                float want = old;
                // span2 is the square of half the row's length at this y and z; zero or less means
                // that the row misses the sphere. The row's end and the weight are rounded
                // separately, so a sample must pass both tests to be written.
                const float dy = y - g.y, dz = z - g.z, span2 = reach * reach - dy * dy - dz * dz;
                // Full weight up to one sample short of the reach, then a straight fall to 0. With
                // reach 6, a sample 5.5 away, right on the radius, gets 0.5.
                const float w = std::clamp(reach - glm::length(Vector3(x, y, z) - g), 0.0f, 1.0f);
                // A sample moves toward the value and never back. With value 15 and weight 0.5 the
                // target is 7.5, so an old 2 becomes 7.5 and an old 9 stays 9. A sample already
                // equal to the value takes the second branch.
                if (span2 > 0 && std::abs(x - g.x) <= std::sqrt(span2) && w > 0)
                    want = old < c.value ? std::max(old, c.value * w)
                                         : std::min(old, c.value * w + VoxelVolume::kEmpty * (1 - w));
                const float got = v.densities()[i];
                // Comparing the bytes also tells 0 from -0, which a plain != would take as equal.
                wrong += std::memcmp(&got, &want, sizeof got) != 0;
                changed += got != old;
            }
    EXPECT_EQ(wrong, 0);
    // A sphere that met nothing to change would match the formula trivially, so each case must
    // alter at least one sample.
    EXPECT_GT(changed, 0);
    EXPECT_EQ(r.changedVoxels, changed);
    // Counted afresh from the samples, so an error that the first blast left in the volume's own
    // count shows up as well.
    int64_t solid = 0;
    for (float d : v.densities()) solid += d < VoxelVolume::kIsoLevel;
    EXPECT_EQ(v.solidVoxelCount(), solid);
    EXPECT_EQ(r.solidDelta, solid - solidBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, VoxelSetEdit,
    testing::Values(SetCase{"LaserCarve", {0.05f, 0.11f, 9.93f}, 1.1f, 15},
                    SetCase{"TinyRowsShorterThanEight", {-2.3f, 4.4f, 8.1f}, 0.35f, 15},
                    SetCase{"FillBack", {1.7f, -0.4f, 9.2f}, 1.6f, 0},
                    SetCase{"HalfwayValue", {-0.6f, 9.1f, 0.9f}, 1.3f, 7.2f},
                    SetCase{"BigBlastSplitOverThreads", {0.3f, -0.2f, 6.0f}, 4.6f, 15},
                    SetCase{"BigFillBack", {0.2f, 0.3f, 8.0f}, 3.0f, 0},
                    SetCase{"AtTheVolumesEdge", {10.9f, 0.2f, 0.1f}, 1.5f, 15}),
    [](const testing::TestParamInfo<SetCase>& info) { return info.param.name; });

TEST(VoxelVolume, RegenerateRestoresTheSolidCountAndResetEmpties) {
    Planet p;
    const int64_t intact = p.volume.solidVoxelCount();
    p.volume.EditSphere({0, 9.5f, 0}, math::identity, 3.0f, 6, 15, VoxelEditMode::Set, 0);
    // The carve must have removed rock, or Regenerate would have nothing to bring back.
    ASSERT_LT(p.volume.solidVoxelCount(), intact);

    int emptied = 0;
    // A chunk that loses its last triangle is still handed over, with an empty mesh, so that a
    // listener can drop what it made from the old one.
    p.volume.AddMeshListener([&](ChunkCoord, const ChunkMesh& m) { emptied += m.empty(); });
    p.volume.ResetData();
    EXPECT_EQ(p.volume.solidVoxelCount(), 0);
    EXPECT_EQ(p.volume.triangleCount(), 0u);
    EXPECT_GT(emptied, 0);

    p.volume.Regenerate();
    EXPECT_EQ(p.volume.solidVoxelCount(), intact);
}

// Regenerating from the same generator restores only the damaged chunks; the body must
// come back exactly as a freshly generated one, sample for sample and mesh for mesh.
struct RestoreCase {
    const char* name;
    // Empties the whole body before the carves, so ResetThenCarve carves space that is already
    // empty.
    bool resetFirst;
    std::vector<std::pair<Vector3, float>> carves;  // after the reset, if any
};

class VoxelRestore : public testing::TestWithParam<RestoreCase> {};

TEST_P(VoxelRestore, RegenerateGivesBackTheFreshBodyAndHandsOverOnlyWhatChanged) {
    const RestoreCase& c = GetParam();
    // Both bodies come from equal generators; fresh is left alone as the reference for samples and
    // meshes.
    Planet fresh, p;
    std::set<size_t> touched;
    const int n = p.volume.chunksPerAxis();
    // Flattens a chunk coordinate with x running fastest: with 7 chunks per axis, (1, 2, 3)
    // becomes (3 * 7 + 2) * 7 + 1 = 162.
    auto key = [n](ChunkCoord k) { return (static_cast<size_t>(k.z) * n + k.y) * n + k.x; };
    p.volume.AddMeshListener([&](ChunkCoord k, const ChunkMesh&) { touched.insert(key(k)); });
    if (c.resetFirst) p.volume.ResetData();
    for (const auto& [at, r] : c.carves) p.volume.EditSphere(at, math::identity, r, 6, 15, VoxelEditMode::Set, 0);
    // Without real damage, a Regenerate that did nothing would pass the comparisons below.
    ASSERT_NE(p.volume.solidVoxelCount(), fresh.volume.solidVoxelCount());

    std::set<size_t> handed;
    p.volume.AddMeshListener([&](ChunkCoord k, const ChunkMesh&) { handed.insert(key(k)); });
    p.volume.Regenerate();
    EXPECT_EQ(p.volume.solidVoxelCount(), fresh.volume.solidVoxelCount());
    EXPECT_TRUE(p.volume.densities() == fresh.volume.densities());
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const ChunkMesh& a = p.volume.chunkMesh({x, y, z});
                const ChunkMesh& b = fresh.volume.chunkMesh({x, y, z});
                ASSERT_TRUE(a.positions == b.positions && a.normals == b.normals && a.indices == b.indices)
                    << "chunk " << x << "," << y << "," << z;
            }
    for (size_t k : handed) EXPECT_TRUE(touched.count(k)) << "chunk " << k << " was handed over undamaged";
    EXPECT_FALSE(handed.empty());

    // A second regeneration finds nothing to restore.
    handed.clear();
    p.volume.Regenerate();
    EXPECT_TRUE(handed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, VoxelRestore,
    testing::Values(RestoreCase{"Carves", false, {{{0, 9.5f, 0}, 1.1f}, {{3.2f, 0, 9.7f}, 2.8f}, {{0, 0, 0}, 5.1f}}},
                    RestoreCase{"Reset", true, {}},
                    RestoreCase{"ResetThenCarve", true, {{{0, 0, 0}, 2.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A generator whose settings changed makes a new field: nothing of the old one is restored.
TEST(VoxelVolume, ChangedGeneratorSettingsGenerateTheNewField) {
    VoxelVolume v;
    auto gen = std::make_shared<PlanetGenerator>();
    v.SetGenerator(gen);
    v.Regenerate();
    const int64_t radiusTen = v.solidVoxelCount();
    // The volume shares this generator object, so the change reaches it without another
    // SetGenerator. Regenerate has to notice the new radius instead of bringing back the samples
    // it made before.
    gen->radius = 8.0f;
    v.Regenerate();
    VoxelVolume expected;
    auto eight = std::make_shared<PlanetGenerator>();
    eight->radius = 8.0f;
    expected.SetGenerator(eight);
    expected.Regenerate();
    EXPECT_LT(v.solidVoxelCount(), radiusTen);
    EXPECT_EQ(v.solidVoxelCount(), expected.solidVoxelCount());
    // Equal counts could hide rock in the wrong place, so the samples are compared too.
    EXPECT_TRUE(v.densities() == expected.densities());
}

TEST(VoxelVolume, ChunkMeshesCloseWithoutCracksAroundACrater) {
    Planet p;
    // This crater spans x from -2.0 to 2.6 and so cuts the chunk borders at -1.6 and 1.6, where
    // cracks would appear. The second one stays inside a single chunk.
    p.volume.EditSphere({0.3f, 9.8f, -0.4f}, math::identity, 2.3f, 6, 15, VoxelEditMode::Set, 0);
    p.volume.EditSphere({3.2f, 0, 9.7f}, math::identity, 1.1f, 6, 15, VoxelEditMode::Set, 0);
    const SurfaceCheck s = CheckClosed(p.volume);
    EXPECT_GT(s.triangles, 10000u);
    EXPECT_EQ(s.openEdges, 0u);
    EXPECT_EQ(s.overusedEdges, 0u);
}

// Random values exercise every cell case, the ambiguous faces included; an empty border
// keeps the surface closed.
TEST(VoxelVolume, EveryCellCaseMeshesWatertight) {
    // Two chunks of 16 unit cells per axis, so samples lie at whole numbers from -16 to 16.
    VoxelVolume v({2, 1.0f});
    struct Noise : VoxelGenerator {
        float Sample(const Vector3& p, float) const override {
            const uint32_t h = static_cast<uint32_t>((p.x + 40) * 73856093) ^ static_cast<uint32_t>((p.y + 40) * 19349663) ^
                               static_cast<uint32_t>((p.z + 40) * 83492791);
            // Only the outermost samples, at -16 and 16, pass 15.5. Making them empty keeps solid
            // off the volume's faces, where the surface would otherwise end in open edges.
            if (std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}) > 15.5f) return 15.0f;
            // Values run from 0 to 14.99 in hundredths. Each sample seeds its own random
            // generator, so its value does not depend on the order of the calls.
            return static_cast<float>(std::mt19937(h)() % 1500) / 100.0f;
        }
    } noise;
    v.Generate(noise);
    const SurfaceCheck s = CheckClosed(v);
    EXPECT_GT(s.triangles, 20000u);
    EXPECT_EQ(s.openEdges, 0u);
    EXPECT_EQ(s.overusedEdges, 0u);
}

// A case number holds one bit per cell corner, so 0 and 255 are the cells whose corners all lie on
// one side of the surface.
TEST(MarchingCubesTable, MixedCellsAndOnlyMixedCellsHaveTriangles) {
    const MarchingCubesTable& table = MarchingCubesTable::Get();
    EXPECT_EQ(table[0].triangleCount, 0);
    EXPECT_EQ(table[255].triangleCount, 0);
    for (int c = 1; c < 255; ++c) {
        EXPECT_GT(table[c].triangleCount, 0) << "case " << c;
        EXPECT_LE(table[c].triangleCount, MarchingCubesTable::kMaxTriangles) << "case " << c;
    }
    EXPECT_EQ(table[1].triangleCount, 1);     // one corner cut off
    EXPECT_EQ(table[0x0f].triangleCount, 2);  // a flat quad between the z layers
}

// A re-mesh that keeps rows relies on it: the first cell holding an edge the surface crosses
// is the one that makes its vertex, because every cell holding that edge uses it.
TEST(MarchingCubesTable, EveryCaseUsesExactlyTheEdgesTheSurfaceCrosses) {
    const MarchingCubesTable& table = MarchingCubesTable::Get();
    for (int c = 0; c < 256; ++c) {
        // An edge is crossed when the bits of its two corners differ. In case 1 only corner 0 is
        // set, so the three edges meeting there are crossed and the case's one triangle must use
        // exactly those.
        std::set<int> crossed, used;
        for (int e = 0; e < 12; ++e)
            if (((c >> table.edgeCorners[e][0]) & 1) != ((c >> table.edgeCorners[e][1]) & 1)) crossed.insert(e);
        // Each triangle lists three edges and the set drops repeats: the two triangles of case
        // 0x0f list 6 edges but use 4 different ones.
        for (int i = 0; i < table[c].triangleCount * 3; ++i) used.insert(table[c].edges[i]);
        EXPECT_EQ(used, crossed) << "case " << c;
    }
}

TEST(VoxelVolume, TrianglesAndNormalsFaceOutOfTheSolid) {
    Planet p;
    size_t vertices = 0, outward = 0, triangles = 0, agreeing = 0;
    p.volume.ForEachChunkMesh([&](ChunkCoord, const ChunkMesh& m) {
        // The body is centred on the origin, so the direction to a vertex points out of the rock.
        // A dot product above 0.5 lets the normal lean up to 60 degrees from it.
        for (size_t i = 0; i < m.positions.size(); ++i, ++vertices)
            outward += glm::dot(m.normals[i], glm::normalize(m.positions[i])) > 0.5f;
        for (size_t t = 0; t < m.indices.size(); t += 3, ++triangles) {
            const Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
            // The cross product gives the side the winding faces; it is compared with the normal
            // of the triangle's first corner only.
            agreeing += glm::dot(glm::cross(b - a, c - a), m.normals[m.indices[t]]) > 0;
        }
    });
    EXPECT_GT(outward, vertices * 99 / 100);
    EXPECT_GT(agreeing, triangles * 99 / 100);
}

TEST(VoxelVolume, OnlyChunksTheEditReachesAreRemeshed) {
    Planet p;
    std::vector<ChunkCoord> calls;
    p.volume.AddMeshListener([&](ChunkCoord c, const ChunkMesh&) { calls.push_back(c); });
    const Vector3 hit(0.1f, 0.2f, 10.0f);
    const int64_t remeshedBefore = p.volume.remeshCount();
    const VoxelEditResult r = p.volume.EditSphere(hit, math::identity, 1.1f, 6, 15, VoxelEditMode::Set, 0);
    // With a reach of 6 samples the changed ones span at most 12 per axis, or 15 cells once those
    // their gradients touch are added. That is less than a chunk's 16, so at most 2 chunks per
    // axis are reached, 8 in all.
    EXPECT_LE(r.remeshedChunks, 8);
    EXPECT_EQ(p.volume.remeshCount() - remeshedBefore, r.remeshedChunks);
    ASSERT_FALSE(calls.empty());
    // A re-meshed chunk need not be handed over, so there may be fewer calls than re-meshes but
    // not more.
    EXPECT_LE(calls.size(), static_cast<size_t>(r.remeshedChunks));
    // Despite the name, this is the edge length of a whole chunk: 0.2 * 16 = 3.2 units.
    const float cellSize = p.volume.voxelSize() * VoxelVolume::kChunkCells;
    for (const ChunkCoord& c : calls) {
        // Chunk bounds in local space, grown by the edit radius and the gradient margin.
        const Vector3 lo = Vector3(c.x, c.y, c.z) * cellSize - Vector3(p.volume.halfExtent());
        // The point of the chunk's box closest to the hit, which is the hit itself when it lies
        // inside the box.
        const Vector3 nearest = glm::clamp(hit, lo, lo + Vector3(cellSize));
        EXPECT_LT(glm::distance(nearest, hit), 1.1f + 3 * p.volume.voxelSize());
    }
    // A blast grown where it burst changes a shell: of the chunks in the box of what changed,
    // only those a changed sample reaches (its cells and the gradients one further out) are
    // re-meshed, not the hollow middle or the corners the shell misses.
    const Vector3 blast(0, 0, 8.0f);
    // The reach is 20.5 samples here and 22.5 for the next blast. Samples up to 19.5 away already
    // have full weight, so the second blast changes only a shell about three samples thick.
    p.volume.EditSphere(blast, math::identity, 4.0f, 6, 15, VoxelEditMode::Set, 0);
    const std::vector<float> before = p.volume.densities();
    const VoxelEditResult grown = p.volume.EditSphere(blast, math::identity, 4.4f, 6, 15, VoxelEditMode::Set, 0);
    const int n = p.volume.chunksPerAxis(), samples = p.volume.samplesPerAxis();
    std::vector<uint8_t> reached(static_cast<size_t>(n) * n * n, 0);
    // The bounds start inside out, so the first changed sample sets both; if nothing changed, they
    // stay that way and the assertion after the loops fails.
    glm::ivec3 changedLo(INT32_MAX), changedHi(INT32_MIN);
    for (int z = 0; z < samples; ++z)
        for (int y = 0; y < samples; ++y)
            for (int x = 0; x < samples; ++x) {
                if (p.volume.GetVoxel(x, y, z) == before[(static_cast<size_t>(z) * samples + y) * samples + x]) continue;
                const glm::ivec3 s(x, y, z);
                changedLo = glm::min(changedLo, s), changedHi = glm::max(changedHi, s);
                // Sample s is a corner of cells s - 1 and s, and it enters the gradients of
                // samples s - 1 to s + 1, which belong to cells s - 2 to s + 1. Sample 15 reaches
                // cells 13 to 16 and so chunks 0 and 1; sample 14 stops at cell 15, in chunk 0.
                const glm::ivec3 c0 = glm::max(s - 2, glm::ivec3(0)) / VoxelVolume::kChunkCells;
                const glm::ivec3 c1 = glm::min(s + 1, glm::ivec3(samples - 2)) / VoxelVolume::kChunkCells;
                for (int cz = c0.z; cz <= c1.z; ++cz)
                    for (int cy = c0.y; cy <= c1.y; ++cy)
                        for (int cx = c0.x; cx <= c1.x; ++cx) reached[(static_cast<size_t>(cz) * n + cy) * n + cx] = 1;
            }
    ASSERT_LE(changedLo.x, changedHi.x);
    // The number of chunks per axis in the box around everything that changed, with the same
    // margins as for a single sample.
    const glm::ivec3 box = (glm::min(changedHi + 1, glm::ivec3(samples - 2)) / VoxelVolume::kChunkCells) -
                           (glm::max(changedLo - 2, glm::ivec3(0)) / VoxelVolume::kChunkCells) + 1;
    EXPECT_EQ(grown.remeshedChunks, std::count(reached.begin(), reached.end(), 1));
    EXPECT_LT(grown.remeshedChunks, box.x * box.y * box.z);
}

// An edit re-meshes only the rows of cells it reached and keeps the others: every chunk
// must still come out exactly as meshing it whole from the edited samples would.
struct EditStep {
    Vector3 centre;
    float radius;
    float value;
    VoxelEditMode mode;
};

struct EditSequence {
    const char* name;
    // Applied in turn to one body, so later steps work on meshes that earlier ones have partly
    // re-made.
    std::vector<EditStep> steps;
};

class VoxelPartialRemesh : public testing::TestWithParam<EditSequence> {};

TEST_P(VoxelPartialRemesh, GivesEveryChunkTheMeshAWholeRemeshGives) {
    Planet p;
    VoxelVolume& v = p.volume;
    std::vector<ChunkCoord> heard;
    v.AddMeshListener([&](ChunkCoord c, const ChunkMesh&) { heard.push_back(c); });
    auto matchesWholeMesh = [&](ChunkCoord c) {
        // The grid points at the volume's current samples, so the whole mesh is made from what the
        // last edit left.
        const DensityGrid grid{v.densities().data(), v.samplesPerAxis(), v.voxelSize(), Vector3(-v.halfExtent()),
                               VoxelVolume::kIsoLevel};
        ChunkMesh whole;
        ChunkMesher::Mesh(grid, c, whole);
        const ChunkMesh& kept = v.chunkMesh(c);
        // The row starts must match as well as the geometry: a later edit keeps rows of this mesh,
        // and a wrong start might not show until then.
        return kept.positions == whole.positions && kept.normals == whole.normals && kept.indices == whole.indices &&
               kept.rowVertexStart == whole.rowVertexStart && kept.rowIndexStart == whole.rowIndexStart;
    };
    size_t checked = 0;
    auto edit = [&](const EditStep& e, const std::string& what) {
        // Leaves only this step's chunks in the list, so a mismatch is reported under the edit
        // that caused it.
        heard.clear();
        v.EditSphere(e.centre, math::identity, e.radius, 6, e.value, e.mode, 0);
        EXPECT_FALSE(heard.empty()) << what;
        for (const ChunkCoord& c : heard) {
            EXPECT_TRUE(matchesWholeMesh(c)) << what << ", chunk " << c.x << " " << c.y << " " << c.z;
            ++checked;
        }
    };
    for (size_t i = 0; i < GetParam().steps.size(); ++i) edit(GetParam().steps[i], "step " + std::to_string(i));
    // Chunks an edit left alone (none of its changed samples reach them) must not need it.
    for (int z = 0; z < v.chunksPerAxis(); ++z)
        for (int y = 0; y < v.chunksPerAxis(); ++y)
            for (int x = 0; x < v.chunksPerAxis(); ++x)
                EXPECT_TRUE(matchesWholeMesh({x, y, z})) << "after the steps, " << x << " " << y << " " << z;
    // A regenerated body gets its kept meshes back, rows and all: the next edit keeps rows of those.
    v.Regenerate();
    edit(GetParam().steps.front(), "after regenerating");
    for (int z = 0; z < v.chunksPerAxis(); ++z)
        for (int y = 0; y < v.chunksPerAxis(); ++y)
            for (int x = 0; x < v.chunksPerAxis(); ++x) EXPECT_TRUE(matchesWholeMesh({x, y, z})) << x << " " << y << " " << z;
    // There is one edit more than there are steps, the one after Regenerate, and each must hand
    // over at least one chunk.
    EXPECT_GT(checked, GetParam().steps.size());
}

// Spaces the carves evenly, both ends included, so steps must be at least 2: with 1 the division
// is 0 / 0. The 14-step burn below moves about 0.41 units a step, well under the radius of 1.1, so
// neighbouring carves overlap.
std::vector<EditStep> LaserBurn(Vector3 from, Vector3 to, int steps) {
    std::vector<EditStep> out;
    for (int i = 0; i < steps; ++i)
        out.push_back({glm::mix(from, to, float(i) / float(steps - 1)), 1.1f, 15, VoxelEditMode::Set});
    return out;
}

// Chunk borders lie at multiples of 3.2 units from -11.2: at -1.6, 1.6, 4.8 and 8.
INSTANTIATE_TEST_SUITE_P(
    Edits, VoxelPartialRemesh,
    testing::Values(
        EditSequence{"LaserInsideOneChunk", {{{0.1f, 0.2f, 10.0f}, 1.1f, 15, VoxelEditMode::Set}}},
        EditSequence{"LaserOnAChunkCorner", {{{1.6f, 1.6f, 9.74f}, 1.1f, 15, VoxelEditMode::Set}}},
        EditSequence{"LaserBurnAcrossChunkBorders", LaserBurn({-2.5f, 4.0f, 8.9f}, {2.5f, 5.5f, 8.0f}, 14)},
        EditSequence{"DeepCarvesInOnePlace", LaserBurn({0.3f, 8.0f, 5.0f}, {0.2f, 6.0f, 3.4f}, 8)},
        EditSequence{"BlackHoleSized", {{{0, 1.0f, 9.0f}, 5.1f, 15, VoxelEditMode::Set}, {{0, 1.0f, 8.0f}, 5.3f, 15, VoxelEditMode::Set}}},
        // A blast that grows where it is changes only a thin shell each step.
        EditSequence{"GrowingBlast",
                     {{{1.0f, 2.0f, 8.6f}, 2.0f, 15, VoxelEditMode::Set}, {{1.0f, 2.0f, 8.6f}, 3.0f, 15, VoxelEditMode::Set},
                      {{1.0f, 2.0f, 8.6f}, 4.2f, 15, VoxelEditMode::Set}, {{1.0f, 2.0f, 8.6f}, 4.6f, 15, VoxelEditMode::Set}}},
        EditSequence{"RockAddedWhereThereWasNone",
                     {{{8.6f, 8.4f, 8.5f}, 1.4f, 15, VoxelEditMode::Additive},
                      {{9.4f, 8.2f, 8.1f}, 1.0f, 15, VoxelEditMode::Additive},
                      {{8.6f, 8.4f, 8.5f}, 2.5f, 15, VoxelEditMode::Set}}},
        // Rock set against the volume's face: its rows there are clamped at the border.
        EditSequence{"AtTheVolumesFace", {{{0.5f, 0.4f, 11.0f}, 1.8f, 0, VoxelEditMode::Set}}},
        EditSequence{"RoughThenSmooth",
                     {{{-4.8f, 7.0f, 4.8f}, 2.5f, 12, VoxelEditMode::Rough}, {{-4.8f, 7.0f, 4.8f}, 2.5f, 15, VoxelEditMode::Smooth},
                      {{-4.6f, 7.2f, 4.9f}, 1.1f, 10, VoxelEditMode::Subtractive}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VoxelVolume, ARayThroughAFreshCraterLandsDeeper) {
    Planet p;
    const Vector3 origin(0.2f, 0.1f, 30.0f), dir(0, 0, -1);
    int handed = 0;
    p.volume.AddMeshListener([&](ChunkCoord, const ChunkMesh&) { ++handed; });
    // Distances run from z = 30 toward the body: the surface near z = 10 is about 20 away, and the
    // crater's floor should be about 21.1 away.
    const auto before = Raycast(p.volume, origin, dir);
    ASSERT_TRUE(before);
    const Vector3 hit = origin + dir * *before;
    p.volume.EditSphere(hit, math::identity, 1.1f, 6, 15, VoxelEditMode::Set, 0);
    ASSERT_GT(handed, 0);
    const auto after = Raycast(p.volume, origin, dir);
    ASSERT_TRUE(after);
    // The tolerance is a little more than one voxel of 0.2.
    EXPECT_NEAR(*after - *before, 1.1f, 0.25f);
}

TEST(VoxelVolume, EditsFollowTheObjectsTransform) {
    World world;
    GameObject* obj = world.CreateGameObject("WorldGenerator_Planet");
    obj->transform().SetPosition({100, 0, 0});
    obj->transform().SetLocalScale(Vector3(2.0f));
    auto* v = obj->AddComponent<VoxelVolume>();
    v->SetGenerator(std::make_shared<PlanetGenerator>());
    v->Regenerate();
    const int64_t intact = v->solidVoxelCount();
    // World (100, 0, 10) is local (0, 0, 5); a world radius 2 is local radius 1.
    v->EditSphere({100, 0, 10}, math::identity, 2.0f, 6, 15, VoxelEditMode::Set, 0);
    // About 524 voxels. If the scale were ignored, a local radius of 2 would give eight times as
    // many.
    const float expected = SphereVoxels(1.0f, v->voxelSize());
    EXPECT_NEAR(static_cast<float>(intact - v->solidVoxelCount()), expected, expected * 0.15f);
    EXPECT_GT(v->SampleLocal({0, 0, 5}), VoxelVolume::kIsoLevel);
    // The point mirrored through the centre must still be rock, which shows that the crater went
    // to the right side.
    EXPECT_LT(v->SampleLocal({0, 0, -5}), VoxelVolume::kIsoLevel);
}

struct IgnoredEdit {
    const char* name;
    Vector3 centre;
    float radius;
    int dimension;
};

class VoxelIgnoredEdit : public testing::TestWithParam<IgnoredEdit> {};

TEST_P(VoxelIgnoredEdit, ChangesNothing) {
    Planet p;
    const int64_t intact = p.volume.solidVoxelCount();
    int calls = 0;
    p.volume.AddMeshListener([&](ChunkCoord, const ChunkMesh&) { ++calls; });
    const IgnoredEdit& e = GetParam();
    // Each case must be turned away without an error: the edit answers zero changes and calls no
    // listener.
    const VoxelEditResult r = p.volume.EditSphere(e.centre, math::identity, e.radius, 6, 15, VoxelEditMode::Set, e.dimension);
    EXPECT_EQ(r.changedVoxels, 0);
    EXPECT_EQ(p.volume.solidVoxelCount(), intact);
    EXPECT_EQ(calls, 0);
}

// The last case is a valid edit: its reach of 2 samples, or 0.4 units, ends at 10.5, above the
// surface, where a Set to 15 finds nothing to clear. FarOutside lies well past the volume's end at
// 11.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoxelIgnoredEdit,
    testing::Values(IgnoredEdit{"OtherDimension", {0, 0, 9}, 2, 1}, IgnoredEdit{"ZeroRadius", {0, 0, 9}, 0, 0},
                    IgnoredEdit{"NaNRadius", {0, 0, 9}, NAN, 0}, IgnoredEdit{"NaNCentre", {NAN, 0, 9}, 2, 0},
                    IgnoredEdit{"FarOutside", {0, 0, 500}, 3, 0}, IgnoredEdit{"InEmptySpace", {0, 0, 10.9f}, 0.3f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModeCase {
    const char* name;
    VoxelEditMode mode;
    // Its meaning depends on the mode: for Set it is the density to write, for SolidPaint the mark
    // that GetPaint gives back.
    float value;
    int solidSign;  // expected sign of the solid change at a surface point
};

class VoxelModes : public testing::TestWithParam<ModeCase> {};

TEST_P(VoxelModes, ChangeTheSolidTheWayTheirNameSays) {
    Planet p;
    const ModeCase& m = GetParam();
    // Centred on the surface, so the sphere holds both rock to remove and empty space to fill.
    const VoxelEditResult r = p.volume.EditSphere({0, 10, 0}, math::identity, 1.5f, 6, m.value, m.mode, 0);
    EXPECT_GT(r.changedVoxels, 0);
    // Reduces the change to -1, 0 or +1. SolidPaint expects 0 here although changedVoxels must be
    // above 0, so painted voxels count as changed.
    EXPECT_EQ((r.solidDelta > 0) - (r.solidDelta < 0), m.solidSign);
}

INSTANTIATE_TEST_SUITE_P(Modes, VoxelModes,
                         testing::Values(ModeCase{"SetSolid", VoxelEditMode::Set, 0, +1},
                                         ModeCase{"SetEmpty", VoxelEditMode::Set, 15, -1},
                                         ModeCase{"Additive", VoxelEditMode::Additive, 10, +1},
                                         ModeCase{"Subtractive", VoxelEditMode::Subtractive, 10, -1},
                                         ModeCase{"SolidPaint", VoxelEditMode::SolidPaint, 3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoxelVolume, SolidPaintMarksOnlySolidVoxelsAndKeepsTheShape) {
    Planet p;
    const size_t triangles = p.volume.triangleCount();
    p.volume.EditSphere({0, 10, 0}, math::identity, 2.0f, 6, 3, VoxelEditMode::SolidPaint, 0);
    const int c = p.volume.cellsPerAxis() / 2;
    // Nine units are 45 samples, so the first probe is sample 56 + 45 = 101. The second, 10
    // samples higher, is 1 unit from the edit's centre and inside its radius of 2, so it stays
    // unpainted because it is empty, not because it is out of reach.
    const int up = static_cast<int>(9.0f / p.volume.voxelSize());
    EXPECT_EQ(p.volume.GetPaint(c, c + up, c), 3);            // rock at height 9
    EXPECT_EQ(p.volume.GetPaint(c, c + up + 10, c), 0);       // empty space at height 11
    EXPECT_EQ(p.volume.triangleCount(), triangles);
}

TEST(VoxelVolume, SmoothAndRoughKeepTheCountExact) {
    Planet p;
    p.volume.EditSphere({0, 10, 0}, math::identity, 2.5f, 6, 12, VoxelEditMode::Rough, 0);
    p.volume.EditSphere({0, 10, 0}, math::identity, 2.5f, 6, 15, VoxelEditMode::Smooth, 0);
    // Counted straight from the samples, to check the number the volume has kept through both
    // edits.
    int64_t counted = 0;
    for (int z = 0; z < p.volume.samplesPerAxis(); ++z)
        for (int y = 0; y < p.volume.samplesPerAxis(); ++y)
            for (int x = 0; x < p.volume.samplesPerAxis(); ++x) counted += p.volume.GetVoxel(x, y, z) < VoxelVolume::kIsoLevel;
    EXPECT_EQ(p.volume.solidVoxelCount(), counted);
    EXPECT_EQ(CheckClosed(p.volume).openEdges, 0u);
}

TEST(VoxelVolume, MaterialChangesAreHeardOnce) {
    VoxelVolume v;
    std::vector<std::string> heard;
    // Setting the name already in use is silent, so the three calls below are heard as two.
    v.SetMaterialListener([&](const std::string& m) { heard.push_back(m); });
    v.SetMaterial("Materials/PlanetCore_Mars");
    v.SetMaterial("Materials/PlanetCore_Mars");
    v.SetMaterial("Materials/PlanetCore_Earth");
    EXPECT_EQ(heard, (std::vector<std::string>{"Materials/PlanetCore_Mars", "Materials/PlanetCore_Earth"}));
    EXPECT_EQ(v.material(), "Materials/PlanetCore_Earth");
}

TEST(VoxelVolume, ANewListenerCatchesUpThroughForEach) {
    Planet p;
    size_t triangles = 0;
    // Chunks without triangles are passed over, yet the sum must reach the volume's full count. A
    // listener added after the meshing can fetch the present meshes this way.
    p.volume.ForEachChunkMesh([&](ChunkCoord, const ChunkMesh& m) {
        EXPECT_FALSE(m.empty());
        EXPECT_EQ(m.positions.size(), m.normals.size());
        triangles += m.triangleCount();
    });
    EXPECT_EQ(triangles, p.volume.triangleCount());
}
