// Our chunk mesher beside VTK's Flying Edges on the same sampled fields, both on one core,
// timed alternately in one run so machine load falls on both alike. Built only when VTK is
// installed (the game does not need it). The ratio printed is Flying Edges' time over ours:
// at least 1.5 on the planet field and 1.2 on the gyroid (surface everywhere).
#include <benchmark/benchmark.h>

#include <tbb/task_arena.h>

#include <vtkFlyingEdges3D.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/GyroidField.h"
#include "engine/voxel/VoxelVolume.h"

using namespace engine;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The volume's samples handed to VTK as an image with the same spacing and origin; the
// array is shared, not copied.
vtkNew<vtkImageData> ImageOf(VoxelVolume& volume) {
    const int n = volume.samplesPerAxis();
    vtkNew<vtkImageData> image;
    image->SetDimensions(n, n, n);
    image->SetSpacing(volume.voxelSize(), volume.voxelSize(), volume.voxelSize());
    image->SetOrigin(-volume.halfExtent(), -volume.halfExtent(), -volume.halfExtent());
    vtkNew<vtkFloatArray> scalars;
    scalars->SetName("density");
    scalars->SetArray(const_cast<float*>(volume.densities().data()), static_cast<vtkIdType>(volume.densities().size()), 1);
    image->GetPointData()->SetScalars(scalars);
    return image;
}

void SideBySide(benchmark::State& state, const VoxelGenerator& field, double target) {
    VoxelVolume volume({8, 0.2f});
    volume.Generate(field);
    vtkNew<vtkImageData> image = ImageOf(volume);
    vtkNew<vtkFlyingEdges3D> flyingEdges;
    flyingEdges->SetInputData(image);
    flyingEdges->SetValue(0, VoxelVolume::kIsoLevel);
    flyingEdges->ComputeNormalsOn();  // gradient normals, as the mesher makes
    flyingEdges->ComputeGradientsOff();
    flyingEdges->ComputeScalarsOff();
    tbb::task_arena one(1);

    std::vector<double> oursMs, theirsMs;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        one.execute([&] { volume.RemeshAll(); });
        oursMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        t0 = Clock::now();
        flyingEdges->Modified();
        flyingEdges->Update();
        theirsMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double ours = Median(oursMs), theirs = Median(theirsMs);
    state.counters["mesher_ms"] = ours;
    state.counters["flying_edges_ms"] = theirs;
    state.counters["speedup"] = theirs / ours;
    state.counters["target"] = target;
    state.counters["speedup/target"] = theirs / ours / target;
    state.counters["mesher_tris"] = static_cast<double>(volume.triangleCount());
    state.counters["flying_edges_tris"] = static_cast<double>(flyingEdges->GetOutput()->GetNumberOfPolys());
}

void BM_MesherVsFlyingEdges_Planet(benchmark::State& state) { SideBySide(state, PlanetGenerator(), 1.5); }
void BM_MesherVsFlyingEdges_Gyroid(benchmark::State& state) { SideBySide(state, GyroidField(), 1.2); }

}  // namespace

BENCHMARK(BM_MesherVsFlyingEdges_Planet)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_MesherVsFlyingEdges_Gyroid)->Unit(benchmark::kMillisecond)->Iterations(20);

// VTK picks its thread backend on first use: the sequential one keeps Flying Edges on one
// core, as the mesher is kept by its one-thread arena.
int main(int argc, char** argv) {
    setenv("VTK_SMP_BACKEND_IN_USE", "Sequential", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
