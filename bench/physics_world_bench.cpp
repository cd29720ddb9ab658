// The physics budget of the city and the planet, on one core: 2,000 box fractions settled
// on a plane, the same 2,000 falling as twenty breaking buildings, queries against the
// settled scene, and a 10,000-triangle mesh collider made ready after a carve.
// Each reports the median step (or call) in milliseconds as "median_ms".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

// Fixed step in seconds, so 50 steps make one simulated second.
constexpr float kDt = 0.02f;
constexpr float kPiece = 0.5f;

// The conversion is to a double count, so fractions survive: 1,234,567 ns gives 1.234567.
double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its vector by value, so the sort leaves the caller's samples in order. With an even count
// it returns the upper of the two middle values: 200 samples give v[100], the 101st smallest. No
// samples give 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// World with a ground plane and the pieces dropped on it. The world owns the objects, so `physics`
// and `pieces` are plain pointers that are good only while this Scene lives.
struct Scene {
    World world;
    PhysicsWorld* physics;
    std::vector<Rigidbody*> pieces;
    Scene() {
        Log::SetConsoleLevel(LogLevel::Warn);
        physics = &world.Service<PhysicsWorld>();
        GameObject* ground = world.CreateGameObject("ground");
        // A box 1 high centred at -0.5 has its top face at y = 0, the height every piece position
        // below is worked out from.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    }
    // `p` is a world position even when a parent is given: Buildings adds the building's own
    // position before calling.
    Rigidbody* Piece(const Vector3& p, Transform* parent = nullptr) {
        GameObject* g = world.CreateGameObject("fraction", parent);
        g->tag = "debris";
        g->transform().SetPosition(p);
        g->AddComponent<BoxCollider>()->SetSize(Vector3(kPiece));
        auto* rb = g->AddComponent<Rigidbody>();
        pieces.push_back(rb);
        return rb;
    }
    // Twenty buildings of 100 fractions (4 x 5 footprint, 5 high), kinematic and whole.
    void Buildings() {
        for (int b = 0; b < 20; ++b) {
            GameObject* building = world.CreateGameObject("building");
            building->transform().SetPosition({(b % 5) * 6.0f - 12, 0, (b / 5) * 6.0f - 9});
            for (int i = 0; i < 100; ++i) {
                // Counts x fastest, then z, then height: i = 57 gives x 1, z 4, y 2, an offset of
                // (0.5, 1.25, 2). Steps of one edge length make neighbours touch, and the half
                // edge puts the lowest layer on the ground.
                const int x = i % 4, z = (i / 4) % 5, y = i / 20;
                Rigidbody* rb = Piece(building->transform().position() +
                                          Vector3(x * kPiece, kPiece / 2 + y * kPiece, z * kPiece),
                                      &building->transform());
                rb->SetKinematic(true);
            }
        }
    }
    double StepMs() {
        const auto t0 = std::chrono::steady_clock::now();
        physics->Simulate(kDt);
        return Ms(std::chrono::steady_clock::now() - t0);
    }
};

void SpreadSettled(benchmark::State& state) {
    Scene s;
    // Fifty columns by forty rows, 1.5 apart, so the 0.5 cubes never start in contact: i = 123
    // lands at x = -2.5, z = -27. Each starts 0.01 above the ground.
    for (int i = 0; i < 2000; ++i) s.Piece({(i % 50) * 1.5f - 37, kPiece / 2 + 0.01f, (i / 50) * 1.5f - 30});
    // Three simulated seconds to come to rest, kept out of the samples.
    for (int i = 0; i < 150; ++i) s.physics->Simulate(kDt);
    std::vector<double> steps;
    for (auto _ : state) steps.push_back(s.StepMs());
    state.counters["median_ms"] = Median(steps);
    state.counters["awake"] = s.physics->stats().awakeBodies;
}
BENCHMARK(SpreadSettled)->Iterations(200)->Unit(benchmark::kMillisecond);

void TwentyBuildingsBreaking(benchmark::State& state) {
    std::vector<double> all;
    int awake = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A collapse can't be run twice on the same scene, so each iteration builds its own.
        Scene s;
        s.Buildings();
        // One step while everything is still kinematic, so what the first step costs stays out of
        // the samples.
        s.physics->Simulate(kDt);
        for (Rigidbody* rb : s.pieces) rb->SetKinematic(false);
        state.ResumeTiming();
        std::vector<double> steps;
        for (int i = 0; i < 250; ++i) steps.push_back(s.StepMs());  // the first five seconds
        // One median per collapse; the reported figure is the median of these, so short peaks
        // don't show in it.
        all.push_back(Median(steps));
        awake = s.physics->stats().awakeBodies;
    }
    state.counters["median_ms"] = Median(all);
    state.counters["awake_after_5s"] = awake;
}
BENCHMARK(TwentyBuildingsBreaking)->Iterations(3)->Unit(benchmark::kMillisecond);

void QueriesAgainstSettledScene(benchmark::State& state) {
    Scene s;
    for (int i = 0; i < 2000; ++i) s.Piece({(i % 50) * 1.5f - 37, kPiece / 2 + 0.01f, (i / 50) * 1.5f - 30});
    for (int i = 0; i < 150; ++i) s.physics->Simulate(kDt);
    const LayerMask mask = kAllLayers;
    std::vector<double> batches;
    int hits = 0;
    for (auto _ : state) {
        // One sample covers the whole batch of 100 rays and 20 spheres, so median_ms here is per
        // batch, not per query. Nothing steps the world in between, so each batch meets the same
        // scene.
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < 100; ++r) {
            const Vector3 from((r % 10) * 7.0f - 35, 30, (r / 10) * 6.0f - 30);
            hits += s.physics->Raycast(from, Vector3(0.1f, -1, 0.05f), 100, mask).has_value();
        }
        for (int o = 0; o < 20; ++o)
            hits += static_cast<int>(s.physics->OverlapSphere({(o % 5) * 15.0f - 30, 0, (o / 5) * 12.0f - 25}, 2, mask).size());
        batches.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    benchmark::DoNotOptimize(hits);
    state.counters["median_ms"] = Median(batches);
}
BENCHMARK(QueriesAgainstSettledScene)->Iterations(200)->Unit(benchmark::kMillisecond);

// A bumpy sphere of radius 10 with about 10,000 triangles, like a planet chunk set.
void PlanetMesh(int seed, std::vector<Vector3>& v, std::vector<uint32_t>& idx) {
    const int rings = 50, segments = 100;
    v.clear();
    idx.clear();
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            // Both loops run to their end value inclusive, giving 51 x 101 vertices; the last
            // column repeats the first one's place to close the seam. `seed` only shifts the
            // bumps, so the triangle count stays the same.
            const float th = 3.14159265f * r / rings, ph = 6.2831853f * s / segments;
            const float rad = 10 + 0.3f * std::sin(3 * th + seed) * std::cos(5 * ph);
            v.emplace_back(rad * std::sin(th) * std::cos(ph), rad * std::cos(th), rad * std::sin(th) * std::sin(ph));
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Corners of one grid cell: r = 1, s = 2 gives a 103, b 104, c 204, d 205. Two
            // triangles for each of 5,000 cells make 10,000.
            const uint32_t a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
            idx.insert(idx.end(), {a, c, b, b, c, d});
        }
}

void MeshColliderRebuild(benchmark::State& state) {
    Scene s;
    GameObject* planet = s.world.CreateGameObject("planet");
    planet->transform().SetPosition({0, 20, 0});
    auto* mesh = planet->AddComponent<MeshCollider>();
    std::vector<Vector3> v[2];
    std::vector<uint32_t> idx[2];
    PlanetMesh(0, v[0], idx[0]);
    PlanetMesh(1, v[1], idx[1]);
    std::vector<double> calls;
    int frame = 0, hits = 0;
    for (auto _ : state) {
        // Copied before the clock starts, since SetMesh is handed the vectors by move and the
        // originals are needed again. Alternating two shapes gives every call a mesh different
        // from the last.
        auto vertices = v[frame & 1];
        auto indices = idx[frame & 1];
        ++frame;
        const auto t0 = std::chrono::steady_clock::now();
        mesh->SetMesh(std::move(vertices), std::move(indices));
        // The ray belongs to the timed part: any work the collider leaves until its first query is
        // counted too. It starts at y = 40, above the planet's top near y = 30.
        hits += s.physics->Raycast({0.3f, 40, 0.2f}, {0, -1, 0}).has_value();
        calls.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    benchmark::DoNotOptimize(hits);
    state.counters["median_ms"] = Median(calls);
    state.counters["triangles"] = static_cast<double>(mesh->triangleCount());
}
BENCHMARK(MeshColliderRebuild)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
