// Texture painter hot paths against the frame budget: the laser's decal (radius 1.2) and
// the black hole's sphere (radius 1.8) on a 2048 x 1024 shell texture over a UV sphere of
// radius 5.51, and the one-off position map build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/paint/DecalPainter.h"
#include "engine/paint/SpherePainter.h"

using namespace engine;

namespace {

constexpr float kShellScale = 5.51f;

PaintableTexture& Shell() {
    // Built on the first call and kept for the whole process, so the benchmarks share one texture.
    // PaintDabs asks for it before its loop, which keeps the build out of the dab times.
    static PaintableTexture* tex = [] {
        auto* t = new PaintableTexture(2048, 1024, Color(0.8f, 0.7f, 0.6f, 1));
        t->SetLocalToWorld(glm::scale(Matrix4(1.0f), Vector3(kShellScale)));
        t->SetMesh(PaintMesh::UvSphere(96, 48));
        return t;
    }();
    return *tex;
}

// Hit points spread over the shell, away from the poles where the texels crowd.
std::vector<Vector3> Hits(int n) {
    std::vector<Vector3> out;
    for (int i = 0; i < n; ++i) {
        // The angle wraps into -1 to 1 before the sine, so y stays within about 0.76 of the
        // equator. For i = 6, 2.22 wraps to 0.22, less 1 is -0.78, and y is about -0.63.
        const float y = std::sin((i * 0.37f) - std::floor(i * 0.37f / 2) * 2 - 1.0f) * 0.9f;
        // r puts the point on the unit sphere at height y, and each hit turns about 137.5 degrees
        // from the last, so neighbours in the list lie far apart.
        const float r = std::sqrt(1 - y * y), phi = i * 2.39996323f;
        out.push_back(Vector3(r * std::cos(phi), y, r * std::sin(phi)) * kShellScale);
    }
    return out;
}

// Painter needs a targets list and a Paint(position, rotation) that returns a count to add up;
// budgetUs is microseconds per dab.
template <class Painter>
void PaintDabs(benchmark::State& state, Painter& painter, double budgetUs) {
    PaintableTexture& tex = Shell();
    painter.targets = {&tex};
    const std::vector<Vector3> hits = Hits(256);
    std::vector<double> us;
    size_t next = 0;
    int64_t texels = 0;
    for (auto _ : state) {
        const Vector3& hit = hits[next++ % hits.size()];
        const Quaternion rot = math::FromToRotation(math::back, glm::normalize(hit));
        const auto t0 = std::chrono::steady_clock::now();
        texels += painter.Paint(hit, rot);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        // Both blend modes build on what is already there, so the shell is wiped after every 256
        // dabs. The dab's time is already stored, so the wipe stays out of the percentiles.
        if (next % hits.size() == 0) tex.Clear();
    }
    std::sort(us.begin(), us.end());
    // Sorted samples are picked by index: of 3000, the median is number 1500 and p90 number 2700,
    // counting from 0.
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p90_us"] = us[us.size() * 9 / 10];
    state.counters["budget_us"] = budgetUs;
    state.counters["median/budget"] = us[us.size() / 2] / budgetUs;
    state.counters["texels/dab"] = double(texels) / us.size();
}

void BM_DecalLaser_r1_2(benchmark::State& state) {
    DecalPainter decal;
    decal.radius = 1.2f;
    decal.hardness = 1;
    decal.blendMode = PaintBlendMode::EraseAlpha;
    PaintDabs(state, decal, 80);
}

void BM_SphereBlackHole_r1_8(benchmark::State& state) {
    SpherePainter sphere;
    sphere.radius = 1.8f;
    sphere.hardness = 1;
    sphere.blendMode = PaintBlendMode::Multiply;
    sphere.color = Color(0.15f, 0.1f, 0.1f);
    PaintDabs(state, sphere, 1000);
}

void BM_PositionMapBuild_2048x1024(benchmark::State& state) {
    const PaintMesh mesh = PaintMesh::UvSphere(96, 48);
    for (auto _ : state) {
        // A new texture each pass makes SetMesh start from nothing; its allocation and release are
        // timed too.
        PaintableTexture tex(2048, 1024);
        tex.SetMesh(mesh);
        benchmark::DoNotOptimize(tex.mappedTexelCount());
    }
}

}  // namespace

BENCHMARK(BM_DecalLaser_r1_2)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_SphereBlackHole_r1_8)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_PositionMapBuild_2048x1024)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
