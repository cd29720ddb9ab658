// Voxel body hot paths against their frame budgets: a laser carve (radius 1.1) and a black
// hole carve (radius 5.1), both including the re-mesh of every touched chunk, on the bare
// volume and on a body in play (chunk render meshes and colliders updated too), and the
// mesher's single-core throughput on a full 128-cell field (voxel_flying_edges_bench sets it
// beside VTK's Flying Edges on the same fields when VTK is installed).
#include <benchmark/benchmark.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/GyroidField.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/TriangleGrid.h"
#include "engine/voxel/VoxelChunkRenderer.h"
#include "engine/voxel/VoxelVolume.h"

using namespace engine;

namespace {

// Points spread evenly over the planet's surface, so every carve meets fresh rock.
std::vector<Vector3> SurfacePoints(int n, float radius) {
    std::vector<Vector3> out;
    const float golden = 2.39996323f;
    for (int i = 0; i < n; ++i) {
        const float y = 1 - 2 * (i + 0.5f) / n, r = std::sqrt(1 - y * y);
        out.emplace_back(radius * r * std::cos(golden * i), radius * y, radius * r * std::sin(golden * i));
    }
    return out;
}

void ReportTimes(benchmark::State& state, std::vector<double>& us, double budgetUs) {
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    state.counters["median_us"] = median;
    state.counters["p90_us"] = us[us.size() * 9 / 10];
    state.counters["budget_us"] = budgetUs;
    state.counters["median/budget"] = median / budgetUs;
}

void CarveAtFreshSpots(benchmark::State& state, float radius, int spots, double budgetUs) {
    VoxelVolume volume;
    volume.SetGenerator(std::make_shared<PlanetGenerator>());
    volume.Regenerate();
    size_t triangles = 0;
    volume.AddMeshListener([&](ChunkCoord, const ChunkMesh& m) { triangles += m.triangleCount(); });
    const std::vector<Vector3> points = SurfacePoints(spots, 10.0f);
    std::vector<double> us;
    size_t next = 0, chunks = 0;
    for (auto _ : state) {
        if (next == points.size()) {
            state.PauseTiming();
            volume.Regenerate();
            next = 0;
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        const VoxelEditResult r = volume.EditSphere(points[next++], math::identity, radius, 6, 15, VoxelEditMode::Set, 0);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        chunks += r.remeshedChunks;
        benchmark::DoNotOptimize(r);
    }
    ReportTimes(state, us, budgetUs);
    state.counters["chunks/carve"] = double(chunks) / us.size();
    state.counters["tris_handed/carve"] = double(triangles) / us.size();
}

// The same carves on a body in play: chunk objects, their render meshes and their
// colliders all brought up to date before the edit returns, and then, after the rest of
// the frame, the ray the laser casts on its next frame into the new hole (whatever of the
// hit chunk's grid is still to be laid out on that first query is counted here).
void CarveBodyAtFreshSpots(benchmark::State& state, float radius, int spots, double budgetUs) {
    RegisterPhysicsComponents();
    World world;
    world.Service<PhysicsWorld>();
    GameObject* body = world.CreateGameObject("WorldGenerator_Planet");
    auto* volume = body->AddComponent<VoxelVolume>();
    volume->SetGenerator(std::make_shared<PlanetGenerator>());
    volume->Regenerate();
    world.CreateGameObject("HullGenerator_Marching", &body->transform())->AddComponent<VoxelChunkRenderer>();
    world.Step(1 / 60.0f);
    PhysicsWorld& physics = world.Service<PhysicsWorld>();
    const std::vector<Vector3> points = SurfacePoints(spots, 10.0f);
    std::vector<double> us, rayUs;
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        if (next == points.size()) {
            state.PauseTiming();
            volume->Regenerate();
            next = 0;
            state.ResumeTiming();
        }
        const Vector3 at = points[next++];
        const auto t0 = std::chrono::steady_clock::now();
        const VoxelEditResult r = volume->EditSphere(at, math::identity, radius, 6, 15, VoxelEditMode::Set, 0);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(r);
        // As in play: the rest of the frame (physics step included) passes before the ray.
        state.PauseTiming();
        world.Step(1 / 60.0f);
        state.ResumeTiming();
        const auto t2 = std::chrono::steady_clock::now();
        hits += physics.Raycast(at * 1.5f, -at, 20.0f).has_value();
        const auto t3 = std::chrono::steady_clock::now();
        const double rayTime = std::chrono::duration<double, std::micro>(t3 - t2).count();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() + rayTime);
        rayUs.push_back(rayTime);
    }
    ReportTimes(state, us, budgetUs);
    state.counters["ray_hits"] = double(hits) / us.size();
    std::sort(rayUs.begin(), rayUs.end());
    state.counters["ray_median_us"] = rayUs[rayUs.size() / 2];
}

// Budgets: a live-body laser carve in 0.15 ms, a radius 5.1 one in 1 ms; the bare volume's
// carves (no render meshes or colliders) share them.
void BM_CarveLaser_r1_1(benchmark::State& state) { CarveAtFreshSpots(state, 1.1f, 400, 150); }
void BM_CarveBodyLaser_r1_1(benchmark::State& state) { CarveBodyAtFreshSpots(state, 1.1f, 400, 150); }
void BM_CarveBodyBlackHole_r5_1(benchmark::State& state) { CarveBodyAtFreshSpots(state, 5.1f, 12, 1000); }
void BM_CarveBlackHole_r5_1(benchmark::State& state) { CarveAtFreshSpots(state, 5.1f, 12, 1000); }

// The black hole's own sequence: 34 carves at one centre, radius 2.8 growing by 0.07.
void BM_BlackHoleSequence(benchmark::State& state) {
    VoxelVolume volume;
    volume.SetGenerator(std::make_shared<PlanetGenerator>());
    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        volume.Regenerate();
        state.ResumeTiming();
        for (int i = 0; i < 34; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            volume.EditSphere({2.0f, 9.0f, 3.5f}, math::identity, 2.8f + 0.07f * i, 6, 15, VoxelEditMode::Set, 0);
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    ReportTimes(state, us, 4000);
}

// One core meshing all 8 x 8 x 8 chunks of a 128-cell field.
// A chunk collider's grid is built on its first query after every re-mesh: every surface
// chunk of the fresh planet built and asked one ray, per thousand triangles.
void BM_ChunkColliderGrids(benchmark::State& state) {
    VoxelVolume volume;
    volume.SetGenerator(std::make_shared<PlanetGenerator>());
    volume.Regenerate();
    std::vector<const ChunkMesh*> meshes;
    size_t triangles = 0;
    volume.ForEachChunkMesh([&](ChunkCoord, const ChunkMesh& m) {
        meshes.push_back(&m);
        triangles += m.indices.size() / 3;
    });
    detail::TriangleGrid grid;
    std::string error;
    size_t hits = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const ChunkMesh* m : meshes) {
            grid.Build(m->positions, Vector3(1), m->indices, error);
            const Vector3 mid = 0.5f * (grid.boundsMin() + grid.boundsMax());
            float t;
            Vector3 n;
            uint32_t tri;
            hits += grid.Raycast(mid * 1.5f, -mid, 1.0f, t, n, tri);
        }
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(hits);
    std::sort(us.begin(), us.end());
    state.counters["us_per_1k_triangles"] = us[us.size() / 2] / (triangles / 1000.0);
    state.counters["triangles"] = static_cast<double>(triangles);
}

void MeshFullField(benchmark::State& state, const VoxelGenerator& field) {
    VoxelVolume volume({8, 0.2f});
    volume.Generate(field);
    tbb::task_arena one(1);
    for (auto _ : state) one.execute([&] { volume.RemeshAll(); });
    const double cells = 128.0 * 128 * 128;
    state.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles"] = static_cast<double>(volume.triangleCount());
}

void BM_Mesher128_OneCore_Planet(benchmark::State& state) { MeshFullField(state, PlanetGenerator()); }
void BM_Mesher128_OneCore_Gyroid(benchmark::State& state) { MeshFullField(state, GyroidField()); }

}  // namespace

BENCHMARK(BM_CarveLaser_r1_1)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_CarveBlackHole_r5_1)->Unit(benchmark::kMicrosecond)->Iterations(120);
BENCHMARK(BM_CarveBodyLaser_r1_1)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_CarveBodyBlackHole_r5_1)->Unit(benchmark::kMicrosecond)->Iterations(120);
BENCHMARK(BM_BlackHoleSequence)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ChunkColliderGrids)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_Mesher128_OneCore_Planet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mesher128_OneCore_Gyroid)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
